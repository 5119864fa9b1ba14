/*
 * Reads a text file of "key = value" lines into command-line arguments and reports the lines it
 * refuses. loadSystemDefaults fetches the bytes, parseSystemDefaults cuts them into lines, and one
 * LineJudge takes those in file order, remembering which keys earlier lines settled. A problem
 * with the file as a whole yields no arguments, whereas a bad line leaves the others in force. A
 * refused line can still turn a restricting switch on, so doubt ends on the strict side.
 * readSystemDefaults logs the refusals, and checkSystemDefaults prints a full account and returns
 * a status.
 */
#include "app/system_defaults.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "app/command_line.h"
#include "app/json_writer.h"
#include "engine/core/log.h"
#include "engine/core/printable_text.h"
#include "engine/platform/file_service.h"
#include "engine/platform/paths.h"

namespace game {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Printable UTF-8 with tabs: what a person writes in an editor. Control characters and bytes that
// are not UTF-8 mean the line is not text, and it is never echoed.
bool isText(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0x80) {
      // A length of 0 means that no valid sequence starts here. A valid one is skipped whole: for
      // three bytes i grows by 2 here and by 1 in the loop.
      std::size_t n = utf8SequenceAt(line, i);
      if (n == 0) return false;
      // U+0080 to U+009F are encoded as C2 80 to C2 9F, so the second byte tells these controls
      // from printable characters such as C2 A9. Reading line[i + 1] is fine because the sequence
      // was found complete.
      if (c == 0xC2 && static_cast<unsigned char>(line[i + 1]) < 0xA0) return false;  // a C1 control
      i += n - 1;
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      return false;
    }
  }
  return true;
}

// Only ASCII letters change, whatever the locale; other bytes pass through untouched.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Judges one line (its key and value already split) and, when it applies, adds its arguments.
class LineJudge {
 public:
  explicit LineJudge(SystemDefaults& out) : out_(out) {}

  // Sorts out unknown and command-line-only keys first, then treats switches and keys with values
  // separately. A line that applies sets good and adds arguments; otherwise why tells the reason.
  // For a restricting switch both can happen: the line is refused, yet its argument is added and
  // holds names the key.
  void judge(DefaultsLine& line, std::string_view raw) {
    std::size_t eq = raw.find('=');
    // Without a "=", eq is npos and substr takes the whole line as the key, so a bare switch name
    // is still recognised below.
    const std::string key = lowered(trim(raw.substr(0, eq)));
    const std::string value(eq == std::string_view::npos ? std::string_view() : trim(raw.substr(eq + 1)));
    const OptionInfo* info = findOptionInfo(key);
    const bool restricting = info && info->inDefaults == InDefaults::restricting;
    if (!info && eq == std::string_view::npos) {
      line.why = "\"" + std::string(raw) + "\" is not \"key = value\"";
      return;
    }
    if (!info) {
      line.why = "\"" + key + "\" is not a key of this file";
      return;
    }
    if (info->inDefaults == InDefaults::no) {
      line.why = "\"" + key + "\" is for the command line only, not for this file";
      return;
    }
    // The first line that settles a key wins, and later ones are refused with its number. A
    // refused line that held nothing is not recorded, so a later correct line can still set the
    // key.
    auto first = firstLine_.find(key);
    const std::string again =
        first == firstLine_.end() ? std::string() : key + " is already set on line " + std::to_string(first->second);
    if (!info->takesValue) {
      // 1 means true, 0 false, and a negative number neither word or no "=" at all.
      int on = eq == std::string_view::npos ? -1 : parseSwitchWord(value);
      if (!again.empty()) line.why = again;
      else if (eq == std::string_view::npos) line.why = "\"" + key + "\" has no \"= true\" or \"= false\"";
      else if (on < 0) line.why = key + " = \"" + value + "\" is neither true nor false";
      else line.good = true;
      // A restricting switch is on once any line asks for it or leaves it in doubt.
      if ((line.good ? on == 1 : restricting && on != 0) && switchedOn_.insert(key).second) {
        // For a restricting kiosk, "kiosk = maybe" is refused but adds --kiosk. After "kiosk =
        // false", a second line "kiosk = true" is refused as a repeat and adds it too, while the
        // reverse order leaves the switch on. The set keeps the argument from being added twice.
        out_.args.push_back("--" + key);
        if (!line.good) line.holds = key;
      }
      // emplace keeps an existing entry, so messages go on naming the line that came first.
      if (line.good || !line.holds.empty()) firstLine_.emplace(key, line.number);
      return;
    }
    if (!again.empty()) {
      line.why = again;
      return;
    }
    if (value.empty()) {  // also "window" alone
      line.why = key + " has no value";
      return;
    }
    const std::string arg = "--" + key;
    // The pair goes through the real command-line parser by itself, so the file accepts the same
    // values as the command line, and an error can only concern this key.
    ParseResult checked = parseCommandLine({arg, value});
    if (!checked.error.empty()) {
      // The parser names the argument; the file's reader names the key and the value.
      const std::string prefix = "argument " + arg + ": ";
      line.why = key + " = " + (checked.error.rfind(prefix, 0) == 0 ? checked.error.substr(prefix.size())
                                                                     : "\"" + value + "\" is refused (" + checked.error + ")");
      return;
    }
    firstLine_.emplace(key, line.number);
    line.good = true;
    out_.args.push_back(arg);
    out_.args.push_back(value);
  }

