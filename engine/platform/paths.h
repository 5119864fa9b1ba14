#pragma once
// Where the engine's files live: the asset directory (read-only pictures, sounds, particles) and
// the writable directory (settings, photos). All file access of the engine goes through here, so
// that another host can swap the file system underneath.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Paths {
 public:
  // Both directories are kept with a trailing slash, whether or not they were given with one.
  Paths(std::string assetDir, std::string writableDir);

  // "$XDG_DATA_HOME/garagepals/", or "$HOME/.local/share/garagepals/" when XDG_DATA_HOME is unset,
  // empty or relative (as the XDG rules say). Always ends with a slash.
  static std::string defaultWritableDir();

  // The asset folder for an executable at exePath: "assets" next to it (the build tree), then
  // "../share/garagepals/assets" (the install tree), then compiledDefault. Logs one message naming
  // the places tried when none of them exists, and returns compiledDefault. Ends with a slash.
  static std::string findAssetDir(const std::string& exePath, const std::string& compiledDefault);

  // An absolute path is kept as it is; any other name is taken inside the asset directory.
  std::string fullPathForFilename(const std::string& name) const;

  const std::string& assetDir() const { return assetDir_; }
  // The writable directory, always with its trailing slash ("%s" patterns append file names).
  const std::string& writablePath() const { return writableDir_; }

  // Creates the writable directory (and its parents) on first use and checks that a file can be
  // written there. On failure logs one message naming the directory and the reason, and returns
  // false; the game goes on and its saves fail softly. Later calls retry quietly.
  bool prepareWritableDir();

  // True for an existing regular file. Relative names are resolved as fullPathForFilename does.
  bool fileExists(const std::string& path) const;

  // The whole file. A missing file, a directory or a read error logs one message naming the path
  // and gives nullopt. Relative names are resolved as fullPathForFilename does.
  std::optional<std::vector<uint8_t>> readFile(const std::string& path) const;

  // Writes a file crash-safely (see writeFileAtomic). A relative name is taken inside the writable
  // directory. On failure logs one message naming the path and the reason.
  bool writeFile(const std::string& path, std::string_view bytes) const;

  // Writes bytes to a temporary file next to path, fsyncs it, renames it over path and fsyncs the
  // directory, so that path holds either its old contents or all of the new ones. Logs nothing;
  // on failure *reason (if given) says what went wrong, naming the path and the system's reason.
  static bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* reason = nullptr);
  // Temporary files are named path + kTemporarySuffix + six random characters.
  static constexpr std::string_view kTemporarySuffix = ".tmp-";

 private:
  std::string assetDir_;
  std::string writableDir_;
  bool writableReady_ = false;
  bool writableFailureLogged_ = false;
};

}  // namespace eng
