// The geometry rules the game's code relies on, checked on the files written.
#include <gtest/gtest.h>

#include "asset_source.hpp"
#include "tables.hpp"

namespace ag::test {
namespace {

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += "\n  " + x;
  return s;
}

class CarGeometry : public ::testing::TestWithParam<int> {};

TEST_P(CarGeometry, LayersShareTheBodySizeAndTheBodyCanBeTinted) {
  auto f = checkCarLayers(disk(), GetParam());
  EXPECT_TRUE(f.empty()) << joined(f);
}

TEST_P(CarGeometry, EveryMarkLiesOnTheBody) {
  auto f = checkMarks(disk(), GetParam());
  EXPECT_TRUE(f.empty()) << joined(f);
}

INSTANTIATE_TEST_SUITE_P(Cars, CarGeometry, ::testing::Range(1, kCars + 1));

TEST(Geometry, WheelRimFlatTyreAndValve) {
  auto f = checkWheels(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

TEST(Geometry, Station3PartAndHiddenPicture) {
  auto f = checkStation3(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

struct RoadCase {
  const char* tile1;
  const char* tile2;
  int station;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.tile1 << " + " << c.tile2; }

class RoadGeometry : public ::testing::TestWithParam<RoadCase> {};

TEST_P(RoadGeometry, TilesJoinSeamlesslyAndCarryEveryCar) {
  auto c = GetParam();
  auto f = checkRoads(disk(), c.tile1, c.tile2, c.station);
  EXPECT_TRUE(f.empty()) << joined(f);
}

INSTANTIATE_TEST_SUITE_P(Stations, RoadGeometry,
                         ::testing::Values(RoadCase{"Level_1_Bg_1.png", "Level_1_Bg_2.png", 1},
                                           RoadCase{"View_5_bg_1.png", "View_5_bg_2.png", 5}));

TEST(Geometry, FullScreenPicturesCoverEveryFrame) {
  auto f = checkScreens(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

TEST(Geometry, SwatchBrushHandMenuCarAndCharacter) {
  auto f = checkOthers(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

}  // namespace
}  // namespace ag::test