  // A line that is refused as a whole (too long, not text) still holds a restricting switch it
  // names on, unless it plainly says false: a stray byte after "kiosk = true" must not let a
  // child out.
  void holdIfItNamesASwitch(DefaultsLine& line, std::string_view raw) {
    std::size_t eq = raw.find('=');
    // The key is cut at kMaxDefaultsLine bytes, so a huge line without an early "=" is not copied
    // whole just to look up its name.
    const std::string key = lowered(trim(raw.substr(0, std::min(eq, kMaxDefaultsLine))));
    const OptionInfo* info = findOptionInfo(key);
    if (!info || info->inDefaults != InDefaults::restricting) return;
    const int on = eq == std::string_view::npos ? -1 : parseSwitchWord(trim(raw.substr(eq + 1)));
    // Only a clear false lets go. An unreadable value or a missing "=" counts as on, and good
    // stays false, so the line is still reported as refused.
    if (on == 0) return;
    if (switchedOn_.insert(key).second) {
      out_.args.push_back("--" + key);
      line.holds = key;
      firstLine_.emplace(key, line.number);
    }
  }

 private:
  SystemDefaults& out_;
  std::map<std::string, int> firstLine_;  // key -> the line that set it
  std::set<std::string> switchedOn_;
};

}  // namespace

// A result without lines counts as good, so a file of comments passes, and so does the empty
// result for no file.
bool SystemDefaults::allGood() const {
  if (!problem.empty()) return false;
  for (const DefaultsLine& line : lines)
    if (!line.good) return false;
  return true;
}

std::vector<std::string> SystemDefaults::messages() const {
  const std::string prefix = "defaults file " + file + ": ";
  // The problem texts are written to fit into this sentence, as in "defaults file F: it does not
  // exist; it is not used".
  if (!problem.empty()) return {prefix + problem + "; it is not used"};
  std::vector<std::string> out;
  for (const DefaultsLine& line : lines) {
    if (line.good) continue;
    out.push_back(prefix + "line " + std::to_string(line.number) + ": " + line.why + "; " +
                  (line.holds.empty() ? "the line is skipped" : line.holds + " is on all the same"));
  }
  return out;
}

