// The file service on a POSIX system (Linux, and the browser's emulated file system).
#include "engine/platform/file_service.h"
#include "engine/platform/path_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {

std::string systemError(int err) { return std::strerror(err); }

// What a path that is not a regular file is, for messages.
std::string notRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

bool setError(FileError* error, FileError::Kind kind, std::string reason) {
  if (error) *error = {kind, std::move(reason)};
  return false;
}

bool setReason(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t left) {
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// mkdir -p: creates every missing folder of path. Returns 0 or the errno of the failing step.
// Makes path and its parents. Returns 0, or the error, with *why (when given) saying what stands
// in the way when it is not a folder: a file, or a link to nothing.
int makeDirectories(const std::string& path, std::string* why = nullptr) {
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string partial = path.substr(0, slash);
    pos = slash + 1;
    if (partial.empty() || partial == "." || partial == "..") continue;
    if (::mkdir(partial.c_str(), 0755) != 0) {
      int err = errno;
      if (err != EEXIST) return err;
      if (!isDirectory(partial)) {
        struct stat st {};
        if (why && ::lstat(partial.c_str(), &st) == 0) {
          const bool itself = pos > path.size() || path.find_first_not_of('/', slash) == std::string::npos;
          *why = (itself ? std::string("it") : partial) +
                 (S_ISLNK(st.st_mode) ? " is a link to something that is not a folder, or to nothing"
                                      : " is a file, not a folder");
        }
        return ENOTDIR;
      }
    }
  }
  return 0;
}

// "cannot create it: ..." for a makeDirectories failure.
std::string cannotCreate(int err, const std::string& why) {
  return "cannot create it: " + systemError(err) + (why.empty() ? "" : " (" + why + ")");
}

class PosixFolderLock : public FolderLock {
 public:
  explicit PosixFolderLock(int fd) : fd_(fd) {}
  ~PosixFolderLock() override { ::close(fd_); }  // closing the file lets the lock go

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> SystemFileService::read(const std::string& path, std::size_t maxBytes,
                                                                 FileError* error) {
  using Kind = FileError::Kind;
  // Looked at before opening: opening a named pipe or some devices would wait, or do something.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    int err = errno;
    setError(error, err == ENOENT || err == ENOTDIR ? Kind::missing : Kind::failed, systemError(err));
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    setError(error, Kind::notRegular, notRegularReason(st.st_mode));
    return std::nullopt;
  }
  // Opened without blocking and looked at again, in case the path changed in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    setError(error, err == ENOENT || err == ENOTDIR ? Kind::missing : Kind::failed, systemError(err));
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> result;
  if (::fstat(fd, &st) != 0) {
    setError(error, Kind::failed, systemError(errno));
  } else if (!S_ISREG(st.st_mode)) {
    setError(error, Kind::notRegular, notRegularReason(st.st_mode));
  } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    setError(error, Kind::tooLarge, "the file is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                                        std::to_string(maxBytes) + ")");
  } else {
    std::vector<std::uint8_t> data;
    try {
      data.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
      setError(error, Kind::failed, "out of memory for " + std::to_string(st.st_size) + " bytes");
      ::close(fd);
      return std::nullopt;
    }
    std::size_t got = 0;
    bool ok = true;
    while (got < data.size()) {
      ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = setError(error, Kind::failed, systemError(errno));
        break;
      }
      if (n == 0) {
        ok = setError(error, Kind::failed, "the file was cut short while reading");
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (ok) result = std::move(data);
  }
  ::close(fd);
  return result;
}

