#pragma once
// The game's command line, for the window and for headless runs. Every option is one row of the
// table in command_line.cpp, which also gives the --help text and says which options a system-wide
// defaults file may set (see system_defaults.h).
//
//   garagepals [--window WxH] [--fullscreen] [--kiosk] [--mute] [--no-links] [--pictures DIR]
//              [--no-pictures] [--easy-touch] [--data DIR] [--save-dir DIR] [--seed N]
//              [--start NAME [--car N]]
//   garagepals --headless [--frame WxH] [--script FILE] [--until SECONDS] [--events FILE]
//              [--record DIR --every N] ... (and the options above that a run without a window uses)
//   garagepals --check-config [FILE] | --help | --version
//
// An option's value is the next argument ("--window 800x600"), never empty. A switch turns on alone ("--kiosk"),
// and "--kiosk=false" (or =no, =off, =0) turns it off, which is how one run leaves out a switch
// the defaults file turns on; "=true" (yes, on, 1) is the same as the switch alone. These are the
// defaults file's words too.
//
// An option given twice keeps its last value, and --pictures / --no-pictures undo each other, so
// that options placed later (the command line after the defaults file) win.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct CommandLine {
  bool headless = false;
  int frameWidth = 1136, frameHeight = 640;  // headless frame
  int windowWidth = 1280, windowHeight = 720;
  bool fullscreen = false;
  // The window's: "" (the GPU, or software where there is none or its GL draws on the
  // processor), gl (the GPU whenever there is one) or software.
  std::string renderer;
  std::string script, events, saveDir, dataDir, start, recordDir;
  std::string frameTimes;  // headless: each frame drawn and timed, the times written here
  std::optional<double> until;
  std::optional<std::uint32_t> seed;
  int car = 1;
  int every = 0;
  bool help = false;
  bool version = false;
  // --check-config: check the defaults file (checkConfigFile, or the system's when empty) and exit.
  bool checkConfig = false;
  std::string checkConfigFile;
  // Parents and schools.
  bool mute = false;        // sound and music off for this run; the stored switch stays as it is
  bool kiosk = false;       // full screen, and leaving needs the parental gate
  bool noLinks = false;     // the more-apps button shows nothing and opens nothing
  std::string picturesDir;  // where finished cars are kept; empty: the user's Pictures folder
  bool noPictures = false;  // keep no pictures of finished cars
  bool easyTouch = false;   // the stations' tools work with taps alone
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty when the arguments are fine; otherwise names the argument
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
// The --help text: every option with its value and what it does.
std::string usageText();
// The short reminder printed after a bad argument.
const char* usageSummary();

// What the system-wide defaults file may do with an option.
enum class InDefaults {
  no,          // command line only (a run's own business: --seed, --save-dir, --headless ...)
  yes,         // a key of the file
  restricting  // a key of the file that keeps children in (kiosk, mute, no-links): once any line
               // of the file asks for it, or a line names it with a value in doubt, it is on
};

// An option by its name without "--" ("kiosk"); nullptr for none.
struct OptionInfo {
  std::string_view name;
  bool takesValue;  // false: a switch
  InDefaults inDefaults;
};
const OptionInfo* findOptionInfo(std::string_view name);
// The keys of the defaults file, in the table's order.
std::vector<std::string> defaultsFileKeys();

// A switch's value: 1 for true / yes / on / 1, 0 for false / no / off / 0 (any case), -1 for
// anything else.
int parseSwitchWord(std::string_view word);

// Frames and windows the game can draw: each side at least kMinFrameSide and at most
// kMaxFrameSide pixels, the longer side at most kMaxAspect times the shorter, and the picture of
// the visible area (one pixel per design unit) at most kMaxShotSide on a side. Returns "" for a
// shape that is fine, otherwise the reason.
inline constexpr int kMinFrameSide = 64;
inline constexpr int kMaxFrameSide = 16384;
inline constexpr double kMaxAspect = 4.0;
inline constexpr int kMaxShotSide = 4096;
std::string frameShapeError(int width, int height);

}  // namespace game
