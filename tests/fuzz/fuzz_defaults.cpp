// libFuzzer target: the system-wide defaults file on arbitrary bytes, parsed and checked as the
// game and --check-config see it. Checks: what the file applies is a command line the parser
// takes; the file fails closed (a line that names kiosk, mute or no-links with anything but a
// false word leaves that switch on); every message and every line --check-config prints is
// printable text, so no byte of the file can steer the terminal or cut a message short; and
// --check-config says 0 exactly when every line applies.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/command_line.h"
#include "app/system_defaults.h"
#include "engine/core/printable_text.h"
#include "fuzz_input.h"

namespace {

std::string trimmedLower(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Printable: no control character but the line feeds between lines (and tabs, where asked),
// nothing that is not UTF-8.
bool printable(const std::string& text, bool tabs = false) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      std::size_t n = eng::utf8SequenceAt(text, i);
      if (n == 0 || (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) return false;
      i += n - 1;
    } else if ((c < 0x20 && c != '\n' && !(tabs && c == '\t')) || c == 0x7F) {
      return false;
    }
  }
  return true;
}

const std::string& scratchFile() {
  static const std::string path = [] {
    auto dir = std::filesystem::temp_directory_path() / ("garagepals-fuzz-defaults-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                      ("garagepals-fuzz-defaults-" + std::to_string(::getpid())),
                                  ec);
    });
    return (dir / "garagepals.conf").string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  game::SystemDefaults d = game::parseSystemDefaults(text, "garagepals.conf");
  const game::ParseResult applied = game::parseCommandLine(d.args);
  FUZZ_CHECK(applied.error.empty());
  for (const std::string& message : d.messages()) FUZZ_CHECK(printable(message, true));

  // Fails closed: a file that is used at all, and a line naming a restricting switch with
  // anything but false, turn it on.
  if (d.problem.empty() && text.find('\0') == std::string::npos) {
    std::string_view rest = text;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      std::size_t eq = line.find('=');
      const std::string key = trimmedLower(line.substr(0, eq));
      const std::string value = eq == std::string_view::npos ? std::string() : trimmedLower(line.substr(eq + 1));
      if (!key.empty() && key.front() == '#') continue;
      const bool off = game::parseSwitchWord(value) == 0;
      if (off) continue;
      if (key == "kiosk") FUZZ_CHECK(applied.options.kiosk);
      if (key == "mute") FUZZ_CHECK(applied.options.mute);
      if (key == "no-links") FUZZ_CHECK(applied.options.noLinks);
    }
  }

  // What --check-config prints of the same file.
  {
    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc) << text;
  }
  std::ostringstream out;
  const int status = game::checkSystemDefaults(scratchFile(), out);
  FUZZ_CHECK(printable(out.str()));
  FUZZ_CHECK(status == (game::loadSystemDefaults(scratchFile()).allGood() ? 0 : 2));
  return 0;
}
