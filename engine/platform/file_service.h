#pragma once
// The engine's one way to the file system. Every file the engine reads (pictures, sounds,
// particle files, settings) is read whole through files().read, and every file it writes
// (settings, saved pictures, screenshots) goes through files().writeAtomic, so that a host can put
// another store underneath: a browser's packed file system and its persistent storage, or an app
// package. Names are resolved to paths by Paths; this layer only moves bytes.
//
// The default service, SystemFileService, works on the system's own file system, one source file
// per system (file_service_posix.cpp, file_service_windows.cpp), with the same guarantees:
// - read refuses anything but a regular file (a directory, a named pipe, a device, a socket)
//   without waiting on it: the path is looked at before it is opened, opened without blocking and
//   looked at again once open;
// - writeAtomic writes a temporary file next to the target, flushes it to disk, renames it over the
//   target and flushes the folder, so a reader sees the old file whole or the new one whole;
//   writeNew does the same with a rename that never replaces a file (renameat2's RENAME_NOREPLACE
//   on Linux, MoveFileExW without MOVEFILE_REPLACE_EXISTING on Windows);
// - no write ever goes through what is not a regular file: a target that is a device, a named
//   pipe, a socket or a folder is refused (writeAtomic would otherwise rename a regular file over
//   a device node, and an output file opened on a pipe would wait for ever);
// - a folder lock is an exclusive lock on a lock file inside the folder (flock on Linux, LockFileEx
//   on Windows), released when the lock object goes (or the process dies); the lock file holds
//   the holder's process id, for the message a second game gives.
//
// Paths are UTF-8 on every system, with '/' between folders (Windows takes it as well as '\\').

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Why a read gave nothing.
struct FileError {
  enum class Kind { none, missing, notRegular, tooLarge, failed };
  Kind kind = Kind::none;
  std::string reason;  // for messages, without the path: "it is a named pipe, not a regular file"
};

// A file written piece by piece (a log), opened by FileService::openOutput. Every write and the
// close are checked: false, with *reason (when given) saying what the system said.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool write(std::string_view bytes, std::string* reason = nullptr) = 0;
  // Flushes and closes; a file closed once writes nothing more.
  virtual bool close(std::string* reason = nullptr) = 0;
};

// Standard output as an output file (a log that goes to a terminal or a pipe on purpose).
std::unique_ptr<OutputFile> standardOutput();

// Held while a folder belongs to this process alone.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

class FileService {
 public:
  virtual ~FileService() = default;

  // The whole of a regular file of at most maxBytes bytes. Logs nothing: on failure nullopt, and
  // *error (when given) says why. A missing file is Kind::missing; anything that is not a regular
  // file is Kind::notRegular.
  virtual std::optional<std::vector<std::uint8_t>> read(const std::string& path, std::size_t maxBytes,
                                                         FileError* error = nullptr) = 0;
  // True for an existing regular file.
  virtual bool isRegularFile(const std::string& path) = 0;
  // True for an existing folder. The default suits a store without folders of its own.
  virtual bool isFolder(const std::string& path);
  // True when path is missing because its whole folder is (an asset folder given wrongly): such a
  // file is not named on its own, the folder is, once, where it was chosen.
  bool missingWithItsFolder(const std::string& path);

  // Why no file could be written at path, or "" when one can: the path is free or holds a
  // regular file (after links), and its folder is there. Looks only, writes nothing, never waits.
  // The default suits a store that holds nothing but files.
  virtual std::string outputRefusal(const std::string& path);
  // Opens path for writing from its start, made if needed, emptied if there. Anything but a
  // regular file is refused without waiting on it (outputRefusal). Logs nothing: nullptr and
  // *reason on failure. The default gathers the bytes and writes them whole (writeAtomic) when
  // the file is closed.
  virtual std::unique_ptr<OutputFile> openOutput(const std::string& path, std::string* reason = nullptr);

  // Makes folder dir (and its parents) if needed and checks that files can be written there.
  // Logs nothing: on failure false, and *reason says why.
  virtual bool prepareFolder(const std::string& dir, std::string* reason = nullptr) = 0;

