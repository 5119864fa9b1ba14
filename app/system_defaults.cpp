/*
 * Turns a file of "key = value" lines into command-line arguments. readSystemDefaults finds and
 * loads the file, and parseSystemDefaults translates it line by line, then runs the result through
 * the command line's own parser. A key that does not belong is logged and skipped, but a malformed
 * line or bad value drops the whole file's settings.
 */
#include "app/system_defaults.h"

#include <algorithm>

#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/platform/file_service.h"
#include "engine/platform/paths.h"

namespace game {
namespace {

constexpr std::size_t kMaxDefaultsBytes = 64 * 1024;  // a handful of lines; more is not ours

// Removing '\r' lets files with Windows line ends work. The result is a view into the caller's
// text, which must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// true / false for a switch's value; -1 when it is neither.
int parseSwitch(std::string_view v) {
  std::string s(v);
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (s == "true" || s == "yes" || s == "on" || s == "1") return 1;
  if (s == "false" || s == "no" || s == "off" || s == "0") return 0;
  return -1;
}

SystemDefaults damaged(const std::string& file, const std::string& why) {
  eng::log::error("defaults file " + file + ": " + why + "; the built-in defaults are used");
  // The file name is kept while the arguments are empty, which sets a damaged file apart from none
  // found.
  return {file, {}};
}

}  // namespace

SystemDefaults parseSystemDefaults(std::string_view text, const std::string& file) {
  SystemDefaults out{file, {}};
  if (text.size() > kMaxDefaultsBytes) return damaged(file, "it is larger than 64 KB");
  int lineNo = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Without a final newline the rest becomes empty, which ends the loop after this line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first '=', so "k = a=b" gives the value "a=b".
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return damaged(file, where + "\"" + std::string(line) + "\" is not \"key = value\"");
    std::string key(trim(line.substr(0, eq)));
    std::string value(trim(line.substr(eq + 1)));
    OptionKind kind = optionKind(key);
    if (!kind.known || !kind.allowedInDefaults) {
      eng::log::error("defaults file " + file + ": " + where + "\"" + key +
                      "\" is not a key of this file; it is ignored");
      continue;
    }
    // For a switch k, "k = On" adds "--k", while "k = off" adds nothing, the same as leaving the
    // line out.
    if (!kind.takesValue) {
      int on = parseSwitch(value);
      if (on < 0) return damaged(file, where + key + " = \"" + value + "\" is neither true nor false");
      if (on) out.args.push_back("--" + key);
      continue;
    }
    if (value.empty()) return damaged(file, where + key + " has no value");
    // Name and value stay separate arguments, so a value containing spaces remains whole.
    out.args.push_back("--" + key);
    out.args.push_back(value);
  }
  // Each value must pass the command line's own checks.
  ParseResult checked = parseCommandLine(out.args);
  if (!checked.error.empty()) return damaged(file, checked.error);
  return out;
}

SystemDefaults readSystemDefaults() {
  std::string file = eng::Paths::findSystemConfigFile(kSystemDefaultsFile);
  if (file.empty()) return {};
  eng::FileError error;
  // One byte more than the limit is requested, so a file of exactly 64 KB is accepted and a longer
  // one can be recognised by its size.
  auto bytes = eng::files().read(file, kMaxDefaultsBytes + 1, &error);
  if (!bytes) return damaged(file, "it cannot be read (" + error.reason + ")");
  return parseSystemDefaults(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), file);
}

}  // namespace game
