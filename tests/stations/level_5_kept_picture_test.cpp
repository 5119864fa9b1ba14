// Station 5 keeps the finished car: it saves the car as it drives into the run's pictures folder,
// at twice its size from the 2x pictures, on a floor and sky of the game's own in a file without
// an alpha channel; it leaves the car exactly where it was, and a store that cannot take the
// picture (a full disk, a read-only one) gives one message and nothing else.

#include "app/finished_car_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/run_options.h"
#include "engine/media/image_codec.h"
#include "engine/media/picture_saves.h"
#include "engine/platform/file_service.h"
#include "platform/test_support.h"
#include "engine/render/sprite.h"
#include "stations/Level_5.h"
#include "support/game_harness.h"

namespace fs = std::filesystem;
using testing_support::ErrorLog;
using testing_support::GameHarness;
using testing_support::ScratchDir;

namespace {

struct CarPlace {
  eng::Vec2 position;
  float scaleX, scaleY, rotation;
  eng::Size body;
  bool operator==(const CarPlace&) const = default;
};

// Station 5 with car n; the body's place once built, and the files in the pictures folder.
CarPlace station5(int car, const std::string& picturesDir) {
  GameHarness h;
  game::runOptions().picturesDir = picturesDir;
  h.launch("Level_5", car);
  auto* screen = h.screen<Level_5>();
  EXPECT_NE(screen, nullptr);
  if (!screen) return {};
  const eng::Sprite* body = screen->carLayers.body;
  return {body->getPosition(), body->getScaleX(), body->getScaleY(), body->getRotation(), body->getContentSize()};
}

// What a viewer sees of a PNG file before it decodes a pixel: its size, its colour type (2 is RGB,
// 6 RGBA) and whether a tRNS chunk makes some colour transparent.
struct PngHeader {
  int width = 0, height = 0, colourType = -1;
  bool transparency = false;
};
PngHeader pngHeader(const std::string& path) {
  std::string bytes = testing_support::readText(path);
  PngHeader h;
  auto be32 = [&](std::size_t at) {
    return static_cast<int>((static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                            (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]));
  };
  if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return h;
  h.width = be32(16);
  h.height = be32(20);
  h.colourType = static_cast<unsigned char>(bytes[25]);
  for (std::size_t at = 8; at + 8 <= bytes.size(); at += 12 + static_cast<std::size_t>(be32(at)))
    if (bytes.compare(at + 4, 4, "tRNS") == 0) h.transparency = true;
  return h;
}

std::vector<fs::path> filesIn(const std::string& folder) {
  std::vector<fs::path> out;
  if (fs::is_directory(folder))
    for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
  return out;
}

int sideMargin(int carHeight) { return static_cast<int>(std::lround(carHeight * game::kBackdropSide)); }
int floorBelow(int carHeight) { return static_cast<int>(std::lround(carHeight * game::kBackdropBelow)); }

TEST(FinishedCarPicture, StationFiveKeepsTheCarAndLeavesItWhereItWas) {
  ScratchDir dir;
  const std::string folder = dir / "Garage Pals/";
  CarPlace without = station5(6, "");
  CarPlace with = station5(6, folder);
  EXPECT_EQ(with, without) << "drawing the picture moves nothing in the game";

  std::vector<fs::path> kept = filesIn(folder);
  ASSERT_EQ(kept.size(), 1u);
  // Every viewer shows it the same: no alpha channel, no transparent colour.
  PngHeader header = pngHeader(kept[0].string());
  EXPECT_EQ(header.colourType, 2) << "an RGB picture";
  EXPECT_FALSE(header.transparency);
  auto picture = eng::loadPng(kept[0].string());
  ASSERT_TRUE(picture);
  // The car at twice its size (the body, and the wheels that reach below it) in the backdrop's margins.
  const int carHeight = static_cast<int>(std::lround(picture->height / (1 + game::kBackdropSide + game::kBackdropBelow)));
  EXPECT_GE(carHeight, 2 * static_cast<int>(with.body.height) + 8) << "the wheels reach below the body";
  EXPECT_GE(picture->width, 2 * static_cast<int>(with.body.width) + 2 * sideMargin(carHeight));
  // A sky above, lighter than it is blue-free, and a light floor below; nothing dark round the car.
  eng::Image::Pixel sky = picture->at(2, 2), floor = picture->at(2, picture->height - 3);
  EXPECT_GT(sky.b, sky.r) << "the sky is blue";
  EXPECT_GT(sky.r + sky.g + sky.b, 3 * 170) << "and light";
  EXPECT_GE(floor.r, floor.b) << "the floor is a warm grey";
  EXPECT_GT(floor.r + floor.g + floor.b, 3 * 170) << "and light";
  // Just above where the wheels stand, between them, the floor is in the car's shadow.
  const int row = picture->height - floorBelow(carHeight) - 3;
  EXPECT_LT(picture->at(picture->width / 2, row).r + 20, picture->at(2, row).r) << "a shadow under the car";
}

// A plain sprite of a car picture, kept: its pixels in the picture are those of its 2x file (a 1x
// picture stretched to twice its size would blur every edge).
TEST(FinishedCarPicture, IsDrawnFromTheDoubleDensityPictures) {
  ScratchDir dir;
  GameHarness h;
  const std::string name = "Car_Main_Cutting_3.png";
  auto twice = eng::loadPng(std::string(GP_TEST_ASSET_DIR) + "/2x/" + name);
  ASSERT_TRUE(twice);
  for (bool runAhead : {false, true}) {
    SCOPED_TRACE(runAhead ? "saves run ahead" : "at once");
    const std::string folder = dir / (runAhead ? "ahead/" : "now/");
    game::runOptions().picturesDir = folder;
    h.engine().pictureSaves().setRunAhead(runAhead);
    auto sprite = eng::Sprite::create(name);
    const auto own = sprite->getTexture();
    ASSERT_EQ(own->density, 1) << "a headless run shows the 1x pictures";
    game::keepFinishedCar(sprite.get(), 3);
    h.engine().pictureSaves().finish();
    EXPECT_EQ(sprite->getTexture(), own) << "the sprite has its own picture back";
    std::vector<fs::path> kept = filesIn(folder);
    ASSERT_EQ(kept.size(), 1u);
    auto picture = eng::loadPng(kept[0].string());
    ASSERT_TRUE(picture);
    const int m = sideMargin(twice->height);
    ASSERT_EQ(picture->width, twice->width + 2 * m);
    ASSERT_EQ(picture->height, twice->height + m + floorBelow(twice->height));
    int opaque = 0, same = 0;
    for (int y = 0; y < twice->height; ++y)
      for (int x = 0; x < twice->width; ++x) {
        eng::Image::Pixel p = twice->at(x, y);
        if (p.a != 255) continue;
        ++opaque;
        eng::Image::Pixel q = picture->at(x + m, y + m);
        same += std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 && std::abs(p.b - q.b) <= 2;
      }
    ASSERT_GT(opaque, twice->width * twice->height / 10);
    EXPECT_GT(same, opaque * 99 / 100) << same << " of " << opaque;
  }
  h.engine().pictureSaves().setRunAhead(false);
  game::runOptions().picturesDir.clear();
}

// Where the saves run ahead, the car may be gone before its pictures are read: nothing is kept
// and nothing goes wrong.
TEST(FinishedCarPicture, ACarGoneBeforeItsPicturesAreReadKeepsNothing) {
  ScratchDir dir;
  GameHarness h;
  game::runOptions().picturesDir = dir / "cars/";
  h.engine().pictureSaves().setRunAhead(true);
  {
    ErrorLog errors;
    auto sprite = eng::Sprite::create("Car_Main_3.png");
    game::keepFinishedCar(sprite.get(), 3);
    sprite.reset();
    h.engine().pictureSaves().finish();
    EXPECT_EQ(errors.count(), 0u) << errors.joined();
  }
  EXPECT_TRUE(filesIn(dir / "cars/").empty());
  h.engine().pictureSaves().setRunAhead(false);
  game::runOptions().picturesDir.clear();
}

TEST(FinishedCarPicture, TheBackdropIsOpaqueAndTheCarIsLaidOverIt) {
  // A 40 x 20 car: clear, half-covered (premultiplied grey) and whole red.
  eng::Image car(40, 20);
  for (int x = 10; x < 30; ++x) {
    uint8_t* p = car.row(19) + x * 4;  // the wheels' row
    p[0] = 255, p[3] = 255;
    uint8_t* q = car.row(5) + x * 4;
    q[0] = q[1] = q[2] = 64, q[3] = 128;
  }
  eng::Image out = game::onBackdrop(car);
  const int m = sideMargin(20), below = floorBelow(20);
  ASSERT_EQ(out.width, 40 + 2 * m);
  ASSERT_EQ(out.height, 20 + m + below);
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) ASSERT_EQ(out.rgba[i], 255);
  EXPECT_EQ(out.at(15 + m, 19 + m), (eng::Image::Pixel{255, 0, 0, 255})) << "the car's opaque pixels stay";
  eng::Image::Pixel half = out.at(15 + m, 5 + m), sky = out.at(2, 5 + m);
  EXPECT_NEAR(half.r, 64 + sky.r * 127 / 255, 2) << "half of the sky shows through";
  EXPECT_NEAR(half.b, 64 + sky.b * 127 / 255, 2);
}

