// What every file service shares, whatever the system: the one service in place, the default
// no-replace write for stores without one, and the names of temporary files.
#include "engine/platform/file_service.h"

#include <mutex>

namespace eng {
namespace {

std::mutex& serviceMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<FileService>& currentService() {
  static std::shared_ptr<FileService> service = std::make_shared<SystemFileService>();
  return service;
}

}  // namespace

FileService& files() {
  std::lock_guard lock(serviceMutex());
  return *currentService();
}

std::shared_ptr<FileService> setFileService(std::shared_ptr<FileService> service) {
  std::lock_guard lock(serviceMutex());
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
    return writeAtomic(path, bytes, reason) ? path : std::string();
  }
  if (reason) *reason = "every name up to " + candidate(maxTries - 1) + " is taken";
  return {};
}

bool SystemFileService::isTemporaryName(std::string_view name, std::string_view forFile) {
  constexpr auto suffix = kTemporarySuffix;
  if (name.size() < suffix.size() + 6) return false;
  std::string_view head = name.substr(0, name.size() - 6);
  if (head.size() < suffix.size() || head.substr(head.size() - suffix.size()) != suffix) return false;
  std::string_view target = head.substr(0, head.size() - suffix.size());
  return forFile.empty() ? !target.empty() : target == forFile;
}

}  // namespace eng
