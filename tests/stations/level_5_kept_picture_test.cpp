// Station 5 keeps the finished car: it saves the car as it drives into the run's pictures folder,
// leaves the car exactly where it was, and a store that cannot take the picture (a full disk)
// gives one message and nothing else.

#include "app/finished_car_picture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/run_options.h"
#include "engine/media/image_codec.h"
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

TEST(FinishedCarPicture, StationFiveKeepsTheCarAndLeavesItWhereItWas) {
  ScratchDir dir;
  const std::string folder = dir / "Garage Pals/";
  CarPlace without = station5(6, "");
  CarPlace with = station5(6, folder);
  EXPECT_EQ(with, without) << "drawing the picture moves nothing in the game";

  std::vector<fs::path> kept;
  for (auto& e : fs::directory_iterator(folder)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  auto picture = eng::loadPng(kept[0].string());
  ASSERT_TRUE(picture);
  // The whole body, and the wheels that reach below it; the corners are background.
  EXPECT_GE(picture->width, static_cast<int>(with.body.width));
  EXPECT_GT(picture->height, static_cast<int>(with.body.height)) << "the wheels reach below the body";
  for (auto [x, y] : {std::pair{0, 0}, {picture->width - 1, picture->height - 1}, {0, picture->height - 1}})
    EXPECT_EQ(picture->at(x, y).a, 0) << x << ", " << y;
  int lowest = -1;  // the lowest row with something drawn in it
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x)
      if (picture->at(x, y).a > 0) lowest = y;
  EXPECT_GE(lowest, picture->height - 8) << "the wheels reach the bottom edge, less their pictures' margin";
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

// The system's store, except that new files do not fit.
class FullDisk : public eng::SystemFileService {
 public:
  std::string writeNew(const std::function<std::string(int)>&, std::span<const std::uint8_t>, std::string* reason,
                       int) override {
    if (reason) *reason = "No space left on device";
    return {};
  }
};

TEST(FinishedCarPicture, AFullDiskGivesOneMessageAndTheStationPlaysOn) {
  ScratchDir dir;
  auto old = eng::setFileService(std::make_shared<FullDisk>());
  {
    ErrorLog errors;
    GameHarness h;
    game::runOptions().picturesDir = dir / "cars/";
    h.launch("Level_5", 2);
    h.wait(9);  // the station's whole stay and the way back
    int about = 0;
    for (const auto& m : errors.messages) about += m.find("No space left on device") != std::string::npos;
    EXPECT_EQ(about, 1) << errors.joined();
    EXPECT_NE(errors.joined().find(dir / "cars/"), std::string::npos) << errors.joined();
    EXPECT_NE(h.screenName(), "Level_5") << "station 5 went on to the next screen";
  }
  eng::setFileService(old);
}

}  // namespace
