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

std::string systemError(int err) { return std::strerror(err); }

bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// mkdir -p: creates every missing directory of path. Returns 0 or the errno of the failing step.
int makeDirectories(const std::string& path) {
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    pos = slash + 1;
    if (partial.empty() || partial == "." || partial == "..") continue;
    if (::mkdir(partial.c_str(), 0755) != 0) {
      int err = errno;
      if (err != EEXIST) return err;
      if (!isDirectory(partial)) return ENOTDIR;
    }
  }
  return 0;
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
  if (int err = makeDirectories(writableDir_)) {
    reason = "cannot create it: " + systemError(err);
  } else {
    // Root passes every permission check, so the honest test is to write a file there.
    std::string probe = writableDir_ + ".write-test-XXXXXX";
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
      reason = "cannot write in it: " + systemError(errno);
    } else {
      ::close(fd);
      ::unlink(probe.c_str());
      writableReady_ = true;
      return true;
    }
  }
  if (!writableFailureLogged_) {
    log::error("writable directory " + writableDir_ + " is not usable (" + reason + "); the game goes on without saving");
    writableFailureLogged_ = true;
  }
  return false;
}

bool Paths::fileExists(const std::string& path) const {
  struct stat st {};
  return ::stat(fullPathForFilename(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<uint8_t>> Paths::readFile(const std::string& path) const {
  std::string full = fullPathForFilename(path);
  int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    log::error("cannot read " + full + ": " + systemError(errno));
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    log::error("cannot read " + full + ": " + (S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file"));
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      log::error("cannot read " + full + ": " + systemError(err));
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  return data;
}

bool Paths::writeFile(const std::string& path, std::string_view bytes) const {
  std::string full = !path.empty() && path.front() == '/' ? path : writableDir_ + path;
  std::string reason;
  if (writeFileAtomic(full, bytes, &reason)) return true;
  log::error("cannot write " + full + ": " + reason);
  return false;
}

bool Paths::writeFileAtomic(const std::string& path, std::string_view bytes, std::string* reason) {
  auto fail = [&](const std::string& what, int err) {
    if (reason) *reason = what + ": " + systemError(err);
    return false;
  };
  auto slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));

  std::string tmp = path + std::string(kTemporarySuffix) + "XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a temporary file in " + dir, errno);
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail("cannot write " + tmp, err);
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail("cannot write " + tmp, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail("cannot replace " + path, err);
  }
  // The rename itself is only durable once the directory is flushed.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return fail("cannot open " + dir + " to flush it", errno);
  if (::fsync(dfd) != 0 && errno != EINVAL) {  // EINVAL: this file system cannot flush directories
    int err = errno;
    ::close(dfd);
    return fail("cannot flush " + dir, err);
  }
  ::close(dfd);
  return true;
}

}  // namespace eng
