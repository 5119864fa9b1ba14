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

// The checks read the game's own car table: a number moved there no longer fits the pictures.
struct MovedNumber {
  const char* what;
  void (*move)(gamedata::CarData&);
  bool marks;  // caught by the mark check, else by the layer check
};

void PrintTo(const MovedNumber& c, std::ostream* os) { *os << c.what; }

class TableAgainstPictures : public ::testing::TestWithParam<MovedNumber> {};

TEST_P(TableAgainstPictures, ANumberMovedOffCar1IsCaught) {
  gamedata::CarData row = gamedata::car(1);
  GetParam().move(row);
  auto f = GetParam().marks ? checkMarks(disk(), 1, carTableOf(row)) : checkCarLayers(disk(), 1, carTableOf(row));
  ASSERT_FALSE(f.empty());
  EXPECT_NE(joined(f).find(GetParam().what), std::string::npos) << joined(f);
}

INSTANTIATE_TEST_SUITE_P(
    Car1, TableAgainstPictures,
    ::testing::Values(
        MovedNumber{"dent", [](gamedata::CarData& c) { c.dents[0] = {c.body.width + 30, c.body.height / 2}; }, true},
        MovedNumber{"dirt mark", [](gamedata::CarData& c) { c.dirt[2].y += c.body.height; }, true},
        MovedNumber{"weld spot", [](gamedata::CarData& c) { c.welds[4] = {-20, 10}; }, true},
        MovedNumber{"fuel cap", [](gamedata::CarData& c) { c.fuelCap.y = c.body.height + 5; }, true},
        MovedNumber{"wheel arch", [](gamedata::CarData& c) { c.frontWheel.x -= 60; }, false},
        MovedNumber{"must be", [](gamedata::CarData& c) { c.body.width += 8; }, false}));

TEST(TableAgainstPictures, TheChecksUseTheGamesRows) {
  for (int n = 1; n <= kCars; ++n) {
    const CarTable& used = car(n);
    const gamedata::CarData& game = gamedata::car(n);
    EXPECT_EQ(used.w, game.body.width);
    EXPECT_EQ(used.dents[0].x, game.dents[0].x);
    EXPECT_EQ(used.fuelCap.y, game.fuelCap.y);
  }
}

TEST(Geometry, WheelRimFlatTyreAndValve) {
  auto f = checkWheels(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

TEST(Geometry, Station3PartAndHiddenPicture) {
  auto f = checkStation3(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

TEST(Geometry, EveryToolWorksWhereItsWorkingEndIsDrawn) {
  std::vector<std::string> f;
  auto measured = measureToolEnds(disk(), f);
  EXPECT_TRUE(f.empty()) << joined(f);
  EXPECT_EQ(measured.size(), 9u) << "five tools of station 2, four of station 3";
}

// A tool whose picture moved away from its working point is caught.
TEST(Geometry, AToolDrawnAwayFromItsWorkingPointIsCaught) {
  for (const char* name : {"View_2_Move_obj_5.png", "View_2_Move_obj_1.png", "View_3_Move_Obj_3.png"}) {
    SCOPED_TRACE(name);
    Picture real = disk().get(name);
    ASSERT_TRUE(real.valid());
    Picture moved(real.width(), real.height());
    cairo_t* cr = cairo_create(moved.surface());
    cairo_set_source_surface(cr, real.surface(), -25, 20);  // 25 left, 20 up
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(moved.surface());
    struct Shifted : PictureSource {
      std::string name;
      Picture pic;
      Picture get(const std::string& n) override { return n == name ? pic : disk().get(n); }
    } src;
    src.name = name;
    src.pic = moved;
    auto f = checkToolEnds(src);
    ASSERT_EQ(f.size(), 1u) << joined(f);
    EXPECT_NE(f[0].find(name), std::string::npos) << f[0];
  }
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
