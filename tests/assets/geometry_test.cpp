// The geometry rules the game's code relies on, checked on the files written.
#include <gtest/gtest.h>

#include "asset_source.hpp"
#include "tables.hpp"
#include "gamedata/tool_tables.h"

namespace ag::test {
namespace {

// Puts each finding on its own line for the failure text; no findings give an empty string.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += "\n  " + x;
  return s;
}

// The written pictures, with one of them replaced.
struct OneReplaced : PictureSource {
  OneReplaced(std::string n, Picture p) : name(std::move(n)), pic(std::move(p)) {}
  std::string name;
  Picture pic;
  // Other names fall through to the shared disk source, so as long as the written files pass, a
  // finding comes from the replacement.
  Picture get(const std::string& n) override { return n == name ? pic : disk().get(n); }
};

// The parameter is the car's number, counted from 1. Range leaves out its end value, hence kCars +
// 1 where the suite is set up.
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

// Windows cut as holes would be cut away with the background by the paint shop's mask, and the
// seats and driver would vanish there.
TEST(CarGeometry, WindowsThatAreHolesAreCaught) {
  Picture glass = disk().get("Car_Main_2.png");
  ASSERT_TRUE(glass.valid());
  // The holes are cut in a separate picture, because the disk source keeps the original in its
  // cache for the other tests.
  Picture holes(glass.width(), glass.height());
  cairo_t* cr = cairo_create(holes.surface());
  cairo_set_source_surface(cr, glass.surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
  // without them it may work with stale contents.
  cairo_surface_flush(holes.surface());
  unsigned char* px = cairo_image_surface_get_data(holes.surface());
  int stride = cairo_image_surface_get_stride(holes.surface());
  for (int y = 0; y < holes.height(); ++y)
    for (int x = 0; x < holes.width(); ++x) {
      uint32_t* p = reinterpret_cast<uint32_t*>(px + y * stride) + x;
      // Alpha is the top byte of the pixel. The limit is 76.5, so an alpha of 76 or less becomes a
      // full hole and 77 stays. The colour is zeroed too, as premultiplied pixels need.
      if ((*p >> 24) < 0.3 * 255) *p = 0;
    }
  cairo_surface_mark_dirty(holes.surface());
  OneReplaced src{"Car_Main_2.png", holes};
  auto f = checkCarLayers(src, 2);
  EXPECT_NE(joined(f).find("windows show only"), std::string::npos) << joined(f);
  EXPECT_NE(joined(f).find("holes"), std::string::npos) << joined(f);
}

// A sticker cut only by the body's alpha keeps a faint copy of itself over the glass, which shows
// over the seats and the driver.
TEST(CarGeometry, AStickerOverTheGlassIsCaught) {
  Picture body = disk().get("Car_Main_3.png");
  ASSERT_TRUE(body.valid());
  OneReplaced src{"View_4_strickers_3_7.png", body};  // the body's own alpha: glass included
  auto f = checkCarLayers(src, 3);
  EXPECT_NE(joined(f).find("View_4_strickers_3_7.png: "), std::string::npos) << joined(f);
  EXPECT_NE(joined(f).find("on the windows' glass"), std::string::npos) << joined(f);
}

// The checks read the game's own car table: a number moved there no longer fits the pictures.
struct MovedNumber {
  // Serves both as the case's name in test output and as the text that a finding must contain.
  const char* what;
  // A plain function pointer, so the lambdas in the table below cannot capture anything.
  void (*move)(gamedata::CarData&);
  bool marks;  // caught by the mark check, else by the layer check
};

// Without this, GoogleTest would print the parameter as raw bytes.
void PrintTo(const MovedNumber& c, std::ostream* os) { *os << c.what; }

class TableAgainstPictures : public ::testing::TestWithParam<MovedNumber> {};

TEST_P(TableAgainstPictures, ANumberMovedOffCar1IsCaught) {
  // A copy of the row is changed, so the game's table stays intact for the other tests. The check
  // gets the changed row as an argument, while the pictures remain those on disk.
  gamedata::CarData row = gamedata::car(1);
  GetParam().move(row);
  auto f = GetParam().marks ? checkMarks(disk(), 1, carTableOf(row)) : checkCarLayers(disk(), 1, carTableOf(row));
  ASSERT_FALSE(f.empty());
  EXPECT_NE(joined(f).find(GetParam().what), std::string::npos) << joined(f);
}

// Each case breaks one number. The first dent goes 30 units past the right edge, a dirt mark moves
// by a whole body height, and a body width 8 larger no longer matches the picture.
INSTANTIATE_TEST_SUITE_P(
    Car1, TableAgainstPictures,
    ::testing::Values(
        MovedNumber{"dent", [](gamedata::CarData& c) { c.dents[0] = {c.body.width + 30, c.body.height / 2}; }, true},
        MovedNumber{"dirt mark", [](gamedata::CarData& c) { c.dirt[2].y += c.body.height; }, true},
        MovedNumber{"weld spot", [](gamedata::CarData& c) { c.welds[4] = {-20, 10}; }, true},
        MovedNumber{"fuel cap", [](gamedata::CarData& c) { c.fuelCap.y = c.body.height + 5; }, true},
        MovedNumber{"wheel arch", [](gamedata::CarData& c) { c.frontWheel.x -= 60; }, false},
        MovedNumber{"must be", [](gamedata::CarData& c) { c.body.width += 8; }, false}));

// The cases above prove something about the game only if the checks' default table comes from the
// same rows, so a few fields are compared for every car.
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
  EXPECT_EQ(measured.size(), std::size_t(gamedata::kStation2ToolCount + gamedata::kStation3ToolCount))
      << "every tool of stations 2 and 3 is measured";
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
    OneReplaced src{name, moved};
    auto f = checkToolEnds(src);
    // Exactly one finding: the moved tool is reported, and the others, still read from disk, are
    // not blamed along with it.
    ASSERT_EQ(f.size(), 1u) << joined(f);
    EXPECT_NE(f[0].find(name), std::string::npos) << f[0];
  }
}