TEST(FinishedCarPicture, NamesAreDatedAndCounted) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 24;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  EXPECT_EQ(game::finishedCarFileName(3, when, 0), "2026-12-24 09.05 car 3.png");
  EXPECT_EQ(game::finishedCarFileName(10, when, 1), "2026-12-24 09.05 car 10 (2).png");
}

// The system's store, except that new files do not fit, or that nothing can be written at all
// (a read-only disk, which root's permissions cannot stand in for).
class FullDisk : public eng::SystemFileService {
 public:
  std::string writeNew(const std::function<std::string(int)>&, std::span<const std::uint8_t>, std::string* reason,
                       int) override {
    if (reason) *reason = "No space left on device";
    return {};
  }
};
class ReadOnlyDisk : public eng::SystemFileService {
 public:
  explicit ReadOnlyDisk(std::string under) : under_(std::move(under)) {}
  bool prepareFolder(const std::string& dir, std::string* reason) override {
    if (dir.rfind(under_, 0) != 0) return SystemFileService::prepareFolder(dir, reason);
    if (reason) *reason = "cannot write in it: Read-only file system";
    return false;
  }

 private:
  std::string under_;
};

TEST(FinishedCarPicture, AStoreThatCannotTakeItGivesOneMessageAndTheStationPlaysOn) {
  ScratchDir dir;
  struct Case {
    std::shared_ptr<eng::FileService> store;
    const char* says;
  } cases[] = {{std::make_shared<FullDisk>(), "No space left on device"},
               {std::make_shared<ReadOnlyDisk>(dir / "cars"), "Read-only file system"}};
  for (const auto& c : cases) {
    auto old = eng::setFileService(c.store);
    {
      ErrorLog errors;
      GameHarness h;
      game::runOptions().picturesDir = dir / "cars/";
      h.launch("Level_5", 2);
      h.wait(9);  // the station's whole stay and the way back
      int about = 0;
      for (const auto& m : errors.messages) about += m.find(c.says) != std::string::npos;
      EXPECT_EQ(about, 1) << errors.joined();
      EXPECT_NE(errors.joined().find(dir / "cars/"), std::string::npos) << errors.joined();
      EXPECT_NE(h.screenName(), "Level_5") << "station 5 went on to the next screen";
    }
    eng::setFileService(old);
    game::runOptions().picturesDir.clear();
  }
}

}  // namespace
