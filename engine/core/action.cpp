/*
 * Advances timed and instant changes to a node, step by step, and joins them into larger actions.
 * A step returns a negative number while the action still needs time, otherwise the seconds it
 * left unused, which Sequence and Repeat hand to whatever runs next, so no time is lost at a
 * boundary between timed actions. An action must be started before it is stepped, since starting
 * records the node's current values and update() blends from them. The factory functions at the
 * end return null for bad input, and the combining ones refuse null in turn, so one bad duration
 * refuses the whole composition.
 */
#include "engine/core/action.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scheduler.h"

namespace eng {

// NaN needs its own test because it compares false with everything and would pass "value < 0".
// Zero and infinity are accepted. Repeat counts go through here too.
bool checkDuration(const char* action, double value) {
  if (std::isnan(value) || value < 0) {
    std::ostringstream msg;
    msg << "action " << action << " refused: " << value << " is not a valid duration or count";
    log::error(msg.str());
    return false;
  }
  return true;
}

// Resetting the clock lets Repeat run the same object again for each round.
void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

// With a duration of 1 s, 0.9 s elapsed and a dt of 0.25, the clock reaches 1.15, update(1) lands
// exactly on the end value and 0.15 is returned.
double IntervalAction::step(double dt) {
  elapsed_ += dt;
  // A zero duration finishes here on its first step, so the division below is never reached with
  // zero.
  bool finished = elapsed_ >= duration_ - Scheduler::kEpsilon;
  float t = finished ? 1.0f : static_cast<float>(elapsed_ / duration_);
  update(t);
  if (!finished) return -1;
  done_ = true;
  // The tolerance can finish the action slightly early; without the clamp, that tiny negative
  // remainder would read as "still running".
  return std::max(0.0, elapsed_ - duration_);
}

// Takes no time, so the whole dt passes on to the next action.
double InstantAction::step(double dt) {
  done_ = true;
  perform();
  return dt;
}

namespace {

// Each update writes a position computed from the start point, so other changes to the position
// during the run are overwritten. A relative move reads a new start point at each start, so
// repeating it keeps travelling.
class MoveTo : public IntervalAction {
 public:
  MoveTo(double d, Vec2 to, bool relative) : IntervalAction(d), to_(to), relative_(relative) {}
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    from_ = t->getPosition();
    delta_ = relative_ ? to_ : to_ - from_;
  }
  void update(float t) override { target_->setPosition(from_ + delta_ * t); }
  const char* name() const override { return relative_ ? "moveBy" : "moveTo"; }

 private:
  Vec2 to_, from_, delta_;
  bool relative_;
};

class RotateTo : public IntervalAction {
 public:
  RotateTo(double d, float deg, bool relative) : IntervalAction(d), deg_(deg), relative_(relative) {}
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    from_ = t->getRotation();
    delta_ = relative_ ? deg_ : deg_ - from_;
  }
  void update(float t) override { target_->setRotation(from_ + delta_ * t); }
  const char* name() const override { return relative_ ? "rotateBy" : "rotateTo"; }

 private:
  float deg_, from_ = 0, delta_ = 0;
  bool relative_;
};

// The relative form multiplies: a node at scale 2 scaled by 1.5 ends at 3, passing 2.5 halfway.
class ScaleTo : public IntervalAction {
 public:
  ScaleTo(double d, float sx, float sy, bool relative)
      : IntervalAction(d), sx_(sx), sy_(sy), relative_(relative) {}
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    fx_ = t->getScaleX();
    fy_ = t->getScaleY();
    ex_ = relative_ ? fx_ * sx_ : sx_;
    ey_ = relative_ ? fy_ * sy_ : sy_;
  }
  void update(float t) override { target_->setScale(fx_ + (ex_ - fx_) * t, fy_ + (ey_ - fy_) * t); }
  const char* name() const override { return relative_ ? "scaleBy" : "scaleTo"; }

 private:
  float sx_, sy_, fx_ = 1, fy_ = 1, ex_ = 1, ey_ = 1;
  bool relative_;
};

// Fades from the opacity found at the start, so a fade in on a fully opaque node changes nothing
// visible.
class FadeTo : public IntervalAction {
 public:
  FadeTo(double d, std::uint8_t to, const char* n) : IntervalAction(d), to_(to), name_(n) {}
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    from_ = t->getOpacity();
  }
  void update(float t) override {
    float v = from_ + (static_cast<float>(to_) - from_) * t;
    // Easing can push t outside 0..1: fading 0 to 255 at t = -0.1 gives -25.5, which must be
    // clamped before the narrowing to 8 bits.
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
  }
  const char* name() const override { return name_; }

 private:
  std::uint8_t to_;
  float from_ = 255;
  const char* name_;
};

