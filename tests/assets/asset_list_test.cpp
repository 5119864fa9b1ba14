// The asset list: one name a line, comments, and per-car lines that stand for one name per car,
// so that a new car needs no new lines in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "asset_source.hpp"

namespace ag::test {
namespace {

std::filesystem::path writeList(const std::string& text) {
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("asset_list_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  auto path = dir / "list.txt";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(AssetList, PerCarLinesAreGivenCarByCarAndCommentsAndBlankLinesSkipped) {
  auto path = writeList("# the list\nfirst.png\r\n\nBody_{car}.png\nSticker_{car}_{car}.png\nmiddle.png\nBack_{car}.png\n");
  std::vector<std::string> want{"first.png"};
  for (int n = 1; n <= kCars; ++n) {
    want.push_back("Body_" + std::to_string(n) + ".png");
    want.push_back("Sticker_" + std::to_string(n) + "_" + std::to_string(n) + ".png");
  }
  want.push_back("middle.png");
  for (int n = 1; n <= kCars; ++n) want.push_back("Back_" + std::to_string(n) + ".png");
  std::string error;
  EXPECT_EQ(want, readAssetList(path.string(), &error));
  EXPECT_EQ("", error);
  std::filesystem::remove_all(path.parent_path());
}

TEST(AssetList, AListThatCannotBeReadIsNamed) {
  std::string error;
  EXPECT_TRUE(readAssetList("/nonexistent/asset-files.txt", &error).empty());
  EXPECT_EQ("cannot read the asset list /nonexistent/asset-files.txt", error);
}

// Every car, and only the cars the game has, has its three layers and its eleven stickers
// (0, no sticker, to 10) in the list, and no name comes twice.
TEST(AssetList, TheGameListNamesEachCarsFilesOnce) {
  const std::vector<std::string> names = assetList();
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size()) << "a name is listed twice";
  for (int n = 1; n <= kCars + 1; ++n) {
    const std::string car = std::to_string(n);
    std::vector<std::string> files{"Car_Main_" + car + ".png", "Car_Main_Back_" + car + ".png",
                                   "Car_Main_Cutting_" + car + ".png"};
    for (int k = 0; k <= 10; ++k) files.push_back("View_4_strickers_" + car + "_" + std::to_string(k) + ".png");
    for (const std::string& f : files) EXPECT_EQ(n <= kCars ? 1u : 0u, unique.count(f)) << f;
  }
  for (const std::string& n : names) EXPECT_EQ(std::string::npos, n.find('{')) << n;
}

}  // namespace
}  // namespace ag::test
