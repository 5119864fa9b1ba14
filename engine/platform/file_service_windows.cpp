// The file service on Windows: the same guarantees as on POSIX (file_service.h), with Windows' own
// calls. Every path goes to the system in its long form (windows_text.h), so a save folder deeper
// than 260 characters works, and as UTF-16, so any name does.
#include "engine/platform/file_service.h"

#include <atomic>
#include <random>

#include "engine/platform/path_text.h"
#include "engine/platform/windows_text.h"

namespace eng {
namespace {

using windows::systemMessage;
using windows::systemPath;

bool setError(FileError* error, FileError::Kind kind, std::string reason) {
  if (error) *error = {kind, std::move(reason)};
  return false;
}

bool setReason(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

bool isMissing(DWORD err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME ||
         err == ERROR_BAD_NETPATH || err == ERROR_DIRECTORY;
}

// What a handle that is not a file on a disk is, for messages.
std::string notRegularReason(DWORD type) {
  if (type == FILE_TYPE_PIPE) return "it is a named pipe, not a regular file";
  if (type == FILE_TYPE_CHAR) return "it is a device, not a regular file";
  return "it is not a regular file";
}

// Closes a handle when it leaves the scope.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h) {
    reset();
    h_ = h;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  // Closes it now; false when closing failed (a write that the system could not finish).
  bool reset() {
    bool ok = true;
    if (valid()) ok = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool isDirectory(const std::string& path) {
  DWORD a = ::GetFileAttributesW(systemPath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows says "path not found" where one of the path's folders is a file; Linux says "not a
// directory", which tells the user what to look at. The same here.
DWORD pathError(const std::string& path, DWORD err) {
  if (err != ERROR_PATH_NOT_FOUND) return err;
  for (std::size_t slash = path.find_last_of("/\\"); slash != std::string::npos && slash > 0;
       slash = path.find_last_of("/\\", slash - 1)) {
    DWORD a = ::GetFileAttributesW(systemPath(path.substr(0, slash)).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) continue;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? err : ERROR_DIRECTORY;
  }
  return err;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// "//server" and "//server/share" name no folder to make.
bool isNetworkRoot(const std::string& p) {
  if (p.size() < 3 || !isSeparator(p[0]) || !isSeparator(p[1])) return false;
  std::size_t first = p.find_first_of("/\\", 2);
  return first == std::string::npos || p.find_first_of("/\\", first + 1) == std::string::npos;
}

// Creates every missing folder of path. Returns 0 or the error of the failing step.
DWORD makeDirectories(const std::string& path) {
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find_first_of("/\\", pos);
    if (slash == std::string::npos) slash = path.size();
    std::string partial = path.substr(0, slash);
    pos = slash + 1;
    // The drive ("C:"), a root, a network share and "." need no making.
    if (partial.empty() || partial == "." || partial == ".." || partial.back() == ':' || isNetworkRoot(partial) ||
        partial.find_first_not_of("/\\") == std::string::npos)
      continue;
    if (!::CreateDirectoryW(systemPath(partial).c_str(), nullptr)) {
      DWORD err = ::GetLastError();
      if (err != ERROR_ALREADY_EXISTS && err != ERROR_ACCESS_DENIED) return err;
      // An existing folder may refuse its own making (a drive's root, a folder of another user).
      if (!isDirectory(partial)) return err == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : err;
    }
  }
  return 0;
}

// Six characters for a fresh file name, different in every thread and every call.
std::string randomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng(std::random_device{}() ^ (::GetCurrentProcessId() << 16) ^ counter++);
  std::string s(6, 'a');
  for (char& c : s) c = kChars[rng() % (sizeof kChars - 1)];
  return s;
}

bool writeAll(HANDLE h, const std::uint8_t* p, std::size_t left) {
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD done = 0;
    if (!::WriteFile(h, p, chunk, &done, nullptr)) return false;
    if (done == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    p += done;
    left -= done;
  }
  return true;
}

// The first half of every crash-safe write: the bytes in a fresh temporary file next to path,
// flushed to disk. Returns the temporary file's name, or "" with *reason set.
std::string writeTemporaryFor(SystemFileService& service, const std::string& path, std::span<const std::uint8_t> bytes,
                              std::string* reason) {
  auto fail = [&](const std::string& what, DWORD err) {
    setReason(reason, what + ": " + systemMessage(err));
    return std::string();
  };
  std::string tmp;
  Handle file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    tmp = path + std::string(SystemFileService::kTemporarySuffix) + randomSuffix();
    file.reset(::CreateFileW(systemPath(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!file.valid()) return fail("cannot create a temporary file in " + folderOf(path), pathError(tmp, ::GetLastError()));
  if (!writeAll(file.get(), bytes.data(), bytes.size()) || !service.flushFile(tmp, reinterpret_cast<std::intptr_t>(file.get()))) {
    DWORD err = ::GetLastError();
    file.reset();
    ::DeleteFileW(systemPath(tmp).c_str());
    return fail("cannot write " + tmp, err);
  }
  if (!file.reset()) {
    DWORD err = ::GetLastError();
    ::DeleteFileW(systemPath(tmp).c_str());
    return fail("cannot write " + tmp, err);
  }
  return tmp;
}

class WindowsFolderLock : public FolderLock {
 public:
  explicit WindowsFolderLock(HANDLE file) : file_(file) {}
  ~WindowsFolderLock() override { ::CloseHandle(file_); }  // closing the file lets the lock go

 private:
  HANDLE file_;
};

// The locked byte lies far beyond the process id at the start of the lock file: a lock on Windows
// keeps other processes from reading the bytes it covers, and the second game reads the id.
constexpr DWORD kLockOffsetHigh = 0x40000000;

}  // namespace

std::optional<std::vector<std::uint8_t>> SystemFileService::read(const std::string& path, std::size_t maxBytes,
                                                                 FileError* error) {
  using Kind = FileError::Kind;
  std::wstring name = systemPath(path);
  // Looked at before opening: a folder cannot be read as a file, and says so.
  // (A device or a pipe has no attributes to give: it is opened and looked at below.)
  DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD err = pathError(path, ::GetLastError());
    if (isMissing(err)) {
      setError(error, Kind::missing, systemMessage(err));
      return std::nullopt;
    }
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    setError(error, Kind::notRegular, "it is a directory");
    return std::nullopt;
  }
  // Opening a pipe or a device does not wait; what was opened is looked at before it is read.
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD err = ::GetLastError();
    setError(error, isMissing(err) ? Kind::missing : Kind::failed, systemMessage(err));
    return std::nullopt;
  }
  DWORD type = ::GetFileType(file.get());
  if (type != FILE_TYPE_DISK) {
    setError(error, Kind::notRegular, notRegularReason(type));
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) {
    setError(error, Kind::failed, systemMessage(::GetLastError()));
    return std::nullopt;
  }
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    setError(error, Kind::tooLarge, "the file is too large (" + std::to_string(size.QuadPart) + " bytes, at most " +
                                        std::to_string(maxBytes) + ")");
    return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  try {
    data.resize(static_cast<std::size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    setError(error, Kind::failed, "out of memory for " + std::to_string(size.QuadPart) + " bytes");
    return std::nullopt;
  }
  std::size_t got = 0;
  while (got < data.size()) {
    std::size_t left = data.size() - got;
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::ReadFile(file.get(), data.data() + got, chunk, &n, nullptr)) {
      setError(error, Kind::failed, systemMessage(::GetLastError()));
      return std::nullopt;
    }
    if (n == 0) {
      setError(error, Kind::failed, "the file was cut short while reading");
      return std::nullopt;
    }
    got += n;
  }
  return data;
}

bool SystemFileService::isRegularFile(const std::string& path) {
  DWORD a = ::GetFileAttributesW(systemPath(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

namespace {

// What stands at path that no file may be written through (a folder, a device, a pipe), or ""
// when nothing is there or a file on a disk is. *err gets the error when the path cannot be
// looked at (ERROR_FILE_NOT_FOUND and the like when it is free).
std::string inTheWay(const std::wstring& name, DWORD* err) {
  *err = 0;
  DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *err = ::GetLastError();
    return {};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
  // A device (NUL, CON, COM1) or a pipe: opened without asking for any access, which never
  // waits, to see what it is.
  Handle file(::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.valid()) {
    DWORD type = ::GetFileType(file.get());
    if (type != FILE_TYPE_DISK) return notRegularReason(type);
  }
  return {};
}

}  // namespace

std::string SystemFileService::outputRefusal(const std::string& path) {
  DWORD err = 0;
  if (std::string why = inTheWay(systemPath(path), &err); !why.empty()) return why;
  if (err == 0) return {};
  if (!isMissing(err)) return systemMessage(err);
  const std::string folder = folderOf(path);
  if (!isDirectory(folder)) return "its folder " + folder + " is not there, or is not a folder";
  return {};
}

namespace {

class WindowsOutputFile : public OutputFile {
 public:
  explicit WindowsOutputFile(HANDLE file) : file_(file) {}
  ~WindowsOutputFile() override { close(nullptr); }
  bool write(std::string_view bytes, std::string* reason) override {
    if (!file_.valid()) return setReason(reason, "it is closed");
    if (writeAll(file_.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return true;
    return setReason(reason, systemMessage(::GetLastError()));
  }
  bool close(std::string* reason) override {
    if (!file_.valid()) return true;
    if (!file_.reset()) return setReason(reason, systemMessage(::GetLastError()));
    return true;
  }

 private:
  Handle file_;
};

}  // namespace

std::unique_ptr<OutputFile> SystemFileService::openOutput(const std::string& path, std::string* reason) {
  if (std::string why = outputRefusal(path); !why.empty()) {
    setReason(reason, why);
    return nullptr;
  }
  // Opened without emptying it, looked at, and only then emptied.
  Handle file(::CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    setReason(reason, systemMessage(::GetLastError()));
    return nullptr;
  }
  DWORD type = ::GetFileType(file.get());
  if (type != FILE_TYPE_DISK) {
    setReason(reason, notRegularReason(type));
    return nullptr;
  }
  if (!::SetEndOfFile(file.get())) {  // the new handle stands at the start
    setReason(reason, systemMessage(::GetLastError()));
    return nullptr;
  }
  return std::make_unique<WindowsOutputFile>(file.release());
}

bool SystemFileService::isFolder(const std::string& path) { return isDirectory(path); }

bool SystemFileService::prepareFolder(const std::string& dir, std::string* reason) {
  if (DWORD err = makeDirectories(dir)) return setReason(reason, "cannot create it: " + systemMessage(err));
  // The folder's own flags say little on Windows (read-only is ignored for folders): the honest
  // test is to write a file there.
  std::string probe = withSlash(dir) + ".write-test-" + randomSuffix();
  Handle file(::CreateFileW(systemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file.valid()) return setReason(reason, "cannot write in it: " + systemMessage(::GetLastError()));
  return true;
}

bool SystemFileService::flushFile(const std::string&, std::intptr_t file) {
  return ::FlushFileBuffers(reinterpret_cast<HANDLE>(file)) != 0;
}

// Windows moves with write-through: there is no folder to flush.
bool SystemFileService::flushFolder(const std::string&, std::string*) { return true; }

bool SystemFileService::writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason) {
  // The move would put a file in place of a device or a pipe.
  DWORD err = 0;
  if (std::string why = inTheWay(systemPath(path), &err); !why.empty())
    return setReason(reason, "cannot replace " + path + ": " + why);
  std::string tmp = writeTemporaryFor(*this, path, bytes, reason);
  if (tmp.empty()) return false;
  // Write-through: the move is on disk when the call returns (Windows has no folder to flush).
  if (!::MoveFileExW(systemPath(tmp).c_str(), systemPath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD err = ::GetLastError();
    ::DeleteFileW(systemPath(tmp).c_str());
    return setReason(reason, "cannot replace " + path + ": " + systemMessage(err));
  }
  return true;
}

std::string SystemFileService::writeNew(const std::function<std::string(int)>& candidate,
                                        std::span<const std::uint8_t> bytes, std::string* reason, int maxTries) {
  if (maxTries < 1) return {};
  std::string path = candidate(0);
  std::string tmp = writeTemporaryFor(*this, path, bytes, reason);
  if (tmp.empty()) return {};
  std::wstring from = systemPath(tmp);
  for (int k = 0; k < maxTries; ++k) {
    if (k > 0) path = candidate(k);
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name: the claim is atomic.
    if (::MoveFileExW(from.c_str(), systemPath(path).c_str(), MOVEFILE_WRITE_THROUGH)) return path;
    DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) continue;
    ::DeleteFileW(from.c_str());
    setReason(reason, "cannot create " + path + ": " + systemMessage(err));
    return {};
  }
  ::DeleteFileW(from.c_str());
  setReason(reason, "every name up to " + path + " is taken");
  return {};
}

bool SystemFileService::rename(const std::string& from, const std::string& to, std::string* reason) {
  if (::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  return setReason(reason, "cannot rename " + from + " to " + to + ": " + systemMessage(::GetLastError()));
}

std::string SystemFileService::renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                                           std::string* reason, int maxTries) {
  std::string path;
  for (int k = 0; k < maxTries; ++k) {
    path = candidate(k);
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name: the claim is atomic.
    if (::MoveFileExW(systemPath(from).c_str(), systemPath(path).c_str(), MOVEFILE_WRITE_THROUGH)) return path;
    DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) continue;
    setReason(reason, "cannot rename " + from + " to " + path + ": " + systemMessage(err));
    return {};
  }
  setReason(reason, "every name up to " + path + " is taken");
  return {};
}

int SystemFileService::removeLeftoverTemporaries(const std::string& dir,
                                                 const std::function<bool(std::string_view target)>& whose) {
  std::string folder = withSlash(dir.empty() ? "." : dir);
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW(systemPath(folder + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    std::string name = windows::narrow(entry.cFileName);
    std::string_view target = temporaryTarget(name);
    if (target.empty() || !whose(target)) continue;
    // Only plain files: never a folder, nor a link that leads elsewhere. A temporary another game
    // is still writing is open without sharing, so it cannot be deleted.
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) continue;
    if (::DeleteFileW(systemPath(folder + name).c_str())) ++removed;
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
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
  if (DWORD err = makeDirectories(dir)) return fail(LockFailure::folderUnusable, "cannot create it: " + systemMessage(err));
  std::string path = withSlash(dir) + std::string(kLockFileName);
  // A link in the lock file's place is opened as the link itself, and then refused.
  Handle file(::CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) {
    DWORD err = ::GetLastError();
    DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)  // not there, and the folder takes no new file
      return fail(LockFailure::folderUnusable, "cannot create its lock file " + path + ": " + systemMessage(err));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      return fail(LockFailure::lockFileUnusable, "its lock file " + path + " cannot be used: it is a directory");
    return fail(LockFailure::lockFileUnusable, "cannot open its lock file " + path + ": " + systemMessage(err));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return fail(LockFailure::lockFileUnusable, "its lock file " + path + " is not a regular file");
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    DWORD err = ::GetLastError();
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
      // The holder wrote its process id there; it makes the message easier to act on.
      char buf[24] = {};
      DWORD n = 0;
      OVERLAPPED start{};
      std::string pid;
      if (::ReadFile(file.get(), buf, sizeof buf - 1, &n, &start)) pid.assign(buf, n);
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r' || pid.back() == ' ')) pid.pop_back();
      bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
      return fail(LockFailure::heldElsewhere,
                  "another game" + (digits ? " (process " + pid + ")" : std::string()) + " is using it");
    }
    return fail(LockFailure::lockFileUnusable, "cannot lock its lock file " + path + ": " + systemMessage(err));
  }
  std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
  LARGE_INTEGER zero{};
  DWORD written = 0;
  if (::SetFilePointerEx(file.get(), zero, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.get()))
    ::WriteFile(file.get(), pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
  return std::make_unique<WindowsFolderLock>(file.release());
}

}  // namespace eng
