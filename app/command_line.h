#pragma once
// The game's command line, for the window and for headless runs:
//   garagepals [--window WxH] [--fullscreen] [--data DIR] [--save-dir DIR] [--seed N]
//   garagepals --headless [--frame WxH] [--script FILE] [--until SECONDS] [--events FILE]
//              [--save-dir DIR] [--data DIR] [--seed N] [--start NAME [--car N]]
//              [--record DIR --every N]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct CommandLine {
  bool headless = false;
  int frameWidth = 1136, frameHeight = 640;  // headless frame
  int windowWidth = 1280, windowHeight = 720;
  bool fullscreen = false;
  std::string script, events, saveDir, dataDir, start, recordDir;
  std::optional<double> until;
  std::optional<std::uint32_t> seed;
  int car = 1;
  int every = 0;
  bool help = false;
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty when the arguments are fine; otherwise names the argument
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
const char* usageText();

}  // namespace game
