#pragma once
// A school's or a family's defaults for every player of this machine:
// garagepals/garagepals.conf in the first folder of $XDG_CONFIG_DIRS that has it (normally
// /etc/xdg/garagepals/garagepals.conf). Its keys are the window's long options without "--":
//
//   # Garage Pals for the classroom
//   kiosk = true
//   mute = yes
//   no-pictures = true
//   window = 1280x720
//
// Switches take true/false (yes/no, on/off, 1/0); the others their option's value. The settings
// become arguments placed before the command line's, so the command line overrides them. An
// unknown key gets one message and is ignored; a file that cannot be read, or a line or value
// that does not parse, gets one message naming the file and the built-in defaults are used.

#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr const char* kSystemDefaultsFile = "garagepals/garagepals.conf";

struct SystemDefaults {
  std::string file;               // the file read; empty when there is none
  std::vector<std::string> args;  // its settings as command-line arguments
};

// Parses the text of the file named `file`; every problem is logged (one message each).
SystemDefaults parseSystemDefaults(std::string_view text, const std::string& file);
// Finds the file through $XDG_CONFIG_DIRS and reads it; no file: no arguments and no message.
SystemDefaults readSystemDefaults();

}  // namespace game