SystemDefaults parseSystemDefaults(std::string_view text, const std::string& file) {
  SystemDefaults out;
  out.file = file;
  if (text.size() > kMaxDefaultsBytes) {
    out.problem = "it is larger than " + std::to_string(kMaxDefaultsBytes / 1024) + " KB";
    return out;
  }
  // A NUL byte rejects the whole file, whereas other control characters only cost the line they
  // are in.
  if (text.find('\0') != std::string_view::npos) {
    out.problem = "it is not a text file";
    return out;
  }
  LineJudge judge(out);
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // After the last line the text becomes empty and the loop ends, so a final newline does not
    // produce one more line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted too, so the numbers match what an editor shows.
    ++number;
    if (number == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);  // an editor's byte-order mark
    std::string_view trimmed = trim(raw);
    // A "#" starts a comment only as the first character after blanks; after a value it is part of
    // that value.
    if (trimmed.empty() || trimmed.front() == '#') continue;
    DefaultsLine line;
    line.number = number;
    // The length is measured with the surrounding blanks, and before the text check, so an
    // overlong line is refused for its length whatever it holds.
    if (raw.size() > kMaxDefaultsLine) {
      line.why = "the line is longer than " + std::to_string(kMaxDefaultsLine) + " bytes";
      judge.holdIfItNamesASwitch(line, trimmed);
    } else if (!isText(trimmed)) {
      line.why = "the line holds control characters or bytes that are not UTF-8 text";
      judge.holdIfItNamesASwitch(line, trimmed);
    } else {
      // The text is kept only for lines that passed both checks. It stays empty for the others,
      // and checkSystemDefaults then prints no content for them.
      line.text = trimmed;
      judge.judge(line, trimmed);
    }
    out.lines.push_back(std::move(line));
  }
  return out;
}

SystemDefaults loadSystemDefaults(const std::string& file) {
  eng::FileError error;
  // The read is given the same limit that parseSystemDefaults checks, so both ways in refuse a
  // file beyond it with the same words.
  auto bytes = eng::files().read(file, kMaxDefaultsBytes, &error);
  if (!bytes) {
    SystemDefaults out;
    out.file = file;
    if (error.kind == eng::FileError::Kind::missing) out.problem = "it does not exist";
    else if (error.kind == eng::FileError::Kind::tooLarge)
      out.problem = "it is larger than " + std::to_string(kMaxDefaultsBytes / 1024) + " KB";
    else out.problem = "it cannot be read (" + error.reason + ")";
    return out;
  }
  return parseSystemDefaults(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), file);
}

SystemDefaults readSystemDefaults() {
  std::string file = eng::Paths::findSystemConfigFile(kSystemDefaultsFile);
  if (file.empty()) return {};
  SystemDefaults d = loadSystemDefaults(file);
  for (const std::string& message : d.messages()) eng::log::error(message);
  return d;
}

// Returns 0 when there is no file to judge or every line applies, and 2 when the file cannot be
// used or a line is refused. An empty given means the file the game would find by itself.
int checkSystemDefaults(const std::string& given, std::ostream& out) {
  std::string file = given.empty() ? eng::Paths::findSystemConfigFile(kSystemDefaultsFile) : given;
  if (file.empty()) {
    out << "No defaults file: " << eng::printableText(eng::Paths::systemConfigNotFound(kSystemDefaultsFile))
        << ".\nThe game starts with its built-in defaults.\n";
    return 0;
  }
  SystemDefaults d = loadSystemDefaults(file);
  out << eng::printableText(file) << ":\n";
  if (!d.problem.empty()) {
    out << "  " << d.problem << "; it is not used, and the game starts with its built-in defaults.\n";
    return 2;
  }
  int refused = 0;
  for (const DefaultsLine& line : d.lines) {
    out << "  line " << line.number << ": ";
    if (!line.text.empty()) out << eng::printableText(line.text) << ": ";
    if (line.good) {
      out << "applies\n";
      continue;
    }
    ++refused;
    out << "refused, " << eng::printableText(line.why);
    if (!line.holds.empty()) out << "; " << line.holds << " is on all the same";
    out << "\n";
  }
  if (d.lines.empty()) out << "  no settings, only comments and blank lines\n";
  // The total leaves out comments and blank lines, and the wording follows the total: "1 of 1 line
  // is refused", but "1 of 3 lines are refused".
  out << (refused == 0 ? "Every line applies" : std::to_string(refused) + " of " + std::to_string(d.lines.size()) +
                                                    (d.lines.size() == 1 ? " line is" : " lines are") + " refused");
  out << ". The game starts as with:";
  // These are the arguments actually gathered, so switches held on by refused lines show up here
  // as well.
  if (d.args.empty()) out << " no options";
  for (const std::string& arg : d.args) out << " " << eng::printableText(arg);
  out << "\n";
  return refused == 0 ? 0 : 2;
}

}  // namespace game
