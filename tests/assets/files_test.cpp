// Every file the game names is generated and readable; generation is repeatable byte for byte.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "asset_source.hpp"

namespace ag::test {
namespace {

bool endsWith(const std::string& s, const char* suffix) {
  std::string x = suffix;
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

TEST(AssetFiles, EveryListedFileIsThereAndDecodes) {
  std::vector<std::string> names = assetList();
  ASSERT_EQ(names.size(), 318u) << "the asset list should name 318 files";
  for (const std::string& n : names) {
    std::string path = assetPath(n), err;
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing " << n;
    if (endsWith(n, ".png")) {
      Picture p = Picture::load(path, &err);
      EXPECT_TRUE(p.valid()) << err;
    } else if (endsWith(n, ".mp3")) {
      Pcm pcm = decodeMp3(path, &err);
      EXPECT_FALSE(pcm.samples.empty()) << n << ": " << err;
    } else if (endsWith(n, ".plist")) {
      pugi::xml_document doc;
      EXPECT_TRUE(doc.load_file(path.c_str())) << n << " is not well-formed XML";
    } else {
      ADD_FAILURE() << "unexpected kind of file " << n;
    }
  }
}

TEST(AssetFiles, ReviewSheetsAreWritten) {
  for (const char* n : {"_contact_sheet.png", "_cars_sheet.png"}) {
    Picture p = Picture::load(assetPath(n), nullptr);
    ASSERT_TRUE(p.valid()) << n;
    EXPECT_GT(p.width(), 1000) << n;
  }
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A second run into a fresh directory gives the same bytes for every file.
TEST(AssetFiles, GenerationIsRepeatable) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("assetgen-repeat-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string cmd = std::string("\"") + GP_ASSETGEN + "\" \"" + dir.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int compared = 0;
  for (const std::string& n : assetList()) {
    EXPECT_EQ(slurp(dir / n), slurp(fs::path(GP_TEST_ASSET_DIR) / n)) << n << " differs between two runs";
    ++compared;
  }
  EXPECT_EQ(compared, 318);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ag::test