class Delay : public IntervalAction {
 public:
  explicit Delay(double d) : IntervalAction(d) {}
  void update(float) override {}
  const char* name() const override { return "delayTime"; }
};

class Visibility : public InstantAction {
 public:
  explicit Visibility(bool v) : visible_(v) {}
  void perform() override { target_->setVisible(visible_); }
  const char* name() const override { return visible_ ? "show" : "hide"; }

 private:
  bool visible_;
};

class CallFunc : public InstantAction {
 public:
  explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
  void perform() override {
    if (fn_) fn_();
  }
  const char* name() const override { return "callFunc"; }

 private:
  std::function<void()> fn_;
};

class RemoveSelf : public InstantAction {
 public:
  void perform() override { target_->removeFromParentAndCleanup(true); }
  const char* name() const override { return "removeSelf"; }
};

// Each step starts only when the one before it ends, so it reads the node as that step left it. An
// empty sequence finishes at once and returns all its time.
class Sequence : public Action {
 public:
  explicit Sequence(std::vector<ActionPtr> steps) : steps_(std::move(steps)) {
    for (auto& s : steps_) total_ += s->duration();
  }
  void startWithTarget(Node* t) override {
    Action::startWithTarget(t);
    index_ = 0;
    if (!steps_.empty()) steps_[0]->startWithTarget(t);
  }
  // For a 0.1 s delay followed by a 0.2 s move, a dt of 0.25 ends the delay with 0.15 left, and
  // the move goes straight to t = 0.75.
  double step(double dt) override {
    double left = dt;
    while (index_ < steps_.size()) {
      double r = steps_[index_]->step(left);
      // Must come before the index moves on, or the next step would start on a stopped sequence.
      if (stopped_) return -1;  // a callback stopped this sequence
      if (r < 0) return -1;
      left = r;
      if (++index_ < steps_.size()) steps_[index_]->startWithTarget(target_);
    }
    done_ = true;
    return left;
  }
  double duration() const override { return total_; }
  const char* name() const override { return "sequence"; }

 private:
  std::vector<ActionPtr> steps_;
  std::size_t index_ = 0;
  double total_ = 0;
};

class Repeat : public Action {
 public:
  Repeat(ActionPtr inner, std::uint64_t times) : inner_(std::move(inner)), times_(times) {}
  void startWithTarget(Node* t) override {
    Action::startWithTarget(t);
    count_ = 0;
    if (times_ > 0) inner_->startWithTarget(t);
  }
  // Several rounds can fit in one call: a 0.1 s inner action given 0.25 s completes two rounds and
  // puts 0.05 s into the third.
  double step(double dt) override {
    if (count_ >= times_) {
      done_ = true;
      return dt;
    }
    double left = dt;
    // A round that takes no time runs once a frame, so an endless repeat of instants never hangs.
    bool instant = inner_->duration() <= 0;
    for (;;) {
      double r = inner_->step(left);
      if (stopped_ || r < 0) return -1;
      if (++count_ >= times_) {
        done_ = true;
        return r;
      }
      inner_->startWithTarget(target_);
      left = r;
      // The leftover time is dropped here, so three repeats of an instant action take three calls.
      if (instant) return -1;
    }
  }
  double duration() const override {
    return times_ == kForever ? std::numeric_limits<double>::infinity()
                              : inner_->duration() * static_cast<double>(times_);
  }
  const char* name() const override { return times_ == kForever ? "repeatForever" : "repeat"; }
  static constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

 private:
  ActionPtr inner_;
  std::uint64_t times_;
  std::uint64_t count_ = 0;
};

// Only the inner action's update() is driven, never its step(), so this object alone keeps the
// time. The inner one must still be started, to record its start values.
class EaseBackInOut : public IntervalAction {
 public:
  explicit EaseBackInOut(std::shared_ptr<IntervalAction> inner)
      : IntervalAction(inner->duration()), inner_(std::move(inner)) {}
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    inner_->startWithTarget(t);
  }
  void update(float t) override { inner_->update(backInOut(t)); }
  const char* name() const override { return "easeBackInOut"; }

 private:
  std::shared_ptr<IntervalAction> inner_;
};

