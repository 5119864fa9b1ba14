#pragma once
// Files kept in memory, as a browser's packed file system and its storage keep them: a file
// service for the tests and fuzz targets that want the engine's reads and writes without a disk.
// It records the paths read and written.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/file_service.h"

namespace testing_support {

class MemoryFiles : public eng::FileService {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> reads, writes;

  std::optional<std::vector<std::uint8_t>> read(const std::string& path, std::size_t maxBytes,
                                                eng::FileError* error) override {
    std::lock_guard lock(mutex_);
    reads.push_back(path);
    auto it = files.find(path);
    if (it == files.end() || it->second.size() > maxBytes) {
      if (error) *error = {it == files.end() ? eng::FileError::Kind::missing : eng::FileError::Kind::tooLarge, "not kept"};
      return std::nullopt;
    }
    return it->second;
  }
  bool isRegularFile(const std::string& path) override { return files.count(path) > 0; }
  bool prepareFolder(const std::string&, std::string*) override { return true; }
  using FileService::writeAtomic;
  bool writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string*) override {
    writes.push_back(path);
    files[path].assign(bytes.begin(), bytes.end());
    return true;
  }
  bool rename(const std::string& from, const std::string& to, std::string*) override {
    files[to] = files[from];
    files.erase(from);
    return true;
  }
  using FileService::removeLeftoverTemporaries;
  int removeLeftoverTemporaries(const std::string&, const std::function<bool(std::string_view)>&) override { return 0; }
  std::unique_ptr<eng::FolderLock> lockFolder(const std::string&, LockFailure*, std::string*) override {
    return std::make_unique<eng::FolderLock>();
  }

 private:
  std::mutex mutex_;
};

}  // namespace testing_support
