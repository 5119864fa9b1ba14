#pragma once
// The persisted key-value store: bools, ints, floats and strings by key, kept in one
// human-readable file in the writable directory. Every set writes the whole file at once,
// crash-safely (temporary file in the same directory, fsync, rename over, fsync of the directory),
// so a reader sees either the old file or the new one, never half of one.
//
// File format, one setting per line, written in key order:
//
//   # Garage Pals settings
//   isMusicOn = bool:true
//   best = int:12
//   volume = float:0.5
//   name = string:Pat\nand Sam
//   # end
//
// In keys and strings a backslash starts an escape: \\ \n \r \t \xHH, and in keys also \= \#
// and \x20 for a space. The closing "# end" line tells a complete file from a cut-off one.
// A file that does not read back this way, or is larger than 1 MB, is damaged: it is moved aside
// to "<file>.bad" (or "<file>.bad.2" and so on, when one was put aside before) and the store starts
// from defaults, with one message. Anything but a regular file there (a named pipe, a device) is
// neither read nor replaced: one message, and defaults that live in memory only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class SettingsStore {
 public:
  // Loads filePath at once. A missing file is an empty store (a fresh install), not an error.
  // quietWriteFailures: the directory is known to be unusable and that was already reported
  // (Paths::prepareWritableDir), so failing writes log nothing more; lastWriteOk() still tells.
  explicit SettingsStore(std::string filePath, bool quietWriteFailures = false);

  // A missing key, or a key holding another type, reads false / 0 / 0.0 / empty.
  bool getBool(const std::string& key) const;
  int getInt(const std::string& key) const;
  float getFloat(const std::string& key) const;
  std::string getString(const std::string& key) const;

  // Each set stores the value and writes the file at once. If the file cannot be written the
  // value is still kept in memory, lastWriteOk() turns false and one message is logged (repeats of
  // the same failure stay quiet until a write succeeds again). A value that would make the file
  // larger than it may be read back (1 MB) is refused with one message, and the old one stays.
  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setFloat(const std::string& key, float value);
  void setString(const std::string& key, const std::string& value);

  // True unless the most recent write failed.
  bool lastWriteOk() const { return lastWriteOk_; }
  const std::string& filePath() const { return filePath_; }

  // Called on every set, after the write, with the value as text (bools "true"/"false").
  std::function<void(const std::string& key, const std::string& value)> onWrite;

  // The file's text for the current values, and the parser for it (nullopt and a reason when the
  // text is damaged). Exposed so that tests can check the format directly.
  using Value = std::variant<bool, int, float, std::string>;
  using Values = std::map<std::string, Value>;
  static std::string render(const Values& values);
  static std::optional<Values> parse(std::string_view text, std::string* reason = nullptr);
  // The value as the observer and the file show it (strings unescaped).
  static std::string valueText(const Value& value);

 private:
  void load();
  void set(const std::string& key, Value value);
  bool write(const std::string& file);

  std::string filePath_;
  Values values_;
  bool lastWriteOk_ = true;
  bool quietWriteFailures_ = false;
  std::string lastFailure_;  // the reason last logged, so a repeated failure is not logged again
};

}  // namespace eng
