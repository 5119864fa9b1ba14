/*
 * Each write or rename runs on the in-memory files first, through the base class, and goes on to
 * the page's store only once that has succeeded. The path decides whether the store hears of it.
 * Nothing comes back from the store: the result and the reason are the base class's alone.
 */
#include "engine/platform/web_file_service.h"

// The page's side (web/garagepals_lib.js, forwarding to web/storage.js).
extern "C" {
void gp_store_put(const char* path, const std::uint8_t* bytes, std::size_t size);
void gp_store_rename(const char* from, const char* to);
}

namespace eng {

// The path must be longer than the folder's: with "/save/", the folder itself is not kept, nor is
// "/save/../x", which leads out again.
bool WebFileService::kept(const std::string& path) const {
  return path.size() > kept_.size() && path.compare(0, kept_.size(), kept_) == 0 &&
         path.find("/../") == std::string::npos;
}

bool WebFileService::writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason) {
  if (!SystemFileService::writeAtomic(path, bytes, reason)) return false;
  if (kept(path)) gp_store_put(path.c_str(), bytes.data(), bytes.size());
  return true;
}

std::string WebFileService::writeNew(const std::function<std::string(int)>& candidate,
                                     std::span<const std::uint8_t> bytes, std::string* reason, int maxTries) {
  std::string path = SystemFileService::writeNew(candidate, bytes, reason, maxTries);
  if (!path.empty() && kept(path)) gp_store_put(path.c_str(), bytes.data(), bytes.size());
  return path;
}

bool WebFileService::rename(const std::string& from, const std::string& to, std::string* reason) {
  if (!SystemFileService::rename(from, to, reason)) return false;
  // One kept end is enough, but the new name is passed on only when it is kept itself.
  if (kept(from) || kept(to)) gp_store_rename(from.c_str(), kept(to) ? to.c_str() : "");
  return true;
}

std::string WebFileService::renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                                        std::string* reason, int maxTries) {
  std::string to = SystemFileService::renameToNew(from, candidate, reason, maxTries);
  if (!to.empty() && (kept(from) || kept(to))) gp_store_rename(from.c_str(), kept(to) ? to.c_str() : "");
  return to;
}

}  // namespace eng
