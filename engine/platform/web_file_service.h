#pragma once
// The browser build's file service: the page's in-memory file system (emscripten's), where the
// packed assets lie under /assets, with the files written under one folder (the save folder)
// also kept in the page's persistent store (web/storage.js, IndexedDB). The page copies the
// stored files back into that folder before the game starts, so the game reads them as files.
//
// Each whole-file write goes to the store as one record in one transaction, and a rename moves
// the record in one transaction too: a reload or a closed tab in the middle never leaves half a
// file there. A store that refuses or is full tells the grown-up once (the page does); the game
// goes on with the files it has in memory.

#include <string>

#include "engine/platform/file_service.h"

namespace eng {

class WebFileService : public SystemFileService {
 public:
  // keptFolder: the folder whose files persist, with its trailing slash ("/save/").
  explicit WebFileService(std::string keptFolder) : kept_(std::move(keptFolder)) {}

  using FileService::writeAtomic;
  bool writeAtomic(const std::string& path, std::span<const std::uint8_t> bytes, std::string* reason = nullptr) override;
  std::string writeNew(const std::function<std::string(int)>& candidate, std::span<const std::uint8_t> bytes,
                       std::string* reason = nullptr, int maxTries = 1000) override;
  bool rename(const std::string& from, const std::string& to, std::string* reason = nullptr) override;
  std::string renameToNew(const std::string& from, const std::function<std::string(int)>& candidate,
                          std::string* reason = nullptr, int maxTries = 1000) override;

 private:
  bool kept(const std::string& path) const;
  std::string kept_;
};

}  // namespace eng
