/*
 * Plays script commands against a count of game steps. atStep takes commands while they are due,
 * and run either acts at once or moves until_ forward to hold back the rest. Taps and drags
 * outlast one step, so their remainder waits in tapUp_ and drag_ and is settled before the next
 * command is taken. A drag makes at most one move per call, so skipped calls stretch it.
 */
#include "app/live_script.h"

#include "app/metrics.h"
#include "engine/core/context.h"
#include "engine/core/director.h"
#include "engine/core/frame_time.h"

namespace game {

LiveScript::LiveScript(std::vector<ScriptCommand> commands, eng::InputDispatcher& input,
                       std::function<void()> background, std::function<void()> foreground)
    : commands_(std::move(commands)), input_(input), background_(std::move(background)),
      foreground_(std::move(foreground)) {}

eng::Vec2 LiveScript::toView(const ScriptCommand& c, float x, float y) const {
  eng::Vec2 gl = c.view ? viewPosition(x, y) : eng::Vec2{x + GameLayerPositionX, y + GameLayerPositionY};
  const eng::View* view = eng::core().director().getOpenGLView();
  return view ? view->glToView(gl) : gl;
}

void LiveScript::atStep(std::uint64_t steps) {
  const auto now = static_cast<std::int64_t>(steps);
  while (!done_ && now >= until_) {
    if (drag_) {
      // A move on every step of the drag, then the release where it ends.
      const ScriptCommand& c = *drag_;
      // Pressed at step 10 with 4 frames and x from 0 to 100, the moves at steps 11 to 14 reach
      // 25, 50, 75 and 100; step 14 also releases.
      ++dragMoves_;
      float t = static_cast<float>(dragMoves_) / static_cast<float>(dragFrames_);
      input_.touchMove(0, toView(c, c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t));
      if (dragMoves_ < dragFrames_) {
        until_ = now + 1;
        return;
      }
      input_.touchUp(0, toView(c, c.x2, c.y2));
      drag_ = nullptr;
      continue;
    }
    if (tapUp_) {
      tapUp_ = false;
      input_.touchUp(0, tapAt_);
      continue;
    }
    // Reached only once until_ has passed and no tap or drag is open, so done_ also covers a final
    // wait.
    if (next_ >= commands_.size()) {
      done_ = true;
      return;
    }
    run(commands_[next_++], steps);
  }
}

void LiveScript::run(const ScriptCommand& c, std::uint64_t steps) {
  using Op = ScriptCommand::Op;
  const auto now = static_cast<std::int64_t>(steps);
  switch (c.op) {
    // Counts from the current step, while `at` counts from step 0; an `at` already passed holds
    // nothing back.
    case Op::wait: until_ = eng::framesToReach(eng::secondsOf(steps) + c.seconds); return;
    case Op::at: until_ = eng::framesToReach(c.seconds); return;
    case Op::down: input_.touchDown(c.touchId, toView(c, c.x1, c.y1)); return;
    case Op::move: input_.touchMove(c.touchId, toView(c, c.x1, c.y1)); return;
    case Op::up: input_.touchUp(c.touchId, toView(c, c.x1, c.y1)); return;
    case Op::tap:
      tapAt_ = toView(c, c.x1, c.y1);
      input_.touchDown(0, tapAt_);
      tapUp_ = true;
      until_ = now + 1;
      return;
    case Op::drag:
      input_.touchDown(0, toView(c, c.x1, c.y1));
      // Points into commands_, which must not change while a drag runs.
      drag_ = &c;
      dragMoves_ = 0;
      dragFrames_ = dragFrames(c.seconds);
      until_ = now + 1;
      return;
    case Op::key: input_.keyReleased(c.key); return;
    case Op::background:
      if (background_) background_();
      return;
    case Op::foreground:
      if (foreground_) foreground_();
      return;
    case Op::answer:
    case Op::shot:
    case Op::dump:
    case Op::mem: return;
  }
}

}  // namespace game