bool anyNull(const std::vector<ActionPtr>& v) {
  for (auto& a : v)
    if (!a) return true;
  return false;
}

}  // namespace

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, but dips to about -0.1 at 0.25 and rises to about 1.1 at
// 0.75.
float backInOut(float t) {
  const float overshoot = 1.70158f * 1.525f;
  t *= 2;
  if (t < 1) return (t * t * ((overshoot + 1) * t - overshoot)) / 2;
  t -= 2;
  return (t * t * ((overshoot + 1) * t + overshoot)) / 2 + 1;
}

ActionPtr moveTo(double d, Vec2 p) { return checkDuration("moveTo", d) ? std::make_shared<MoveTo>(d, p, false) : nullptr; }
ActionPtr moveBy(double d, Vec2 p) { return checkDuration("moveBy", d) ? std::make_shared<MoveTo>(d, p, true) : nullptr; }
ActionPtr rotateTo(double d, float deg) { return checkDuration("rotateTo", d) ? std::make_shared<RotateTo>(d, deg, false) : nullptr; }
ActionPtr rotateBy(double d, float deg) { return checkDuration("rotateBy", d) ? std::make_shared<RotateTo>(d, deg, true) : nullptr; }
ActionPtr scaleTo(double d, float s) { return scaleTo(d, s, s); }
ActionPtr scaleTo(double d, float sx, float sy) {
  return checkDuration("scaleTo", d) ? std::make_shared<ScaleTo>(d, sx, sy, false) : nullptr;
}
ActionPtr scaleBy(double d, float s) { return checkDuration("scaleBy", d) ? std::make_shared<ScaleTo>(d, s, s, true) : nullptr; }
ActionPtr fadeIn(double d) { return checkDuration("fadeIn", d) ? std::make_shared<FadeTo>(d, 255, "fadeIn") : nullptr; }
ActionPtr fadeOut(double d) { return checkDuration("fadeOut", d) ? std::make_shared<FadeTo>(d, 0, "fadeOut") : nullptr; }
ActionPtr fadeTo(double d, std::uint8_t o) { return checkDuration("fadeTo", d) ? std::make_shared<FadeTo>(d, o, "fadeTo") : nullptr; }
ActionPtr delayTime(double d) { return checkDuration("delayTime", d) ? std::make_shared<Delay>(d) : nullptr; }
ActionPtr show() { return std::make_shared<Visibility>(true); }
ActionPtr hide() { return std::make_shared<Visibility>(false); }
ActionPtr callFunc(std::function<void()> fn) { return std::make_shared<CallFunc>(std::move(fn)); }
ActionPtr removeSelf() { return std::make_shared<RemoveSelf>(); }

ActionPtr sequence(std::vector<ActionPtr> steps) {
  // Checked before construction because Sequence's constructor dereferences every step to add up
  // the durations.
  if (anyNull(steps)) {
    log::error("action sequence refused: one of its steps was refused");
    return nullptr;
  }
  return std::make_shared<Sequence>(std::move(steps));
}

ActionPtr repeat(ActionPtr inner, double times) {
  if (!inner) {
    log::error("action repeat refused: its inner action was refused");
    return nullptr;
  }
  if (!checkDuration("repeat", times)) return nullptr;
  // Keeps the cast in range even for infinity, and keeps a finite count distinct from kForever.
  // Fractions are cut off: 2.9 runs twice, 0.5 not at all.
  if (times > 4294967295.0) times = 4294967295.0;
  return std::make_shared<Repeat>(std::move(inner), static_cast<std::uint64_t>(times));
}

ActionPtr repeatForever(ActionPtr inner) {
  if (!inner) {
    log::error("action repeatForever refused: its inner action was refused");
    return nullptr;
  }
  return std::make_shared<Repeat>(std::move(inner), Repeat::kForever);
}

ActionPtr easeBackInOut(ActionPtr inner) {
  // The cast gives null for a null pointer, an instant action, a sequence or a repeat, so all of
  // these are refused.
  auto interval = std::dynamic_pointer_cast<IntervalAction>(inner);
  if (!interval) {
    log::error("action easeBackInOut refused: it eases only a timed action");
    return nullptr;
  }
  return std::make_shared<EaseBackInOut>(std::move(interval));
}

}  // namespace eng
