/*
 * Keeps typed settings in memory and mirrors them to one text file. The constructor calls load,
 * which reads the file, passes it through parse and takes the result only when the whole text is
 * sound; a damaged file is renamed aside. Getters read the map alone. A set builds a changed copy
 * of the map, renders it, checks its size, then swaps it in, writes the file and tells the
 * observer. What render and escape produce, parse and unescape must read back, so a format change
 * has to touch both sides.
 */
#include "engine/platform/settings_store.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/platform/file_service.h"

namespace eng {
namespace {

// Starts with '#', so parse skips it like any comment; a file without this line still loads.
constexpr std::string_view kHeader = "# Garage Pals settings: one \"key = type:value\" per line";
constexpr std::string_view kEndLine = "# end";
// Shared by load, as the read limit, and by set, which refuses to grow the file past it.
constexpr size_t kMaxFileSize = 1 << 20;  // far more than the game ever stores

const char* hexDigits = "0123456789ABCDEF";

// Two uppercase digits, high half first: a space (0x20) becomes \x20 and 0x7f becomes \x7F.
void appendHexEscape(std::string& out, unsigned char c) {
  out += "\\x";
  out += hexDigits[c >> 4];
  out += hexDigits[c & 15];
}

// Keys also escape '=', '#' and spaces, so that a key never ends early, never looks like a
// comment and never loses a space to the trimming around " = ".
std::string escape(std::string_view s, bool isKey) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // parse refuses raw control bytes, so they must leave here escaped. Bytes from 0x80 up
        // pass unchanged, which keeps UTF-8 text readable in the file.
        if (c < 0x20 || c == 0x7f || (isKey && c == ' ')) {
          appendHexEscape(out, c);
        } else if (isKey && (c == '=' || c == '#')) {
          out += '\\';
          out += ch;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// Gives -1 for a character that is no hex digit. Lowercase is accepted too, for files edited by
// hand.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses escape for keys and strings alike. An unknown escape gives nullopt rather than a guess,
// and parse then treats the file as damaged.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '=': out += '='; break;
      case '#': out += '#'; break;
      case 'x': {
        // Here i is at the 'x' and both digits must follow. In "\x2" i is 1 and the size 3, so 1 +
        // 2 reaches the end and the text is refused; "\x20" has size 4 and passes, giving 2 * 16 +
        // 0 = 32.
        if (i + 2 >= s.size()) return std::nullopt;
        int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

// The result is a view into s, so it lives no longer than the text behind it. Blank text gives an
// empty view.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

template <typename T>
std::optional<T> parseNumber(std::string_view s) {
  return parseNumberText<T>(s);
}

std::string floatText(float f) { return shortestText(f); }  // shortest text that reads back exactly

}  // namespace

SettingsStore::SettingsStore(std::string filePath, bool quietWriteFailures)
    : filePath_(std::move(filePath)), quietWriteFailures_(quietWriteFailures) {
  load();
}

std::string SettingsStore::valueText(const Value& value) {
  struct Visitor {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return floatText(f); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

std::string SettingsStore::render(const Values& values) {
  std::string out;
  out += kHeader;
  out += '\n';
  // The map iterates in key order, so equal values give identical text.
  for (const auto& [key, value] : values) {
    out += escape(key, true);
    out += " = ";
    // The numbers follow the order of the types in Value. Reordering them there, or adding one,
    // needs a change here, or values are written under the wrong type name.
    switch (value.index()) {
      case 0: out += "bool:"; break;
      case 1: out += "int:"; break;
      case 2: out += "float:"; break;
      default: out += "string:"; break;
    }
    out += escape(valueText(value), false);
    out += '\n';
  }
  out += kEndLine;
  out += '\n';
  return out;
}

std::optional<SettingsStore::Values> SettingsStore::parse(std::string_view text, std::string* reason) {
  auto fail = [&](size_t lineNo, const std::string& why) -> std::optional<Values> {
    if (reason) *reason = lineNo ? "line " + std::to_string(lineNo) + ": " + why : why;
    return std::nullopt;
  };
  Values values;
  bool ended = false;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on another system
    for (char ch : line) {
      auto c = static_cast<unsigned char>(ch);
      if ((c < 0x20 && c != '\t') || c == 0x7f) return fail(lineNo, "holds binary data");
    }
    std::string_view t = trim(line);
    if (t.empty()) continue;
    // Blank lines may follow the end line, but a comment there counts as damage too.
    if (ended) return fail(lineNo, "text after the \"# end\" line");
    // Must come before the comment test: this line also starts with '#', and skipped as a comment
    // it would make every file look cut off.
    if (t == kEndLine) {
      ended = true;
      continue;
    }
    if (t.front() == '#') continue;  // a comment

    size_t eq = std::string_view::npos;
    // Finds the first '=' that is not escaped. In "a\=b = int:3" the backslash at 1 skips the '='
    // at 2, and the search stops at 5.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
      } else if (line[i] == '=') {
        eq = i;
        break;
      }
    }
    if (eq == std::string_view::npos) return fail(lineNo, "no \"=\"");
    // Trimmed before unescaping, so a space written as \x20 at the edge of a key survives.
    auto key = unescape(trim(line.substr(0, eq)));
    if (!key || key->empty()) return fail(lineNo, "bad key");
    std::string_view rhs = line.substr(eq + 1);
    // Only leading blanks go: trailing ones belong to a string value. A bool followed by a space
    // is therefore refused.
    size_t start = rhs.find_first_not_of(" \t");
    rhs = start == std::string_view::npos ? std::string_view{} : rhs.substr(start);
    // The first colon ends the type, so "string:a:b" holds "a:b".
    size_t colon = rhs.find(':');
    if (colon == std::string_view::npos) return fail(lineNo, "no type before the value");
    std::string_view type = rhs.substr(0, colon);
    std::string_view raw = rhs.substr(colon + 1);
    if (type == "bool") {
      // When a key appears twice the later line wins, even with another type.
      if (raw == "true") values[*key] = true;
      else if (raw == "false") values[*key] = false;
      else return fail(lineNo, "bool value is not true or false");
    } else if (type == "int") {
      auto v = parseNumber<int>(raw);
      if (!v) return fail(lineNo, "bad int value");
      values[*key] = *v;
    } else if (type == "float") {
      auto v = parseNumber<float>(raw);
      if (!v) return fail(lineNo, "bad float value");
      values[*key] = *v;
    } else if (type == "string") {
      auto v = unescape(raw);
      if (!v) return fail(lineNo, "bad escape in string value");
      values[*key] = std::move(*v);
    } else {
      return fail(lineNo, "unknown type \"" + std::string(type) + "\"");
    }
  }
  if (!ended) return fail(0, "the file is cut off (no \"# end\" line)");
  return values;
}

void SettingsStore::load() {
  // "save/settings.ini" splits into "save/" and "settings.ini"; a name without a slash belongs to
  // the current folder.
  auto slash = filePath_.rfind('/');
  files().removeLeftoverTemporaries(slash == std::string::npos ? "." : filePath_.substr(0, slash + 1),
                                    slash == std::string::npos ? filePath_ : filePath_.substr(slash + 1));
  FileError error;
  auto bytes = files().read(filePath_, kMaxFileSize, &error);
  std::string reason;
  std::optional<Values> parsed;
  if (!bytes) {
    switch (error.kind) {
      case FileError::Kind::missing: return;  // a fresh install; saving will say if the place is unusable
      case FileError::Kind::tooLarge: reason = "larger than " + std::to_string(kMaxFileSize) + " bytes"; break;
      case FileError::Kind::notRegular:
        // Never replaced: a save would otherwise put a file in place of a device or a pipe.
        log::error("cannot read settings file " + filePath_ + ": " + error.reason +
                   "; using defaults, and the settings are not saved");
        // The message above already says that nothing is saved, so later write failures stay out
        // of the log.
        quietWriteFailures_ = true;
        return;
      default:
        log::error("cannot read settings file " + filePath_ + ": " + error.reason + "; using defaults");
        return;
    }
  } else if (bytes->empty()) {
    reason = "the file is empty";
  } else {
    parsed = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &reason);
  }
  if (parsed) {
    values_ = std::move(*parsed);
    return;
  }
  // The damaged file goes aside before anything can overwrite it; the next save writes a new one.
  // One put aside before stays as it is: the new one gets a number (settings.ini.bad.2).
  std::string moveFailure;
  std::string message = "settings file " + filePath_ + " is damaged (" + reason + "); using defaults";
  // k = 0 gives "settings.ini.bad" and k = 1 gives "settings.ini.bad.2".
  std::string badPath = files().renameToNew(
      filePath_, [this](int k) { return filePath_ + ".bad" + (k > 0 ? "." + std::to_string(k + 1) : std::string()); },
      &moveFailure);
  if (!badPath.empty()) {
    message += "; the damaged file is kept as " + badPath;
  } else {
    message += "; could not keep it aside: " + moveFailure;
  }
  log::error(message);
}

// As in the other getters, get_if gives null for another type instead of throwing. Nothing is
// converted: an int 1 reads as false here and as 0 through getFloat.
bool SettingsStore::getBool(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  const bool* v = std::get_if<bool>(&it->second);
  return v ? *v : false;
}

int SettingsStore::getInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : 0;
}

