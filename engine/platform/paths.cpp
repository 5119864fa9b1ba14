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
  if (dir.empty()) return "./";
  if (dir.back() != '/') dir += '/';
  return dir;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Both directories are kept absolute: a file in the writable directory is named by its full path
// when it is loaded again, and a relative one would be looked for among the assets.
static std::string absoluteDir(std::string dir) {
  if (dir.empty()) return dir;
  std::error_code ec;
  auto abs = std::filesystem::absolute(dir, ec);
  return ec ? dir : abs.lexically_normal().string();
}

Paths::Paths(std::string assetDir, std::string writableDir)
    : assetDir_(withSlash(absoluteDir(std::move(assetDir)))),
      writableDir_(withSlash(absoluteDir(std::move(writableDir)))) {}

std::string Paths::defaultWritableDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withSlash(xdg) + "garagepals/";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0]) {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return "./garagepals/";
  return withSlash(home) + ".local/share/garagepals/";
}

std::string Paths::findAssetDir(const std::string& exePath, const std::string& compiledDefault) {
  std::string exe = exePath;
  char resolved[PATH_MAX];
  if (!exe.empty() && ::realpath(exe.c_str(), resolved)) exe = resolved;  // follows a symlinked launcher
  auto slash = exe.rfind('/');
  std::string exeDir = slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
  const std::string candidates[] = {exeDir + "assets", exeDir + "../share/garagepals/assets", compiledDefault};
  for (const auto& dir : candidates)
    if (!dir.empty() && isDirectory(dir)) return withSlash(dir);
  log::error("no asset directory found: tried " + candidates[0] + ", " + candidates[1] + " and " +
             (compiledDefault.empty() ? std::string("(no built-in default)") : compiledDefault) +
             "; give one with --data DIR");
  return withSlash(compiledDefault);
}

std::string Paths::fullPathForFilename(const std::string& name) const {
  if (!name.empty() && name.front() == '/') return name;
  return assetDir_ + name;
}

bool Paths::prepareWritableDir() {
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

bool Paths::fileExists(const std::string& path) const { return files().isRegularFile(fullPathForFilename(path)); }

std::optional<std::vector<uint8_t>> Paths::readFile(const std::string& path, std::size_t maxBytes) const {
  std::string full = fullPathForFilename(path);
  FileError error;
  auto data = files().read(full, maxBytes, &error);
  if (!data) log::error("cannot read " + full + ": " + error.reason);
  return data;
}

bool Paths::writeFile(const std::string& path, std::string_view bytes) const {
  std::string full = !path.empty() && path.front() == '/' ? path : writableDir_ + path;
  std::string reason;
  if (files().writeAtomic(full, bytes, &reason)) return true;
  log::error("cannot write " + full + ": " + reason);
  return false;
}

}  // namespace eng
