// What every file service shares, whatever the system: the one service in place, the default
// no-replace write for stores without one, and the names of temporary files.
#include "engine/platform/file_service.h"

#include "engine/platform/path_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace eng {
namespace {

std::mutex& serviceMutex() {
  static std::mutex m;
  return m;
}
// Returned by reference so that setFileService can replace the pointer itself; both callers hold
// serviceMutex while they touch it.
std::shared_ptr<FileService>& currentService() {
  static std::shared_ptr<FileService> service = std::make_shared<SystemFileService>();
  return service;
}

}  // namespace

// The lock covers only the lookup. The reference does not keep the service alive, so whoever swaps
// it must hold on to the previous one while calls into it may still run.
FileService& files() {
  std::lock_guard lock(serviceMutex());
  return *currentService();
}

std::shared_ptr<FileService> setFileService(std::shared_ptr<FileService> service) {
  std::lock_guard lock(serviceMutex());
  // This copy keeps the old service alive through the assignment, so its destructor cannot run
  // under the lock.
  auto previous = currentService();
  currentService() = service ? std::move(service) : std::make_shared<SystemFileService>();
  return previous;
}

std::string FileService::writeNew(const std::function<std::string(int)>& candidate, std::span<const std::uint8_t> bytes,
                                  std::string* reason, int maxTries) {
  // A store without a no-replace rename: the first free name, then an atomic write there.
  for (int k = 0; k < maxTries; ++k) {
    std::string path = candidate(k);
    if (isRegularFile(path)) continue;
    // Only a taken name moves on to the next candidate. With candidate(0) and candidate(1)
    // present, k = 2 gets the bytes; if that write fails, the search ends with "" and
    // writeAtomic's reason.
    return writeAtomic(path, bytes, reason) ? path : std::string();
  }
  if (reason) *reason = "every name up to " + candidate(maxTries - 1) + " is taken";
  return {};
}

namespace {

class StandardOutput : public OutputFile {
 public:
  bool write(std::string_view bytes, std::string* reason) override {
    if (closed_) return fail(reason, "it is closed");
    if (bytes.empty()) return true;
    // Cleared first, so a failure that sets no errno gives the general text and not the reason of
    // some earlier call.
    errno = 0;
    // Flushing every write makes an error surface in the call that caused it, not in a later one.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
      return fail(reason, errno ? std::strerror(errno) : "the write failed");
    return true;
  }
  bool close(std::string* reason) override {
    if (closed_) return true;
    // Set before the flush, so a second close returns true even when this one fails. stdout itself
    // stays open for the rest of the process.
    closed_ = true;
    errno = 0;
    // ferror also catches an error left on the stream by an earlier write, when this flush has
    // nothing to do.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail(reason, errno ? std::strerror(errno) : "the write failed");
    return true;
  }

 private:
  static bool fail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
  }
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> standardOutput() { return std::make_unique<StandardOutput>(); }

std::string FileService::renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                                     std::string* reason, int maxTries) {
  for (int k = 0; k < maxTries; ++k) {
    std::string path = candidate(k);
    if (isRegularFile(path)) continue;
    return rename(from, path, reason) ? path : std::string();
  }
  if (reason) *reason = "every name up to " + candidate(maxTries - 1) + " is taken";
  return {};
}

int FileService::removeLeftoverTemporaries(const std::string& dir, std::string_view forFile) {
  return removeLeftoverTemporaries(
      dir, [forFile](std::string_view target) { return forFile.empty() || target == forFile; });
}

std::string FileService::outputRefusal(const std::string&) { return {}; }

bool FileService::isFolder(const std::string&) { return true; }

bool FileService::missingWithItsFolder(const std::string& path) {
  // With the default isFolder, which says true for everything, this is always false, so each
  // missing file is named by itself.
  return !isRegularFile(path) && !isFolder(folderOf(path));
}

namespace {

// An output file for a store without files written piece by piece: the bytes gathered, written
// whole when it is closed.
class GatheredOutput : public OutputFile {
 public:
  // Keeps a plain reference: the service must outlive the output, because close writes through it.
  GatheredOutput(FileService& files, std::string path) : files_(files), path_(std::move(path)) {}
  bool write(std::string_view bytes, std::string* reason) override {
    if (closed_) {
      if (reason) *reason = "it is closed";
      return false;
    }
    // Nothing reaches the store before close; an output destroyed unclosed loses its bytes.
    bytes_.append(bytes);
    return true;
  }
  bool close(std::string* reason) override {
    if (closed_) return true;
    closed_ = true;
    return files_.writeAtomic(path_, bytes_, reason);
  }

 private:
  FileService& files_;
  std::string path_;
  std::string bytes_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<OutputFile> FileService::openOutput(const std::string& path, std::string* reason) {
  if (std::string why = outputRefusal(path); !why.empty()) {
    if (reason) *reason = why;
    return nullptr;
  }
  return std::make_unique<GatheredOutput>(*this, path);
}

std::string_view SystemFileService::temporaryTarget(std::string_view name) {
  constexpr auto suffix = kTemporarySuffix;
  // The suffix has 5 characters and the random tail 6, so anything under 11 is refused.
  // "a.tmp-Ab12Cd" loses its tail, then the suffix, and gives "a"; a bare ".tmp-Ab12Cd" gives "",
  // the same as no temporary.
  if (name.size() < suffix.size() + 6) return {};
  std::string_view head = name.substr(0, name.size() - 6);
  if (head.size() < suffix.size() || head.substr(head.size() - suffix.size()) != suffix) return {};
  return head.substr(0, head.size() - suffix.size());
}

bool SystemFileService::isTemporaryName(std::string_view name, std::string_view forFile) {
  std::string_view target = temporaryTarget(name);
  return forFile.empty() ? !target.empty() : target == forFile;
}

}  // namespace eng