float SettingsStore::getFloat(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0.0f;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : 0.0f;
}

std::string SettingsStore::getString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string();
}

// The argument's type picks the alternative in Value, so setting a key through another setter also
// changes its stored type.
void SettingsStore::setBool(const std::string& key, bool value) { set(key, value); }
void SettingsStore::setInt(const std::string& key, int value) { set(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { set(key, value); }

void SettingsStore::set(const std::string& key, Value value) {
  if (key.empty()) {
    log::error("settings: refused to store a value under an empty key in " + filePath_);
    return;
  }
  // Taken before value is moved into the map below; the refusal message and onWrite both need it.
  std::string text = valueText(value);
  // A file the store would not read back (over its size limit) would lose every setting at the
  // next start: the value is refused instead, and the one before stays.
  Values next = values_;
  next[key] = std::move(value);
  std::string file = render(next);
  if (file.size() > kMaxFileSize) {
    log::error("settings: refused to store " + std::to_string(text.size()) + " bytes under \"" + key + "\" in " +
               filePath_ + ": the file would be larger than " + std::to_string(kMaxFileSize) + " bytes");
    return;
  }
  // Memory changes before the write and keeps the value if the write fails. onWrite runs either
  // way, but not for a refused value.
  values_ = std::move(next);
  write(file);
  if (onWrite) onWrite(key, text);
}

bool SettingsStore::write(const std::string& file) {
  std::string reason;
  lastWriteOk_ = files().writeAtomic(filePath_, file, &reason);
  if (lastWriteOk_) {
    // Forgetting the reason lets the same failure be logged again if it returns after a success. A
    // different reason is logged at once.
    lastFailure_.clear();
  } else if (reason != lastFailure_ && !quietWriteFailures_) {
    log::error("cannot save settings to " + filePath_ + ": " + reason + "; the settings are kept in memory");
    lastFailure_ = reason;
  }
  return lastWriteOk_;
}

}  // namespace eng
