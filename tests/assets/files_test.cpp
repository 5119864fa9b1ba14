// Every file the game names is generated and readable; generation is repeatable byte for byte.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "asset_source.hpp"

namespace ag::test {
namespace {

// The asset list names this many files and 14 for each car (three layers and eleven stickers): a
// file added to the list, or taken out, is counted here too.
constexpr int kListedBesidesCars = 180;
constexpr int kListedSounds = 14, kListedParticleFiles = 4;

bool endsWith(const std::string& s, const char* suffix) {
  std::string x = suffix;
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

TEST(AssetFiles, EveryListedFileIsThereAndDecodes) {
  std::vector<std::string> names = assetList();
  ASSERT_EQ(names.size(), std::size_t(kListedBesidesCars + 14 * kCars))
      << "the asset list should name " << kListedBesidesCars << " files and 14 for each car";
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
  for (const char* n : {"_review/contact_sheet.png", "_review/cars_sheet.png"}) {
    Picture p = Picture::load(assetPath(n), nullptr);
    ASSERT_TRUE(p.valid()) << n;
    EXPECT_GT(p.width(), 1000) << n;
  }
}

// The 2x set: every picture again with twice the pixels each way, drawn from the same design, so
// that halved it is the 1x picture (up to the edges' smoothing).
TEST(AssetFiles, Every2xPictureIsTheSamePictureAtTwiceThePixels) {
  int pictures = 0;
  std::vector<std::string> names;  // the listed pictures and the particle textures
  for (const auto& e : std::filesystem::directory_iterator(GP_TEST_ASSET_DIR)) {
    std::string n = e.path().filename().string();
    // Names starting with "_" are the generator's own (review sheets of an older build), not game pictures.
    if (e.is_regular_file() && endsWith(n, ".png") && n[0] != '_') names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    std::string err;
    Picture one = Picture::load(assetPath(n), &err), two = Picture::load(assetPath(std::string("2x/") + n), &err);
    ASSERT_TRUE(one.valid() && two.valid()) << err;
    ++pictures;
    ASSERT_EQ(two.width(), 2 * one.width());
    ASSERT_EQ(two.height(), 2 * one.height());
    double diff = 0;
    for (int y = 0; y < one.height(); ++y)
      for (int x = 0; x < one.width(); ++x) {
        Rgba a = one.px(x, y), q[4] = {two.px(2 * x, 2 * y), two.px(2 * x + 1, 2 * y), two.px(2 * x, 2 * y + 1),
                                      two.px(2 * x + 1, 2 * y + 1)};
        double r = 0, g = 0, b = 0, al = 0;  // premultiplied box average
        for (const Rgba& c : q) {
          r += c.r * c.a / 4;
          g += c.g * c.a / 4;
          b += c.b * c.a / 4;
          al += c.a / 4;
        }
        diff += std::abs(r - a.r * a.a) + std::abs(g - a.g * a.a) + std::abs(b - a.b * a.a) + std::abs(al - a.a);
      }
    EXPECT_LT(diff / (4.0 * one.width() * one.height()), 0.02) << "the 2x picture does not halve to the 1x one";
  }
  // The listed pictures, and a texture for each listed particle file.
  EXPECT_EQ(pictures, kListedBesidesCars + 14 * kCars - kListedSounds);
}

// The application icons: the desktop's hicolor sizes and SVG, the web app's icons.
TEST(AssetFiles, IconsComeInEverySizeTheDesktopAndTheWebAsk) {
  struct IconCase {
    const char* path;
    int size;
    bool fullBleed;  // a maskable icon fills its square; the others are a rounded tile
  };
  for (const IconCase& c : {IconCase{"icons/hicolor/16x16/apps/garagepals.png", 16, false},
                            IconCase{"icons/hicolor/24x24/apps/garagepals.png", 24, false},
                            IconCase{"icons/hicolor/32x32/apps/garagepals.png", 32, false},
                            IconCase{"icons/hicolor/48x48/apps/garagepals.png", 48, false},
                            IconCase{"icons/hicolor/64x64/apps/garagepals.png", 64, false},
                            IconCase{"icons/hicolor/128x128/apps/garagepals.png", 128, false},
                            IconCase{"icons/hicolor/256x256/apps/garagepals.png", 256, false},
                            IconCase{"icons/hicolor/512x512/apps/garagepals.png", 512, false},
                            IconCase{"icons/web/icon-192.png", 192, false},
                            IconCase{"icons/web/icon-512.png", 512, false},
                            IconCase{"icons/web/icon-maskable-512.png", 512, true}}) {
    SCOPED_TRACE(c.path);
    std::string err;
    Picture p = Picture::load(assetPath(c.path), &err);
    ASSERT_TRUE(p.valid()) << err;
    EXPECT_EQ(p.width(), c.size);
    EXPECT_EQ(p.height(), c.size);
    EXPECT_GT(p.alpha(c.size / 2, c.size / 2), 0.99);
    EXPECT_EQ(p.alpha(0, 0) > 0.99, c.fullBleed);
  }
  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_file(assetPath("icons/hicolor/scalable/apps/garagepals.svg").c_str()));
  EXPECT_STREQ(svg.document_element().name(), "svg");
  EXPECT_STREQ(svg.document_element().attribute("viewBox").value(), "0 0 512 512");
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
    EXPECT_TRUE(slurp(dir / n) == slurp(fs::path(GP_TEST_ASSET_DIR) / n)) << n << " differs between two runs";
    ++compared;
    if (endsWith(n, ".png")) {
      EXPECT_TRUE(slurp(dir / "2x" / n) == slurp(fs::path(GP_TEST_ASSET_DIR) / "2x" / n)) << "2x/" << n << " differs";
      ++compared;
    }
  }
  for (const char* icon : {"icons/hicolor/48x48/apps/garagepals.png", "icons/hicolor/scalable/apps/garagepals.svg",
                           "icons/web/icon-maskable-512.png"})
    EXPECT_TRUE(slurp(dir / icon) == slurp(fs::path(GP_TEST_ASSET_DIR) / icon)) << icon << " differs between two runs";
  // Every listed file and the 2x copy of each listed picture.
  const int listed = kListedBesidesCars + 14 * kCars;
  EXPECT_EQ(compared, listed + listed - kListedSounds - kListedParticleFiles);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ag::test
