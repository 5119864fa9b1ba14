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

bool SystemFileService::isFolder(const std::string& path) { return isDirectory(path); }

std::string SystemFileService::outputRefusal(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? std::string() : notRegularReason(st.st_mode);
  if (errno != ENOENT) return systemError(errno);
  const std::string folder = folderOf(path);
  if (::stat(folder.c_str(), &st) != 0) return "its folder " + folder + " cannot be used: " + systemError(errno);
  if (!S_ISDIR(st.st_mode)) return "its folder " + folder + " is not a folder";
  return {};
}

namespace {

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override { close(nullptr); }
  bool write(std::string_view bytes, std::string* reason) override {
    if (fd_ < 0) return setReason(reason, "it is closed");
    if (writeAll(fd_, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return true;
    return setReason(reason, systemError(errno));
  }
  bool close(std::string* reason) override {
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return setReason(reason, systemError(errno));
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<OutputFile> SystemFileService::openOutput(const std::string& path, std::string* reason) {
  if (std::string why = outputRefusal(path); !why.empty()) {
    setReason(reason, why);
    return nullptr;
  }
  // Opened without emptying it and without blocking, looked at, and only then emptied: a pipe or a
  // device that took the name in between is neither waited on nor truncated.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) {
    setReason(reason, systemError(errno));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    setReason(reason, systemError(errno));
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    setReason(reason, notRegularReason(st.st_mode));
    ::close(fd);
    return nullptr;
  }
  if (::ftruncate(fd, 0) != 0) {
    setReason(reason, systemError(errno));
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixOutputFile>(fd);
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
// flushed to disk. The file stays open and locked (flock) until it is renamed into place or
// removed, so that a game clearing leftovers in a folder it shares with other games (the Pictures
// folder) never takes one that is still being written.
struct Temporary {
  std::string name;  // "" when it could not be made, with *reason set
  int fd = -1;

  // Closes it after its rename: false, with *reason, when the close reports a failed write.
  bool close(std::string* reason) {
    int f = fd;
    fd = -1;
    if (f >= 0 && ::close(f) != 0 && errno != EINTR)
      return setReason(reason, "cannot write " + name + ": " + systemError(errno));
    return true;
  }
  // Removes it (a write that went wrong).
  void discard() {
    ::unlink(name.c_str());
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

Temporary writeTemporaryFor(SystemFileService& service, const std::string& path, std::span<const std::uint8_t> bytes,
                            std::string* reason) {
  Temporary tmp{path + std::string(SystemFileService::kTemporarySuffix) + "XXXXXX"};
  auto fail = [&](const std::string& what, int err) {
    setReason(reason, what + ": " + systemError(err));
    tmp.discard();
    return Temporary{};
  };
  tmp.fd = ::mkostemp(tmp.name.data(), O_CLOEXEC);
  if (tmp.fd < 0) {
    setReason(reason, "cannot create a temporary file in " + folderOf(path) + ": " + systemError(errno));
    return {};
  }
  ::flock(tmp.fd, LOCK_EX);  // a fresh file: nobody else can hold it
  ::fchmod(tmp.fd, 0644);    // mkostemp makes the file private; saved files are ordinary user files
  if (!writeAll(tmp.fd, bytes.data(), bytes.size()) || !service.flushFile(tmp.name, tmp.fd))
    return fail("cannot write " + tmp.name, errno);
  return tmp;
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

bool SystemFileService::flushFile(const std::string&, std::intptr_t file) { return ::fsync(static_cast<int>(file)) == 0; }

// The last step: the rename itself is only durable once the folder is flushed.
bool SystemFileService::flushFolder(const std::string& dir, std::string* reason) {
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

bool SystemFileService::writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason) {
  // The rename would put a regular file in place of a device node, a pipe or a socket (a link is
  // only a name: the rename replaces the link, never what it leads to).
  if (struct stat st {}; ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return setReason(reason, "cannot replace " + path + ": " + notRegularReason(st.st_mode));
  Temporary tmp = writeTemporaryFor(*this, path, bytes, reason);
  if (tmp.name.empty()) return false;
  if (::rename(tmp.name.c_str(), path.c_str()) != 0) {
    int err = errno;
    tmp.discard();
    return setReason(reason, "cannot replace " + path + ": " + systemError(err));
  }
  return tmp.close(reason) && flushFolder(folderOf(path), reason);
}

std::string SystemFileService::writeNew(const std::function<std::string(int)>& candidate,
                                       std::span<const std::uint8_t> bytes, std::string* reason, int maxTries) {
  if (maxTries < 1) return {};
  std::string path = candidate(0);
  Temporary tmp = writeTemporaryFor(*this, path, bytes, reason);
  if (tmp.name.empty()) return {};
  for (int k = 0; k < maxTries; ++k) {
    if (k > 0) path = candidate(k);
    int err = renameNoReplace(tmp.name, path);
    if (err == EEXIST) continue;
    if (err != 0) {
      tmp.discard();
      setReason(reason, "cannot create " + path + ": " + systemError(err));
      return {};
    }
    if (!tmp.close(reason) || !flushFolder(folderOf(path), reason)) return {};
    return path;
  }
  tmp.discard();
  setReason(reason, "every name up to " + path + " is taken");
  return {};
}

bool SystemFileService::rename(const std::string& from, const std::string& to, std::string* reason) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  return setReason(reason, "cannot rename " + from + " to " + to + ": " + systemError(errno));
}

std::string SystemFileService::renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                                           std::string* reason, int maxTries) {
  std::string path;
  for (int k = 0; k < maxTries; ++k) {
    path = candidate(k);
    int err = renameNoReplace(from, path);
    if (err == EEXIST) continue;
    if (err != 0) {
      setReason(reason, "cannot rename " + from + " to " + path + ": " + systemError(err));
      return {};
    }
    return flushFolder(folderOf(path), reason) ? path : std::string();
  }
  setReason(reason, "every name up to " + path + " is taken");
  return {};
}

int SystemFileService::removeLeftoverTemporaries(const std::string& dir,
                                                 const std::function<bool(std::string_view target)>& whose) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view target = temporaryTarget(e->d_name);
    if (target.empty() || !whose(target)) continue;
    // Only a plain file, and only one nobody holds: a writer keeps its temporary locked.
    int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlinkat(::dirfd(d), e->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

std::unique_ptr<FolderLock> SystemFileService::lockFolder(const std::string& dir, LockFailure* failure,
                                                         std::string* reason) {
  auto fail = [&](LockFailure kind, std::string why) -> std::unique_ptr<FolderLock> {
    if (failure) *failure = kind;
    setReason(reason, std::move(why));
    return nullptr;
  };
  if (failure) *failure = LockFailure::none;
  std::string why;
  if (int err = makeDirectories(dir, &why)) return fail(LockFailure::folderUnusable, cannotCreate(err, why));
  std::string path = withSlash(dir) + std::string(kLockFileName);
  // Never through a link, never waiting on a pipe.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    int err = errno;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)  // not there, and the folder takes no new file: nothing can be written
      return fail(LockFailure::folderUnusable, "cannot create its lock file " + path + ": " + systemError(err));
    if (S_ISLNK(st.st_mode))
      return fail(LockFailure::lockFileUnusable, "its lock file " + path + " is a link, not a regular file");
    if (!S_ISREG(st.st_mode))
      return fail(LockFailure::lockFileUnusable, "its lock file " + path + " cannot be used: " + notRegularReason(st.st_mode));
    return fail(LockFailure::lockFileUnusable, "cannot open its lock file " + path + ": " + systemError(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(LockFailure::lockFileUnusable, "its lock file " + path + " cannot be used: " + notRegularReason(st.st_mode));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK) {
      // The holder wrote its process id there; it makes the message easier to act on.
      char buf[24] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      std::string pid = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
      ::close(fd);
      return fail(LockFailure::heldElsewhere,
                  "another game" + (digits ? " (process " + pid + ")" : std::string()) + " is using it");
    }
    ::close(fd);
    return fail(LockFailure::lockFileUnusable, "cannot lock its lock file " + path + ": " + systemError(err));
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  return std::make_unique<PosixFolderLock>(fd);
}

}  // namespace eng
