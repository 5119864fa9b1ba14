#pragma once
// Plays the time and input commands of a headless script on a headless host: wait and at, the
// touches, taps and drags (points converted as the script's rules say), keys, dialog answers,
// background and foreground. The headless runner and the tests that look at frames in-process
// share it, so both play a script the same way.
//
// `frame` runs one frame the caller's way (recording, a stop time); `stopped` tells when the
// caller has stopped, which ends waits and drags early. Commands that are the caller's own (shot,
// dump, mem) are left alone: playInput returns false for them.

#include <functional>

#include "app/script.h"
#include "engine/hosts/headless_host.h"
#include "engine/platform/dialogs.h"

namespace game {

struct ScriptPlayback {
  eng::HeadlessHost& host;
  eng::ScriptedDialogs& dialogs;
  std::function<void()> frame;
  std::function<bool()> stopped = [] { return false; };
};

bool playInput(const ScriptCommand& c, const ScriptPlayback& p);
// Runs frames until the clock reaches `seconds` (or the caller stops).
void playUntil(double seconds, const ScriptPlayback& p);

}  // namespace game
