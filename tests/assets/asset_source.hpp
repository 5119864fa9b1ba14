// Reads generated files from the asset directory for the checks.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "checks.hpp"

namespace ag::test {

inline std::string assetPath(const std::string& name) { return std::string(GP_TEST_ASSET_DIR) + "/" + name; }

// The asset list, one file name a line.
std::vector<std::string> assetList();

// Pictures decoded from the asset directory (cached).
class DiskSource : public PictureSource {
 public:
  Picture get(const std::string& name) override;
 private:
  std::map<std::string, Picture> cache_;
};
DiskSource& disk();

// An MP3 decoded with mpg123 (gapless); empty samples and a message on failure.
Pcm decodeMp3(const std::string& path, std::string* error);

// Pictures made in the test itself.
class MemorySource : public PictureSource {
 public:
  std::map<std::string, Picture> pics;
  Picture get(const std::string& name) override {
    auto it = pics.find(name);
    return it == pics.end() ? Picture{} : it->second;
  }
};

}  // namespace ag::test