// A child who cannot tell the colours apart pairs the wire ends by tag and pattern.
TEST(Geometry, TheWiresDifferInTagAndPatternBesidesColour) {
  auto f = checkWireLooks(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

// The pictures of wire 2 given to wire 3 as well (another colour would not help): caught.
TEST(Geometry, TwoWiresThatDifferOnlyByColourAreCaught) {
  // Answers requests for wire 3 with the pictures of wire 2, which makes the two alike in every
  // respect.
  struct SecondTwice : PictureSource {
    Picture get(const std::string& n) override {
      std::string name = n;
      // The rfind from position 0 is a prefix test. Searching for the number together with the
      // extension leaves the 3 in "View_3" alone: View_3_Zoom_Wire_Left_3.png becomes
      // View_3_Zoom_Wire_Left_2.png.
      if (auto at = name.find("_3.png"); name.rfind("View_3_Zoom_Wire_", 0) == 0 && at != std::string::npos)
        name.replace(at, 6, "_2.png");
      return disk().get(name);
    }
  } src;
  auto f = checkWireLooks(src);
  int tags = 0, patterns = 0;
  for (auto& m : f) {
    EXPECT_NE(m.find("Wire_Left_2.png and View_3_Zoom_Wire_Left_3.png"), std::string::npos) << m;
    // The comparison counts as 0 or 1. Each kind must turn up once, so neither likeness may hide
    // the other or be reported twice.
    tags += m.find("same shape") != std::string::npos;
    patterns += m.find("same pattern") != std::string::npos;
  }
  EXPECT_EQ(tags, 1) << joined(f);
  EXPECT_EQ(patterns, 1) << joined(f);
}

// Every end's tag shows whole: the shape is what pairs the ends for a child who cannot tell the
// colours apart, so none may hide under a box or leave the screen.
TEST(Geometry, EveryWireEndsTagShowsWhole) {
  auto f = checkWireEnds(disk());
  EXPECT_TRUE(f.empty()) << joined(f);
}

// An end drawn with a round tag at (tagX, the middle row) of a w x 44 picture and a cable from
// there to its right edge.
Picture endWithTagAt(int w, double tagX) {
  Picture p(w, 44);
  cairo_t* cr = cairo_create(p.surface());
  cairo_set_source_rgb(cr, 1, 0.3, 0.35);
  cairo_rectangle(cr, tagX, 12, w - tagX, 20);
  cairo_fill(cr);
  cairo_arc(cr, tagX, 22, 17, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(p.surface());
  return p;
}

struct HiddenTag {
  const char* name;
  Picture (*picture)();
  const char* message;
};
void PrintTo(const HiddenTag& c, std::ostream* os) { *os << c.name; }

class HiddenWireTags : public ::testing::TestWithParam<HiddenTag> {};

TEST_P(HiddenWireTags, AreCaught) {
  OneReplaced src{GetParam().name, GetParam().picture()};
  auto f = checkWireEnds(src);
  ASSERT_EQ(f.size(), 1u) << joined(f);
  EXPECT_EQ(f[0].rfind(GetParam().name, 0), 0u) << f[0];
  EXPECT_NE(f[0].find(GetParam().message), std::string::npos) << f[0];
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HiddenWireTags,
    ::testing::Values(
        // The red wire's right end as it was first drawn: its circle half under the right box.
        HiddenTag{"View_3_Zoom_Wire_Right_1.png", [] { return endWithTagAt(174, 54); }, "under a box's front"},
        // A left end so wide that its tag starts left of the screen.
        HiddenTag{"View_3_Zoom_Wire_Left_1.png", [] { return endWithTagAt(700, 10); }, "outside the design area"}));

struct RoadCase {
  const char* tile1;
  const char* tile2;
  int station;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.tile1 << " + " << c.tile2; }

class RoadGeometry : public ::testing::TestWithParam<RoadCase> {};

TEST_P(RoadGeometry, TilesJoinSeamlesslyAndCarryEveryCar) {
  auto c = GetParam();
  // Order matters here: the first tile and the second are passed as listed, with the station whose
  // stops the road must carry.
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
