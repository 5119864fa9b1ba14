#pragma once
// Actions change a node over time. Sequences and repeats hand the time left over by one step to
// the next, so long chains do not drift. A refused action (negative or not-a-number duration or
// count) is reported once and comes back null; running a null action does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
 public:
  virtual ~Action() = default;
  // Binds the action to its node and takes the start state; a repeat calls it again per round.
  virtual void startWithTarget(Node* target) { target_ = target; done_ = false; }
  // Advances by dt seconds. Returns the time left over (>= 0) once finished, or a negative
  // number while still running.
  virtual double step(double dt) = 0;
  virtual double duration() const { return 0; }
  // Stops the action where it is; it will not be stepped again.
  void stop() { stopped_ = true; done_ = true; }
  bool isDone() const { return done_; }
  Node* target() const { return target_; }
  virtual const char* name() const = 0;

  // Scheduler bookkeeping: the frame in which the action was started on its node.
  std::uint64_t madeInFrame = 0;
  bool started = false;

 protected:
  Node* target_ = nullptr;
  bool done_ = false;
  bool stopped_ = false;
};

// An action spread over a duration; update(t) gets t from 0 to 1.
class IntervalAction : public Action {
 public:
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  double duration() const override { return duration_; }
  virtual void update(float t) = 0;

 protected:
  explicit IntervalAction(double duration) : duration_(duration) {}
  double duration_;
  double elapsed_ = 0;
};

// An action that happens at once and takes no time.
class InstantAction : public Action {
 public:
  double step(double dt) override;
  virtual void perform() = 0;
};

// Checks a duration or count; reports a refused value once, naming the action.
bool checkDuration(const char* action, double value);

// --- factories ---
ActionPtr moveTo(double duration, Vec2 position);
ActionPtr moveBy(double duration, Vec2 delta);
ActionPtr rotateTo(double duration, float degrees);
ActionPtr rotateBy(double duration, float degrees);
ActionPtr scaleTo(double duration, float scale);
ActionPtr scaleTo(double duration, float sx, float sy);
ActionPtr scaleBy(double duration, float scale);
ActionPtr fadeIn(double duration);
ActionPtr fadeOut(double duration);
ActionPtr fadeTo(double duration, std::uint8_t opacity);
ActionPtr delayTime(double duration);
ActionPtr show();
ActionPtr hide();
ActionPtr callFunc(std::function<void()> fn);
ActionPtr removeSelf();
ActionPtr sequence(std::vector<ActionPtr> steps);
template <class... A>
ActionPtr seq(A&&... steps) { return sequence({std::forward<A>(steps)...}); }
// Runs the inner action times times (up to 4,294,967,295), without building anything per round.
ActionPtr repeat(ActionPtr inner, double times);
ActionPtr repeatForever(ActionPtr inner);
// Back-in-out easing of an interval action (a slight overshoot at both ends).
ActionPtr easeBackInOut(ActionPtr inner);
// The easing curve itself.
float backInOut(float t);

}  // namespace eng