bool SystemFileService::isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SystemFileService::prepareFolder(const std::string& dir, std::string* reason) {
  std::string why;
  if (int err = makeDirectories(dir, &why)) return setReason(reason, cannotCreate(err, why));
  // Root passes every permission check, so the honest test is to write a file there.
  std::string probe = withSlash(dir) + ".write-test-XXXXXX";
  int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return setReason(reason, "cannot write in it: " + systemError(errno));
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

namespace {

// The first half of every crash-safe write: the bytes in a fresh temporary file next to path,
// flushed to disk. Returns the temporary file's name, or "" with *reason set.
std::string writeTemporaryFor(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason) {
  auto fail = [&](const std::string& what, int err) {
    setReason(reason, what + ": " + systemError(err));
    return std::string();
  };
  std::string tmp = path + std::string(SystemFileService::kTemporarySuffix) + "XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a temporary file in " + folderOf(path), errno);
  ::fchmod(fd, 0644);  // mkostemp makes the file private; saved files are ordinary user files
  if (!writeAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) {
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
  return tmp;
}

// The last step: the rename itself is only durable once the folder is flushed.
bool flushFolder(const std::string& dir, std::string* reason) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return setReason(reason, "cannot open " + dir + " to flush it: " + systemError(errno));
  if (::fsync(dfd) != 0 && errno != EINVAL) {  // EINVAL: this file system cannot flush folders
    int err = errno;
    ::close(dfd);
    return setReason(reason, "cannot flush " + dir + ": " + systemError(err));
  }
  ::close(dfd);
  return true;
}

// Moves tmp to path unless path exists. 0, or the errno (EEXIST when path is taken).
int renameNoReplace(const std::string& tmp, const std::string& path) {
#ifdef __EMSCRIPTEN__
  // The browser's file system belongs to this one page, whose code runs on one thread: nothing
  // can take the name between the look and the move.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return EEXIST;
  return ::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
#else
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // A file system without the no-replace rename: a hard link fails the same way on a taken name.
  if (::link(tmp.c_str(), path.c_str()) != 0) return errno;
  ::unlink(tmp.c_str());
  return 0;
#endif
}

}  // namespace

bool SystemFileService::writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason) {
  std::string tmp = writeTemporaryFor(path, bytes, reason);
  if (tmp.empty()) return false;
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return setReason(reason, "cannot replace " + path + ": " + systemError(err));
  }
  return flushFolder(folderOf(path), reason);
}

std::string SystemFileService::writeNew(const std::function<std::string(int)>& candidate,
                                       std::span<const std::uint8_t> bytes, std::string* reason, int maxTries) {
  if (maxTries < 1) return {};
  std::string path = candidate(0);
  std::string tmp = writeTemporaryFor(path, bytes, reason);
  if (tmp.empty()) return {};
  for (int k = 0; k < maxTries; ++k) {
    if (k > 0) path = candidate(k);
    int err = renameNoReplace(tmp, path);
    if (err == EEXIST) continue;
    if (err != 0) {
      ::unlink(tmp.c_str());
      setReason(reason, "cannot create " + path + ": " + systemError(err));
      return {};
    }
    if (!flushFolder(folderOf(path), reason)) return {};
    return path;
  }
  ::unlink(tmp.c_str());
  setReason(reason, "every name up to " + path + " is taken");
  return {};
}

bool SystemFileService::rename(const std::string& from, const std::string& to, std::string* reason) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  return setReason(reason, "cannot rename " + from + " to " + to + ": " + systemError(errno));
}

int SystemFileService::removeLeftoverTemporaries(const std::string& dir, std::string_view forFile) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    if (!isTemporaryName(e->d_name, forFile)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

std::unique_ptr<FolderLock> SystemFileService::lockFolder(const std::string& dir, bool* heldElsewhere,
                                                         std::string* reason) {
  if (heldElsewhere) *heldElsewhere = false;
  std::string why;
  if (int err = makeDirectories(dir, &why)) {
    setReason(reason, cannotCreate(err, why));
    return nullptr;
  }
  std::string path = withSlash(dir) + std::string(kLockFileName);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    setReason(reason, "cannot open its lock file " + path + ": " + systemError(errno));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    setReason(reason, "its lock file " + path + " is not a regular file");
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      if (heldElsewhere) *heldElsewhere = true;
      // The holder wrote its process id there; it makes the message easier to act on.
      char buf[24] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      std::string pid = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
      setReason(reason, "another game" + (digits ? " (process " + pid + ")" : std::string()) + " is using it");
    } else {
      setReason(reason, "cannot lock " + path + ": " + systemError(err));
    }
    ::close(fd);
    return nullptr;
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return std::make_unique<PosixFolderLock>(fd);
}

}  // namespace eng
