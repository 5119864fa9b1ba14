// Where the game's folders are on Linux (and the other POSIX systems): the XDG base folders, the
// system-wide configuration folders and the user's Pictures folder, and the running executable.
#include "engine/platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"

namespace eng {
namespace {

// The home folder: $HOME, else the password database's entry; empty when neither is known.
std::string homeDir() {
  if (const char* h = std::getenv("HOME"); h && h[0]) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::string xdgDir(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') return withSlash(xdg);
  std::string home = homeDir();
  if (home.empty()) return "./";
  return withSlash(home) + fallback;
}

}  // namespace

std::string Paths::defaultWritableDir() { return xdgDir("XDG_DATA_HOME", ".local/share/") + "garagepals/"; }

std::string Paths::defaultConfigDir() { return xdgDir("XDG_CONFIG_HOME", ".config/") + "garagepals/"; }

std::string Paths::findSystemConfigFile(const std::string& relative) {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string list = dirs && dirs[0] ? dirs : "/etc/xdg";
  size_t pos = 0;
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

std::string Paths::systemConfigNotFound(const std::string& relative) {
  return "no folder of $XDG_CONFIG_DIRS (/etc/xdg when it is unset) holds " + relative;
}

std::string Paths::userPicturesDir() {
  std::string home = homeDir();
  auto text = files().read(xdgDir("XDG_CONFIG_HOME", ".config/") + "user-dirs.dirs", 64 * 1024);
  if (text) {
    std::string fromFile = picturesDirFromUserDirs(
        std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), home);
    if (!fromFile.empty()) return fromFile;
  }
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && env[0] == '/') return withSlash(env);
  return home.empty() ? std::string("./") : withSlash(home);
}

bool Paths::isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string Paths::executablePath(const std::string& argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return argv0;
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace eng
