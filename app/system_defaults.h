#pragma once
// A school's or a family's defaults for every player of this machine:
// garagepals/garagepals.conf in the first folder of $XDG_CONFIG_DIRS that has it (normally
// /etc/xdg/garagepals/garagepals.conf). One "key = value" a line; "#" starts a comment line:
//
//   # Garage Pals for the classroom
//   kiosk = true
//   mute = yes
//   no-pictures = true
//   window = 1280x720
//
// The keys are those the option table marks for the file (defaultsFileKeys(): the window's
// options, not a run's own such as --seed or --save-dir). Switches take true/false (yes/no,
// on/off, 1/0); the others their option's value, checked as the command line checks it. The
// settings become arguments placed before the command line's, so the command line overrides them
// (--kiosk=false leaves kiosk out for one run).
//
// The file fails closed. A bad line (no "key = value", an unknown key, a bad value, a key given
// again, a line too long, bytes that are not text) gets one message naming the file and the line,
// and is skipped; every good line still applies. A restricting switch (kiosk, mute, no-links) is
// on when any line asks for it, and also when its line's value is in doubt ("kiosk = ture").
// A file that cannot be used at all (not a regular file, larger than kMaxDefaultsBytes, not text,
// unreadable) gets one message and counts as absent; nothing here ever waits on it.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr const char* kSystemDefaultsFile = "garagepals/garagepals.conf";
inline constexpr std::size_t kMaxDefaultsBytes = 64 * 1024;  // a handful of lines; more is not ours
inline constexpr std::size_t kMaxDefaultsLine = 4096;        // a path and its key fit

// A line of the file that is neither blank nor a comment, and what became of it.
struct DefaultsLine {
  int number = 0;
  std::string text;   // as written, trimmed; empty when the line is too long or not text
  bool good = false;  // it applies as it stands
  std::string why;    // for a bad line: what is wrong with it
  std::string holds;  // for a bad line of a restricting switch that is on because of it: the switch
};

struct SystemDefaults {
  std::string file;                 // the file read; empty when there is none
  std::string problem;              // why the file as a whole is not used (then no lines, no args)
  std::vector<DefaultsLine> lines;  // its lines, in order
  std::vector<std::string> args;    // what applies, as command-line arguments

  bool allGood() const;
  // One message per problem, as the game logs them: the file's, or each bad line's.
  std::vector<std::string> messages() const;
};

// The lines of the text read from `file` (named in messages). Logs nothing.
SystemDefaults parseSystemDefaults(std::string_view text, const std::string& file);
// Reads and parses `file`. Logs nothing.
SystemDefaults loadSystemDefaults(const std::string& file);
// Finds the file through $XDG_CONFIG_DIRS, reads it and logs each of its messages once as an
// error; no file: no arguments and no message.
SystemDefaults readSystemDefaults();

// garagepals --check-config [FILE]: reads FILE, or the system's file when FILE is empty, and
// writes to `out` line by line what applies and what is refused, then what the game would start
// with. Returns the exit status: 0 when every line is good (or there is no system file), 2 otherwise.
int checkSystemDefaults(const std::string& file, std::ostream& out);

}  // namespace game
