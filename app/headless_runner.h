#pragma once
// Headless runs: the whole game without a window, frame by frame at exactly 1/60 s, driven by a
// script, writing an event log (JSON lines), screenshots, scene dumps and numbered frames.

#include <string>

#include "app/command_line.h"

namespace game {

// Runs the game headless. Returns the exit status: 0 for a completed run, 2 for a bad script line
// or argument (nothing is run then), 1 for a failure of the game itself.
int runHeadless(const CommandLine& options, const std::string& defaultAssetDir);

}  // namespace game
