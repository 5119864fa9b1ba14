// Easy touch at the paint shop: with it a tap paints one dab where it lands; without it a tap paints
// nothing, as painting follows the finger's movement only. Strokes paint the same either way.

#include <gtest/gtest.h>

#include "level_4_test_support.h"
#include "stations/Level_4_tables.h"

namespace level4_test {
namespace {

Vec2 bodyCentre(int car) { return level4::kBodyPosition[static_cast<std::size_t>(car)]; }

TEST(EasyTouchPaint, ATapPaintsOneDabOnlyWithEasyTouch) {
  SKIP_WITHOUT_PIXEL_ASSETS(2);
  for (bool easy : {false, true}) {
    SCOPED_TRACE(easy ? "easy touch" : "without easy touch");
    Visit v(2, {1136, 640}, easy);
    v.pickColour(4);
    const Vec2 p = bodyCentre(2) + Vec2(-40, -10);
    v.h.tap(p);
    const int painted = v.paintedPixels();
    if (!easy) {
      EXPECT_EQ(0, painted);
      continue;
    }
    // One dab of the brush (32 across), in the chosen colour, under the finger.
    EXPECT_GT(painted, 300);
    EXPECT_LT(painted, 33 * 33);
    auto px = v.canvasPixel(v.s->canvasPoint(v.worldOf(p)) + Vec2(0.5f, 0.5f));
    ASSERT_TRUE(px);
    EXPECT_TRUE(near(*px, {0, 63, 196, 255})) << int(px->r) << "," << int(px->g) << "," << int(px->b);
    // A second tap elsewhere is a second dab.
    v.h.tap(p + Vec2(80, 0));
    EXPECT_GT(v.paintedPixels(), painted + 300);
  }
}

// The taps that open a popup, choose in it or land while it is open paint nothing; nor does a
// tap before the colour panel was ever tapped.
TEST(EasyTouchPaint, TapsOnPanelsAndPopupsPaintNothing) {
  SKIP_WITHOUT_PIXEL_ASSETS(3);
  Visit v(3, {1136, 640}, true);
  v.h.tap(bodyCentre(3));
  EXPECT_EQ(0, v.paintedPixels()) << "no colour panel tapped yet";
  v.openPopup(Kind::colour);
  v.h.tap(bodyCentre(3) + Vec2(0, -120));  // on the popup's backdrop, over the car
  v.tapChoice(2);
  v.settle();
  v.tapPanel(Kind::colour);
  v.h.wait(1.25);
  v.tapClose();
  v.settle();
  EXPECT_EQ(0, v.paintedPixels());
  EXPECT_EQ(1, v.s->Paint_Mode);
}

// A stroke paints exactly what it paints without easy touch: no extra dab where it began or ended.
TEST(EasyTouchPaint, AStrokePaintsAsWithoutIt) {
  SKIP_WITHOUT_PIXEL_ASSETS(6);
  std::vector<int> painted;
  for (bool easy : {false, true}) {
    Visit v(6, {1136, 640}, easy);
    v.pickColour(7);
    v.line(bodyCentre(6) + Vec2(-150, 0), bodyCentre(6) + Vec2(150, 20));
    painted.push_back(v.paintedPixels());
  }
  EXPECT_GT(painted[0], 1000);
  EXPECT_EQ(painted[0], painted[1]);
}

}  // namespace
}  // namespace level4_test
