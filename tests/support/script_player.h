#pragma once
// Plays a headless script on an in-process host as the headless runner does, with a hook after
// every frame and one at every "shot" line (given the shot's file stem), for tests and benchmarks
// that look at frames the runner would only save.

#include <filesystem>
#include <functional>
#include <string>

#include "app/script.h"
#include "app/script_input.h"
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
  game::ScriptPlayback playback{host, dialogs, [&] {
                                  host.step();
                                  if (hooks.afterFrame) hooks.afterFrame();
                                }};
  for (const auto& c : parsed.commands) {
    if (game::playInput(c, playback)) continue;
    if (c.op == game::ScriptCommand::Op::shot && hooks.onShot) hooks.onShot(std::filesystem::path(c.file).stem().string());
  }
  return {};
}

}  // namespace testing_support
