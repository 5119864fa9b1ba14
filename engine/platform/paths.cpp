// What Paths does the same way on every system; where the system's folders are is in
// paths_posix.cpp and paths_windows.cpp.
#include "engine/platform/paths.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"

namespace eng {
namespace {

// Turns folder settings into absolute paths ending in a slash, and resolves file names against
// them before handing the work to files(). Names to read are looked up under assetDir_, while
// relative names to write go under writableDir_. Failures are logged here and returned as false,
// null or an empty optional. prepareWritableDir remembers its outcome in two flags, so that
// success is not checked again and failure is not logged again.
bool isDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(pathFromUtf8(path), ec);
}

// Both directories are kept absolute: a file in the writable directory is named by its full path
// when it is loaded again, and a relative one would be looked for among the assets.
std::string absoluteDir(std::string dir) {
  if (dir.empty()) return dir;
  std::error_code ec;
  auto abs = std::filesystem::absolute(pathFromUtf8(dir), ec);
  // When the path cannot be made absolute, dir is returned as it came, so it may still be
  // relative.
  return ec ? dir : utf8FromPath(abs.lexically_normal());
}

}  // namespace

// withSlash runs last because absoluteDir passes an empty string through unchanged, which then
// becomes "./".
Paths::Paths(std::string assetDir, std::string writableDir)
    : assetDir_(withSlash(absoluteDir(std::move(assetDir)))),
      writableDir_(withSlash(absoluteDir(std::move(writableDir)))) {}

// Reads the text line by line, and the last acceptable assignment wins; a rejected line leaves an
// earlier value in place. With home "/home/me", the value "$HOME/Pictures" gives
// "/home/me/Pictures/". Without an acceptable line the result is empty, not "./".
std::string Paths::picturesDirFromUserDirs(std::string_view text, const std::string& home) {
  std::string found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    if (line.substr(0, key.size()) != key) continue;
    // The quoted value, as the shell reads it: a backslash keeps the next " \ $ or ` as it is.
    std::string value;
    bool closed = false, bad = false;
    for (std::size_t i = key.size(); i < line.size() && !closed && !bad; ++i) {
      const char c = line[i];
      if (c == '"') {
        closed = true;
        // After the closing quote only blanks and a comment may follow.
        std::string_view after = line.substr(i + 1);
        std::size_t k = after.find_first_not_of(" \t\r");
        bad = k != std::string_view::npos && after[k] != '#';
      } else if (c == '\\' && i + 1 < line.size() && std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos) {
        // Taking the next character here also steps over it, so an escaped quote does not close
        // the value.
        value += line[++i];
      } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        bad = true;
      } else {
        value += c;
      }
    }
    if (!closed || bad) continue;
    // "$HOME/..." or an absolute path; anything else is not for us to expand.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      const bool homeUsable = !home.empty() && home[0] == '/' &&
                              std::none_of(home.begin(), home.end(), [](char h) {
                                return static_cast<unsigned char>(h) < 0x20 || h == 0x7F;
                              });
      // substr(5) drops "$HOME" and keeps the slash after it; a bare "$HOME" gives home itself.
      if (homeUsable) found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    }
  }
  return found.empty() ? std::string() : withSlash(found);
}

// Looks for "assets" beside the executable first, then for installedFromExe relative to the same
// folder.
std::string Paths::findAssetDir(const std::string& exePath, const std::string& installedFromExe) {
  std::string exe = exePath;
  std::error_code ec;
  // Follows a symlinked launcher to the real executable.
  if (!exe.empty()) {
    auto real = std::filesystem::canonical(pathFromUtf8(exe), ec);
    // If canonical fails, exe keeps the path as given.
    if (!ec) exe = utf8FromPath(real);
  }
  auto slash = exe.rfind('/');
  std::string exeDir = slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
  const std::string candidates[] = {exeDir + "assets", exeDir + installedFromExe};
  for (const auto& dir : candidates)
    if (isDirectory(dir)) return withSlash(dir);
  log::error("no asset directory found: tried " + candidates[0] + " and " + candidates[1] +
             "; give one with --data DIR");
  // Even with neither folder present the caller gets a path, the first candidate, and the error is
  // in the log.
  return withSlash(candidates[0]);
}

std::string Paths::fullPathForFilename(const std::string& name) const {
  if (isAbsolute(name)) return name;
  return assetDir_ + name;
}

bool Paths::prepareWritableDir() {
  // Only success is remembered: after a failure, each call tries the folder again.
  if (writableReady_) return true;
  std::string reason;
  if (files().prepareFolder(writableDir_, &reason)) {
    writableReady_ = true;
    return true;
  }
  if (!writableFailureLogged_) {
    log::error("writable directory " + writableDir_ + " is not usable (" + reason + "); the game goes on without saving");
    writableFailureLogged_ = true;
  }
  return false;
}

// Returns the lock, or null when the folder could not be locked. mustStop is optional and becomes
// true for just the two failures logged below; any other failure returns null with mustStop false.
std::unique_ptr<FolderLock> Paths::claimWritableDir(const std::string& dir, bool* mustStop) {
  using Failure = FileService::LockFailure;
  std::string folder = withSlash(absoluteDir(dir));
  Failure failure = Failure::none;
  std::string reason;
  auto lock = files().lockFolder(folder, &failure, &reason);
  if (mustStop) *mustStop = failure == Failure::heldElsewhere || failure == Failure::lockFileUnusable;
  if (lock) {
    // Done only with the lock held, so that a folder another game holds is left untouched.
    files().removeLeftoverTemporaries(folder);
  } else if (failure == Failure::heldElsewhere) {
    log::error("cannot use the save folder " + folder + ": " + reason +
               "; one game at a time can use a save folder (give another one with --save-dir DIR)");
  } else if (failure == Failure::lockFileUnusable) {
    log::error("cannot use the save folder " + folder + ": " + reason +
               "; without its lock two games could write there at once (remove it, or give another folder "
               "with --save-dir DIR)");
  }
  return lock;
}

bool Paths::fileExists(const std::string& path) const { return files().isRegularFile(fullPathForFilename(path)); }

std::optional<std::vector<uint8_t>> Paths::readFile(const std::string& path, std::size_t maxBytes) const {
  std::string full = fullPathForFilename(path);
  FileError error;
  auto data = files().read(full, maxBytes, &error);
  // The log call is skipped when missingWithItsFolder(full) is true; the caller gets an empty
  // optional either way.
  if (!data && !files().missingWithItsFolder(full)) log::error("cannot read " + full + ": " + error.reason);
  return data;
}

bool Paths::writeFile(const std::string& path, std::string_view bytes) const {
  // A relative name means another place here than in readFile: "a.txt" is written under
  // writableDir_ but read from assetDir_, so reading it back takes the full path.
  std::string full = isAbsolute(path) ? path : writableDir_ + path;
  std::string reason;
  if (files().writeAtomic(full, bytes, &reason)) return true;
  log::error("cannot write " + full + ": " + reason);
  return false;
}

}  // namespace eng
