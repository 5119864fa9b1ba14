/*
 * Turns names into full paths and leaves reading, writing and locking to the file service. The
 * static functions work out folders from the environment, the password database and /proc, and
 * need no object. A Paths object keeps the asset and writable folders, both ending in a slash, so
 * that a name can be appended directly. Relative names are read from the asset folder but written
 * to the writable one. prepareWritableDir remembers success and whether a failure was logged,
 * while claimWritableDir keeps nothing here and hands its lock to the caller.
 */
#include "engine/platform/paths.h"

#include <filesystem>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/file_service.h"

namespace eng {
namespace {

std::string withSlash(std::string dir) {
  // An empty name becomes the current directory; adding only a slash would turn it into the root.
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

// stat follows symbolic links, so a link to a directory counts as one.
bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Both directories are kept absolute: a file in the writable directory is named by its full path
// when it is loaded again, and a relative one would be looked for among the assets.
static std::string absoluteDir(std::string dir) {
  // Empty stays empty here, and withSlash then makes it "./".
  if (dir.empty()) return dir;
  std::error_code ec;
  auto abs = std::filesystem::absolute(dir, ec);
  // The folder need not exist: "." and ".." are folded in the text alone, so "saves/../data" under
  // /home/u gives /home/u/data. If the current directory cannot be found, the name is kept as
  // given.
  return ec ? dir : abs.lexically_normal().string();
}

Paths::Paths(std::string assetDir, std::string writableDir)
    : assetDir_(withSlash(absoluteDir(std::move(assetDir)))),
      writableDir_(withSlash(absoluteDir(std::move(writableDir)))) {}

// The home folder: $HOME, else the password database's entry; empty when neither is known.
static std::string homeDir() {
  if (const char* h = std::getenv("HOME"); h && h[0]) return h;
  // The entry belongs to the C library and a later call may overwrite it; the returned string is a
  // copy.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
static std::string xdgDir(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') return withSlash(xdg);
  std::string home = homeDir();
  if (home.empty()) return "./";
  // The fallback must end with a slash, since callers append straight to the result: "/home/u" and
  // ".config/" give "/home/u/.config/".
  return withSlash(home) + fallback;
}

std::string Paths::defaultWritableDir() { return xdgDir("XDG_DATA_HOME", ".local/share/") + "garagepals/"; }

std::string Paths::defaultConfigDir() { return xdgDir("XDG_CONFIG_HOME", ".config/") + "garagepals/"; }

std::string Paths::findSystemConfigFile(const std::string& relative) {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs && dirs[0] ? dirs : "/etc/xdg";
  size_t pos = 0;
  // With "/a:/b" the entries start at 0 and 3, then pos becomes 6, past the size of 5, and the
  // loop ends. A trailing colon leaves pos equal to the size, which gives one empty entry that is
  // skipped.
  while (pos <= list.size()) {
    size_t colon = list.find(':', pos);
    if (colon == std::string::npos) colon = list.size();
    std::string dir = list.substr(pos, colon - pos);
    pos = colon + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string path = withSlash(dir) + relative;
    struct stat st {};
    // Anything there counts (also a file that cannot be read): the reader reports what is wrong.
    if (::lstat(path.c_str(), &st) == 0) return path;
  }
  return {};
}

std::string Paths::userPicturesDir() {
  std::string home = homeDir();
  std::string fromFile;
  // A file that is missing, unreadable or over 64 KB gives an empty text, so the loop is skipped
  // and the environment is tried.
  auto text = files().read(xdgDir("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs", 64 * 1024);
  std::string_view rest = text ? std::string_view(reinterpret_cast<const char*>(text->data()), text->size())
                               : std::string_view();
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view l = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
    // The length check matters when the line is just the key: its last character is then the
    // opening quote, which must not pass for the closing one as well.
    if (l.substr(0, key.size()) != key || l.size() < key.size() + 1 || l.back() != '"') continue;
    std::string_view value = l.substr(key.size(), l.size() - key.size() - 1);
    // The file holds "$HOME/..." or an absolute path; anything else is not for us to expand.
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
      fromFile = home + std::string(value.substr(5));
    } else if (!value.empty() && value[0] == '/') {
      fromFile = std::string(value);
    }
  }
  if (!fromFile.empty()) return withSlash(fromFile);
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') return withSlash(env);
  return home.empty() ? std::string("./") : withSlash(home);
}

std::string Paths::executablePath(const std::string& argv0) {
  char buf[PATH_MAX];
  // readlink does not end the text with a zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return argv0;
  return std::string(buf, static_cast<size_t>(n));
}

std::string Paths::findAssetDir(const std::string& exePath, const std::string& installedFromExe) {
  std::string exe = exePath;
  char resolved[PATH_MAX];
  if (!exe.empty() && ::realpath(exe.c_str(), resolved)) exe = resolved;  // follows a symlinked launcher
  auto slash = exe.rfind('/');
  // For "/opt/g/bin/game" this is "/opt/g/bin/", and the default installed place is then
  // "/opt/g/bin/../share/garagepals/assets".
  std::string exeDir = slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
  const std::string candidates[] = {exeDir + "assets", exeDir + installedFromExe};
  for (const auto& dir : candidates)
    if (isDirectory(dir)) return withSlash(dir);
  log::error("no asset directory found: tried " + candidates[0] + " and " + candidates[1] +
             "; give one with --data DIR");
  return withSlash(candidates[0]);
}

std::string Paths::fullPathForFilename(const std::string& name) const {
  if (!name.empty() && name.front() == '/') return name;
  return assetDir_ + name;
}

bool Paths::prepareWritableDir() {
  // Only success is remembered, so a folder that becomes usable later is picked up by the next
  // call.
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

std::unique_ptr<FolderLock> Paths::claimWritableDir(const std::string& dir, bool* heldElsewhere) {
  // Made absolute the same way as in the constructor, so the lock and a Paths object given the
  // same dir name the same folder.
  std::string folder = withSlash(absoluteDir(dir));
  bool elsewhere = false;
  std::string reason;
  auto lock = files().lockFolder(folder, &elsewhere, &reason);
  if (heldElsewhere) *heldElsewhere = elsewhere;
  if (lock) {
    // Done only while holding the lock: without it, a temporary file could belong to another game
    // that is still writing.
    files().removeLeftoverTemporaries(folder);
  } else if (elsewhere) {
    log::error("cannot use the save folder " + folder + ": " + reason +
               "; one game at a time can use a save folder (give another one with --save-dir DIR)");
  }
  return lock;
}

bool Paths::fileExists(const std::string& path) const { return files().isRegularFile(fullPathForFilename(path)); }

std::optional<std::vector<uint8_t>> Paths::readFile(const std::string& path, std::size_t maxBytes) const {
  std::string full = fullPathForFilename(path);
  FileError error;
  auto data = files().read(full, maxBytes, &error);
  if (!data) log::error("cannot read " + full + ": " + error.reason);
  return data;
}

bool Paths::writeFile(const std::string& path, std::string_view bytes) const {
  // Not fullPathForFilename, which would pick the asset folder. To read back a file written under
  // a relative name, pass readFile the name with writablePath() in front.
  std::string full = !path.empty() && path.front() == '/' ? path : writableDir_ + path;
  std::string reason;
  if (files().writeAtomic(full, bytes, &reason)) return true;
  log::error("cannot write " + full + ": " + reason);
  return false;
}

}  // namespace eng
