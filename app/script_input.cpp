/*
 * Plays one parsed command at a time on the host. Game time moves only through p.frame, so touches
 * and keys given between two frames take no time of their own, while waits, taps and drags run
 * frames themselves.
 */
#include "app/script_input.h"

#include <cstdint>

#include "app/metrics.h"
#include "engine/core/frame_time.h"

namespace game {

namespace {

eng::Vec2 toView(const eng::HeadlessHost& host, const ScriptCommand& c, float x, float y) {
  // Game-layer points are shifted by the layer's offset: with GameLayerPositionY at 106, (100, 50)
  // becomes (100, 156). Both kinds then go through the same conversion. The metrics must have been
  // computed first.
  eng::Vec2 gl = c.view ? viewPosition(x, y) : eng::Vec2{x + GameLayerPositionX, y + GameLayerPositionY};
  return host.glToView(gl);
}

}  // namespace

void playUntil(double seconds, const ScriptPlayback& p) {
  // A time already reached runs no frame.
  auto target = eng::framesToReach(seconds);
  while (!p.stopped() && static_cast<std::int64_t>(p.host.frames()) < target) p.frame();
}

bool playInput(const ScriptCommand& c, const ScriptPlayback& p) {
  using Op = ScriptCommand::Op;
  eng::HeadlessHost& host = p.host;
  switch (c.op) {
    case Op::wait: playUntil(host.clock() + c.seconds, p); return true;
    case Op::at: playUntil(c.seconds, p); return true;
    case Op::down: host.touchDown(c.touchId, toView(host, c, c.x1, c.y1)); return true;
    case Op::move: host.touchMove(c.touchId, toView(host, c, c.x1, c.y1)); return true;
    case Op::up: host.touchUp(c.touchId, toView(host, c, c.x1, c.y1)); return true;
    case Op::tap:
      host.touchDown(0, toView(host, c, c.x1, c.y1));
      // The game gets one frame with the finger down before it lifts.
      p.frame();
      host.touchUp(0, toView(host, c, c.x1, c.y1));
      return true;
    case Op::drag: {
      host.touchDown(0, toView(host, c, c.x1, c.y1));
      int n = dragFrames(c.seconds);
      for (int i = 1; i <= n && !p.stopped(); ++i) {
        p.frame();
        // With n = 4, t is 0.25, 0.5, 0.75 and 1, so the last move lands on the end point.
        float t = static_cast<float>(i) / static_cast<float>(n);
        host.touchMove(0, toView(host, c, c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t));
      }
      // Sent even when the loop was stopped early, so the touch does not stay down.
      host.touchUp(0, toView(host, c, c.x2, c.y2));
      return true;
    }
    case Op::key: host.key(c.key); return true;
    case Op::answer: p.dialogs.pushAnswer(c.yes); return true;
    case Op::background: host.background(); return true;
    case Op::foreground: host.foreground(); return true;
    case Op::shot:
    case Op::dump:
    case Op::mem: return false;
  }
  return false;
}

}  // namespace game
