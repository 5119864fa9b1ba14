#pragma once
// Plays a headless script on an in-process host as the headless runner does, with a hook after
// every frame and one at every "shot" line (given the shot's file stem), for tests and benchmarks
// that look at frames the runner would only save.

#include <filesystem>
#include <functional>
#include <string>

#include "app/metrics.h"
#include "app/script.h"
#include "engine/core/frame_time.h"
#include "engine/hosts/headless_host.h"
#include "engine/platform/dialogs.h"

namespace testing_support {

struct ScriptHooks {
  std::function<void()> afterFrame;
  std::function<void(const std::string& shot)> onShot;
};

// Returns "" when the whole script ran, otherwise the script's error.
inline std::string playScript(eng::HeadlessHost& host, eng::ScriptedDialogs& dialogs, const std::string& text,
                              const ScriptHooks& hooks = {}) {
  auto parsed = game::parseScript(text);
  if (!parsed.error.empty()) return parsed.error;
  auto frame = [&] {
    host.step();
    if (hooks.afterFrame) hooks.afterFrame();
  };
  auto advanceTo = [&](double seconds) {
    auto target = eng::framesToReach(seconds);
    while (static_cast<std::int64_t>(host.frames()) < target) frame();
  };
  auto toView = [&](const game::ScriptCommand& c, float x, float y) {
    eng::Vec2 gl = c.view ? game::viewPosition(x, y) : eng::Vec2{x + GameLayerPositionX, y + GameLayerPositionY};
    return host.glToView(gl);
  };
  using Op = game::ScriptCommand::Op;
  for (const auto& c : parsed.commands) {
    switch (c.op) {
      case Op::wait: advanceTo(host.clock() + c.seconds); break;
      case Op::at: advanceTo(c.seconds); break;
      case Op::down: host.touchDown(c.touchId, toView(c, c.x1, c.y1)); break;
      case Op::move: host.touchMove(c.touchId, toView(c, c.x1, c.y1)); break;
      case Op::up: host.touchUp(c.touchId, toView(c, c.x1, c.y1)); break;
      case Op::tap:
        host.touchDown(0, toView(c, c.x1, c.y1));
        frame();
        host.touchUp(0, toView(c, c.x1, c.y1));
        break;
      case Op::drag: {
        host.touchDown(0, toView(c, c.x1, c.y1));
        int n = game::dragFrames(c.seconds);
        for (int i = 1; i <= n; ++i) {
          frame();
          float t = static_cast<float>(i) / static_cast<float>(n);
          host.touchMove(0, toView(c, c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t));
        }
        host.touchUp(0, toView(c, c.x2, c.y2));
        break;
      }
      case Op::key: host.key(c.key); break;
      case Op::answer: dialogs.pushAnswer(c.yes); break;
      case Op::background: host.background(); break;
      case Op::foreground: host.foreground(); break;
      case Op::shot:
        if (hooks.onShot) hooks.onShot(std::filesystem::path(c.file).stem().string());
        break;
      case Op::mem:
      case Op::dump: break;
    }
  }
  return {};
}

}  // namespace testing_support
