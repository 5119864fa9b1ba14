#pragma once
// Where the engine's files live: the asset directory (read-only pictures, sounds, particles) and
// the writable directory (settings, photos). Names become paths here; the bytes move through the
// file service (file_service.h), which another host can swap.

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

  // The whole file, through the file service. A missing file, anything but a regular file, a
  // file over maxBytes or a read error logs one message naming the path and gives nullopt.
  // Relative names are resolved as fullPathForFilename does.
  static constexpr std::size_t kMaxReadBytes = std::size_t(64) << 20;
  std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::size_t maxBytes = kMaxReadBytes) const;

  // Writes a file crash-safely through the file service. A relative name is taken inside the
  // writable directory. On failure logs one message naming the path and the reason.
  bool writeFile(const std::string& path, std::string_view bytes) const;

 private:
  std::string assetDir_;
  std::string writableDir_;
  bool writableReady_ = false;
  bool writableFailureLogged_ = false;
};

}  // namespace eng
