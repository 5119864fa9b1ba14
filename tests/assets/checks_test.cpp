// The rule checks themselves catch the faults they are there for.
#include <gtest/gtest.h>

#include <cmath>

#include "asset_source.hpp"
#include "tables.hpp"

namespace ag::test {
namespace {

// Colour and alpha run from 0 to 1. The flush completes cairo's drawing before the pixels are read
// directly.
Picture filled(int w, int h, double r, double g, double b, double a) {
  Picture p(w, h);
  cairo_t* cr = cairo_create(p.surface());
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(p.surface());
  return p;
}

// Clears a rectangle given in node coordinates (y up).
void clearRect(Picture& p, double x, double yUp, double w, double h) {
  cairo_t* cr = cairo_create(p.surface());
  // Painting a transparent colour with the default operator would change nothing; CLEAR sets the
  // pixels to zero.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // Cairo counts y downwards, so the top edge is the height less yUp and h: in a picture 100 high,
  // yUp 10 and h 40 start at row 50.
  cairo_rectangle(cr, x, p.height() - yUp - h, w, h);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(p.surface());
}

// The body is opaque except for one 40 by 40 hole centred on the first weld spot, so exactly one
// finding is expected.
TEST(RuleChecks, AMarkInAWindowIsReported) {
  const CarTable& t = car(6);
  MemorySource src;
  Picture body = filled(t.w, t.h, 1, 1, 1, 1);
  Pt weld = t.welds[0];
  clearRect(body, weld.x - 20, weld.y - 20, 40, 40);  // a window over the weld spot
  src.pics["Car_Main_6.png"] = body;
  auto f = checkMarks(src, 6);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("weld spot"), std::string::npos) << f[0];
}

TEST(RuleChecks, ARoadSeamAndARoadTooLowAreReported) {
  MemorySource src;
  src.pics["a.png"] = filled(kRoadTileW, kRoadTileH, 0.45, 0.45, 0.47, 1);  // asphalt everywhere
  src.pics["b.png"] = filled(kRoadTileW, kRoadTileH, 0.45, 0.45, 0.47, 1);
  // The plain pair must pass first; otherwise the findings below could come from something other
  // than the fault put in.
  EXPECT_TRUE(checkRoads(src, "a.png", "b.png", 1).empty());
  Picture seam = filled(kRoadTileW, kRoadTileH, 0.45, 0.45, 0.47, 1);
  clearRect(seam, 0, 0, 1, kRoadTileH);  // its first column differs from the other tile's last
  src.pics["b.png"] = seam;
  auto f = checkRoads(src, "a.png", "b.png", 1);
  EXPECT_FALSE(f.empty());
  // grass where car 7 touches the ground
  Picture grassy = filled(kRoadTileW, kRoadTileH, 0.45, 0.45, 0.47, 1);
  cairo_t* cr = cairo_create(grassy.surface());
  cairo_set_source_rgb(cr, 0.3, 0.8, 0.3);
  // The wheel's lowest point is the stop height plus the wheel centre less the radius. Subtracting
  // the tile height of that point from kRoadTileH turns it into a row counted from the top; the
  // green band covers 10 rows on each side.
  double row = kRoadTileH - tileYFromGame(car(7).stop1Y + car(7).frontWheel.y - kWheelRadius);
  cairo_rectangle(cr, 0, row - 10, kRoadTileW, 20);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(grassy.surface());
  src.pics["a.png"] = grassy;
  // Both tiles get the same picture, whose columns are all alike, so no seam can be reported ahead
  // of the car.
  src.pics["b.png"] = grassy;
  f = checkRoads(src, "a.png", "b.png", 1);
  ASSERT_FALSE(f.empty());
  EXPECT_NE(f[0].find("car 7"), std::string::npos) << f[0];
}

// The first case is a clean tone that must pass. The others show a wrong length, a peak that is
// too high and an abrupt start.
TEST(RuleChecks, SoundFaults) {
  struct Case {
    const char* name;
    double seconds, amplitude;
    bool clickAtStart;
    const char* expect;  // part of the message, or "" for none
  };
  const Case cases[] = {
      {"tap button.mp3", 0.15, 0.7, false, ""},
      {"tap button.mp3", 0.4, 0.7, false, "lasts"},
      {"Spray.mp3", 0.5, 0.99, false, "peak"},
      {"Spray.mp3", 0.5, 0.7, true, "click"},
  };
  for (const Case& c : cases) {
    Pcm p;
    size_t n = size_t(c.seconds * 44100);
    for (size_t i = 0; i < n; ++i) {
      // The half sine rises from 0 to 1 and back to 0 over the sound, so a clean case starts and
      // ends in silence.
      double env = c.clickAtStart ? 1.0 : std::sin(M_PI * double(i) / (n - 1));
      p.samples.push_back(float(c.amplitude * env * std::sin(2 * M_PI * 440 * i / 44100.0)));
    }
    // A sine begins at 0 even without the envelope, so the click has to be put in by hand.
    if (c.clickAtStart) p.samples[0] = float(c.amplitude);
    auto f = checkSound(c.name, p);
    std::string all;
    for (auto& x : f) all += x + "; ";
    if (*c.expect == 0) EXPECT_TRUE(f.empty()) << c.name << ": " << all;
    else EXPECT_NE(all.find(c.expect), std::string::npos) << c.name << " should report '" << c.expect << "': " << all;
  }
}

TEST(RuleChecks, AMusicLoopThatJumpsAtTheWrapIsReported) {
  Pcm p;
  p.channels = 2;
  // In 61 seconds a 220 Hz tone makes 13420 whole periods, so it would wrap smoothly; the altered
  // last frame alone makes the jump, from 0.7 to 0.
  size_t n = 61 * 44100;
  for (size_t i = 0; i < n; ++i) {
    float v = float(0.5 * std::sin(2 * M_PI * 220 * i / 44100.0));
    p.samples.push_back(v);
    p.samples.push_back(v);
  }
  p.samples[p.samples.size() - 1] = p.samples[p.samples.size() - 2] = 0.7f;  // a step at the end
  auto f = checkSound("bg_music.mp3", p);
  ASSERT_FALSE(f.empty());
  EXPECT_NE(f[0].find("wraps"), std::string::npos) << f[0];
}

}  // namespace
}  // namespace ag::test