  // Replaces path's contents at once: afterwards path holds either its old contents or all of the
  // new ones, also after a crash. A path that holds anything but a regular file is refused and
  // left as it is. Logs nothing: on failure false, and *reason (when given) says what went wrong,
  // naming the path and the system's reason.
  virtual bool writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                           std::string* reason = nullptr) = 0;
  bool writeAtomic(const std::string& path, std::string_view text, std::string* reason = nullptr) {
    return writeAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), reason);
  }

  // Writes bytes as a new file, never over an existing one: the first of candidate(0),
  // candidate(1), ... (at most maxTries names) that is free gets them, as crash-safely as
  // writeAtomic. Logs nothing: returns the path written, or "" with *reason set. The default
  // takes the first free name; the system's service claims it atomically.
  virtual std::string writeNew(const std::function<std::string(int)>& candidate, std::span<const std::uint8_t> bytes,
                               std::string* reason = nullptr, int maxTries = 1000);

  // Renames a file within its folder. Logs nothing: on failure false, and *reason says why.
  virtual bool rename(const std::string& from, const std::string& to, std::string* reason = nullptr) = 0;
  // Renames a file to a name that is free, never over another file (a damaged file is put aside
  // this way, and the one put aside before stays): the first free one of candidate(0),
  // candidate(1), ... (at most maxTries names). Logs nothing: returns the new name, or "" with
  // *reason set. The default takes the first free name; the system's service claims it atomically.
  virtual std::string renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                                  std::string* reason = nullptr, int maxTries = 1000);

  // Removes the temporary files that writes cut short (a killed game) left in folder dir: those of
  // the files whose names `whose` takes (the name a temporary was for, without its folder). Never
  // a temporary that another game is still writing, nor anything but a plain file. Returns how
  // many went.
  virtual int removeLeftoverTemporaries(const std::string& dir,
                                        const std::function<bool(std::string_view target)>& whose) = 0;
  // Those of the file named forFile, or of every file when forFile is empty.
  int removeLeftoverTemporaries(const std::string& dir, std::string_view forFile = {});

  // Claims folder dir (made if needed) for this process. nullptr when it cannot be claimed;
  // *failure then says why (see LockFailure), and *reason says it in words.
  enum class LockFailure {
    none,
    folderUnusable,    // the folder cannot be made, or nothing can be made in it (so nothing is written there)
    heldElsewhere,     // another process holds it
    lockFileUnusable,  // its lock file is there but cannot be locked (a folder, a pipe, a link,
                       // another user's file): whether another game holds the folder cannot be known
  };
  virtual std::unique_ptr<FolderLock> lockFolder(const std::string& dir, LockFailure* failure,
                                                 std::string* reason) = 0;
};

// The service every engine file access goes through: the system's own unless a host set another.
// Reading may happen on any thread (a loader thread decodes pictures ahead), so a service's read
// must be safe to call from several threads at once.
FileService& files();
// Puts another service in place (a host does this before it makes the engine; a test may too).
// nullptr puts the system's own back. Returns the one that was in place.
std::shared_ptr<FileService> setFileService(std::shared_ptr<FileService> service);

// The system's own file service (see the top of this file).
class SystemFileService : public FileService {
 public:
  std::optional<std::vector<std::uint8_t>> read(const std::string& path, std::size_t maxBytes,
                                                 FileError* error = nullptr) override;
  bool isRegularFile(const std::string& path) override;
  bool isFolder(const std::string& path) override;
  std::string outputRefusal(const std::string& path) override;
  std::unique_ptr<OutputFile> openOutput(const std::string& path, std::string* reason = nullptr) override;
  bool prepareFolder(const std::string& dir, std::string* reason = nullptr) override;
  using FileService::writeAtomic;
  bool writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason = nullptr) override;
  std::string writeNew(const std::function<std::string(int)>& candidate, std::span<const std::uint8_t> bytes,
                       std::string* reason = nullptr, int maxTries = 1000) override;
  bool rename(const std::string& from, const std::string& to, std::string* reason = nullptr) override;
  std::string renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                          std::string* reason = nullptr, int maxTries = 1000) override;
  using FileService::removeLeftoverTemporaries;
  int removeLeftoverTemporaries(const std::string& dir,
                                const std::function<bool(std::string_view target)>& whose) override;
  std::unique_ptr<FolderLock> lockFolder(const std::string& dir, LockFailure* failure, std::string* reason) override;

  // Temporary files are named target + kTemporarySuffix + six random characters.
  static constexpr std::string_view kTemporarySuffix = ".tmp-";
  // The name of the file a temporary file (its name without the folder) was for, or "" when it is
  // not a temporary file.
  static std::string_view temporaryTarget(std::string_view name);
  // True for a temporary file's name (without its folder): one of forFile's, or of any file when
  // forFile is empty.
  static bool isTemporaryName(std::string_view name, std::string_view forFile = {});
  // The lock file inside a locked folder.
  static constexpr std::string_view kLockFileName = ".garagepals.lock";


  // The flushes that make a write crash-safe, each in one place: the seam through which a test
  // watches them. The temporary file's bytes go to disk (file: a descriptor on POSIX, a HANDLE on
  // Windows) before the rename that makes it the target; then, where the system needs it
  // (POSIX), the folder's entries, which make the rename itself durable. False when the system
  // refused.
  virtual bool flushFile(const std::string& temporary, std::intptr_t file);
  virtual bool flushFolder(const std::string& dir, std::string* reason);
};

}  // namespace eng
