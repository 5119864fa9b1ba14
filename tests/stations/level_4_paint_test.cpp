// Station 4: the car's layout, finger painting and the mask that keeps the paint on the body.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "level_4_test_support.h"

using namespace level4_test;

namespace {

constexpr eng::Color3B kBlue{0, 0, 255};

// A design point on car n's body, well inside it: the body's centre.
Vec2 bodyCentre(int car) { return level4::kBodyPosition[static_cast<std::size_t>(car)]; }

TEST(Station4Layout, Car9StandsWhereItsTablesSayWithItsLayersInOrder) {
  Visit v(9);
  Level_4& s = *v.s;
  EXPECT_EQ(s.carLayers.body->getPosition(), (Vec2{577, 273}));
  EXPECT_EQ(s.carLayers.body->getColor(), (eng::Color3B{7, 7, 7}));
  EXPECT_EQ(s.carLayers.body->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(s.carLayers.frontWheel->getPosition(), (Vec2{765, 145}));
  EXPECT_EQ(s.carLayers.backWheel->getPosition(), (Vec2{393, 152}));
  for (eng::Node* layer : {static_cast<eng::Node*>(s.carLayers.back), static_cast<eng::Node*>(s.carLayers.cut),
                           static_cast<eng::Node*>(s.carLayers.sticker)})
    EXPECT_EQ(layer->getPosition(), (Vec2{577, 273}));
  expectPicture(s.carLayers.sticker, "View_4_strickers_9_0.png");
  // Rims are untinted until a rim colour is picked, and turn with their wheels.
  EXPECT_EQ(s.carLayers.frontRim->getParent(), s.carLayers.frontWheel);
  EXPECT_EQ(s.carLayers.backRim->getParent(), s.carLayers.backWheel);
  EXPECT_EQ(s.carLayers.frontRim->getColor(), eng::Color3B::white());
  EXPECT_EQ(s.carLayers.backRim->getColor(), eng::Color3B::white());

  // Drawing order on the game layer: back, body, mask, sticker, cut-out, front wheel, back wheel.
  std::vector<eng::Node*> order;
  for (auto& child : s.gameLayer->sortedChildren()) order.push_back(child.get());
  auto pos = [&](const eng::Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  std::vector<const eng::Node*> expected = {s.carLayers.back, s.carLayers.body, s.maskNode, s.carLayers.sticker,
                                            s.carLayers.cut, s.carLayers.frontWheel, s.carLayers.backWheel};
  for (std::size_t i = 1; i < expected.size(); ++i) EXPECT_LT(pos(expected[i - 1]), pos(expected[i])) << i;
  EXPECT_EQ(s.maskNode->getLocalZOrder(), 2);
  EXPECT_TRUE(s.maskNode->getChildrenCount() == 1 && s.maskNode->getParent() == s.gameLayer);

  // The brush template waits far away, blue, on the screen itself.
  EXPECT_EQ(s.Paint_Brush->getParent(), &s);
  EXPECT_EQ(s.Paint_Brush->getPosition(), (Vec2{100000, 100000}));
  EXPECT_EQ(s.Paint_Brush->getColor(), kBlue);
  expectPicture(s.Paint_Brush, "DOT.png");
  EXPECT_EQ(s.Paint_Mode, 0);

  // Panels on the game layer, corner buttons at view positions, the photo button pulsing.
  EXPECT_EQ(s.colourPanel->getPosition(), (Vec2{403, 585}));
  EXPECT_EQ(s.stickerPanel->getPosition(), (Vec2{551, 585}));
  EXPECT_EQ(s.rimPanel->getPosition(), (Vec2{699, 585}));
  EXPECT_EQ(s.buttons.back->getPosition(), game::viewPosition(50, 594));
  EXPECT_EQ(s.buttons.next->getPosition(), game::viewPosition(1080, 594));
  EXPECT_GT(s.buttons.next->getNumberOfRunningActions(), 0);
  EXPECT_EQ(s.background->getPosition(), game::viewPosition(568, 320));
}

TEST(Station4Layout, TheCanvasCoversTheBodyExactly) {
  SKIP_WITHOUT_PIXEL_ASSETS(4);
  Visit v(4);
  Level_4& s = *v.s;
  ASSERT_NE(s.Paint_Canvas, nullptr);
  EXPECT_EQ(s.Paint_Canvas->getParent(), s.carLayers.body);
  EXPECT_EQ(s.Paint_Canvas->getLocalZOrder(), 1);
  EXPECT_EQ(s.Paint_Canvas->pixelWidth(), 706);
  EXPECT_EQ(s.Paint_Canvas->pixelHeight(), 252);
  EXPECT_EQ(s.Paint_Canvas->getPosition(), (Vec2{353, 126}));
  EXPECT_EQ(s.Paint_Canvas->getBoundingBox(), (eng::Rect{0, 0, 706, 252}));
}

TEST(Station4Layout, EnteringTwiceLeavesTwentyColoursAndTheSwatchesShowTheFirstTen) {
  Visit v(2);
  ASSERT_EQ(Common_Color_Code.size(), 10u);
  const std::vector<eng::Color3B> first = Common_Color_Code;
  v.reenter();
  ASSERT_EQ(Common_Color_Code.size(), 20u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Common_Color_Code[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Common_Color_Code[static_cast<std::size_t>(i + 10)], first[static_cast<std::size_t>(i)]);
  }
  EXPECT_EQ(Common_Color_Code[3], (eng::Color3B{0, 63, 196}));
  v.openPopup(Kind::colour);
  for (int k = 1; k <= 10; ++k)
    EXPECT_EQ(v.s->colourPopup.choices[k - 1]->getColor(), first[static_cast<std::size_t>(k - 1)]) << k;
}

// --- when touch moves paint ---

// What a drag over the body does after a sequence of panel visits.
struct ModeCase {
  const char* name;
  std::vector<std::pair<Kind, int>> visits;  // panel, then the choice taken (0: closed without one)
  int mode;
  bool paints;
  eng::Color3B colour;
};

TEST(Station4Painting, OnlyTheColourPanelLastTappedLetsTheFingerPaint) {
  const ModeCase cases[] = {
      {"no panel yet", {}, 0, false, kBlue},
      {"colour popup closed without a choice", {{Kind::colour, 0}}, 1, true, kBlue},
      {"colour 3", {{Kind::colour, 3}}, 1, true, {255, 0, 153}},
      {"colour 3, then the sticker popup", {{Kind::colour, 3}, {Kind::sticker, 2}}, 2, false, {}},
      {"colour 3, then the rim popup closed", {{Kind::colour, 3}, {Kind::rim, 0}}, 3, false, {}},
      {"colour 3, sticker, then the colour panel again: the colour is kept",
       {{Kind::colour, 3}, {Kind::sticker, 0}, {Kind::colour, 0}}, 1, true, {255, 0, 153}},
      {"rim colour 5 does not tint the brush", {{Kind::rim, 5}, {Kind::colour, 0}}, 1, true, kBlue},
  };
  const bool pixels = missingPixelAssets(1).empty();
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Visit v(1);
    for (auto [kind, choice] : c.visits) {
      v.openPopup(kind);
      if (choice) v.tapChoice(choice);
      else v.tapClose();
      v.settle();
      ASSERT_EQ(v.s->getChildByTag(Level_4::popupTag(kind)), nullptr) << "the popup is gone";
    }
    EXPECT_EQ(v.s->Paint_Mode, c.mode);
    const Vec2 a = bodyCentre(1) - Vec2{60, 0}, b = bodyCentre(1) + Vec2{60, 0};
    v.h.down(a);
    v.h.move(a + Vec2{30, 0});
    EXPECT_EQ(v.s->lastDabCount(), c.paints ? 30 : 0);
    v.h.move(b);
    v.h.up(b);
    v.h.frames(1);
    if (!pixels) continue;
    if (!c.paints) {
      EXPECT_EQ(v.paintedPixels(), 0);
      continue;
    }
    EXPECT_GT(v.paintedPixels(), 100 * 20);
    auto px = v.canvasPixel(v.s->canvasPoint(v.worldOf(bodyCentre(1))));
    ASSERT_TRUE(px);
    EXPECT_TRUE(near(*px, opaque(c.colour))) << int(px->r) << "," << int(px->g) << "," << int(px->b) << "," << int(px->a);
  }
}

TEST(Station4Painting, AMoveDrawsOneDabPerWholeUnitAndAlwaysMovesLastPoint) {
  Visit v(1);
  v.openPopup(Kind::colour);
  v.tapClose();
  v.settle();
  const Vec2 p = bodyCentre(1);
  v.h.down(p);
  EXPECT_EQ(v.s->Last_Point, v.worldOf(p));
  const int before = v.paintedPixels();

  struct Step {
    Vec2 by;
    int dabs;
  } steps[] = {{{0.5f, 0}, 0}, {{0, 0}, 0}, {{0, 1}, 1}, {{1.5f, 0}, 1}, {{60, 80}, 100}, {{-70.5f, 0}, 70}};
  Vec2 at = p;
  for (const Step& st : steps) {
    at = at + st.by;
    v.h.move(at);
    SCOPED_TRACE(testing::Message() << "move by " << st.by.x << "," << st.by.y);
    EXPECT_EQ(v.s->lastDabCount(), st.dabs);
    EXPECT_NEAR(v.s->Last_Point.x, v.worldOf(at).x, 1e-3);
    EXPECT_NEAR(v.s->Last_Point.y, v.worldOf(at).y, 1e-3);
    EXPECT_EQ(v.s->Current_Point, v.s->Last_Point);
    if (st.dabs == 0 && missingPixelAssets(1).empty()) {
      EXPECT_EQ(v.paintedPixels(), before);
    }
  }
  // The finger lifted: both points go far off screen, where the next stroke never starts from.
  v.h.up(at);
  for (Vec2 q : {v.s->Last_Point, v.s->Current_Point}) {
    EXPECT_GE(q.x, 9000);
    EXPECT_LT(q.x, 10000);
    EXPECT_GE(q.y, 9000);
    EXPECT_LT(q.y, 10000);
  }
}

TEST(Station4Painting, Car5TouchAt300x200LandsOnCanvasPixel110x90) {
  Visit v(5);
  EXPECT_EQ(v.s->canvasPoint(v.worldOf({300, 200})), (Vec2{110, 90}));
  SKIP_WITHOUT_PIXEL_ASSETS(5);
  v.openPopup(Kind::colour);
  v.tapClose();
  v.settle();
  v.h.down({300, 200});
  v.h.move({301, 200});  // one dab, at the segment's start
  ASSERT_EQ(v.s->lastDabCount(), 1);
  // The dab's centre pixel is full blue; the dab (32 wide) reaches no farther than 17 pixels.
  EXPECT_EQ(*v.canvasPixel({110.5f, 90.5f}), (Px{0, 0, 255, 255}));
  EXPECT_EQ(v.canvasPixel({128.5f, 90.5f})->a, 0);
  EXPECT_EQ(v.canvasPixel({110.5f, 108.5f})->a, 0);
  EXPECT_EQ(v.canvasPixel({91.5f, 90.5f})->a, 0);
}

// On a wide frame the game layer moves right; the dab stays under the same design point.
TEST(Station4Painting, TheGameLayerOffsetIsTakenOffTheTouch) {
  Visit v(5, {2340, 1080});
  ASSERT_GT(GameLayerPositionX, 100);
  EXPECT_NEAR(v.s->canvasPoint(v.worldOf({300, 200})).x, 110, 1e-3);
  EXPECT_NEAR(v.s->canvasPoint(v.worldOf({300, 200})).y, 90, 1e-3);
}

// How far the dab lands from the finger, per car: the offset table against the body sizes.
TEST(Station4Painting, TheDabLandsWithinAFewUnitsOfTheFinger) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  std::printf("car  body       dab - finger\n");
  for (int car = 1; car <= gamedata::kCarCount; ++car) {
    auto sil = Silhouette::of(car);
    ASSERT_TRUE(sil);
    const Vec2 centre = bodyCentre(car);
    // The pixel under the finger at the body's centre is the middle of the body picture.
    const Vec2 under{sil->body.width / 2.0f, sil->body.height / 2.0f};
    const Vec2 offset = (centre - level4::kPaintOffset[static_cast<std::size_t>(car)]) - under;
    std::printf("%3d  %3d x %3d  (%+.0f, %+.0f)\n", car, sil->body.width, sil->body.height, offset.x, offset.y);
    EXPECT_LE(std::fabs(offset.x), 12) << "car " << car;
    EXPECT_LE(std::fabs(offset.y), 12) << "car " << car;
  }
}

// The finger went down while the gate was closed (right after a choice): its first move seen
// starts the stroke; no line is drawn from the point the last touch left behind.
TEST(Station4Painting, AStrokeWhoseTouchBeganUnseenStartsAtItsFirstMove) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  Visit v(1);
  v.openPopup(Kind::colour);
  v.tapChoice(4);  // Last_Point is the swatch, up in the popup
  const Vec2 a = bodyCentre(1) + Vec2{-100, -40};
  v.h.down(a);  // behind the closed gate
  v.h.frames(1);
  v.settle();
  ASSERT_EQ(v.s->getChildByTag(level4::kColourPopupTag), nullptr);
  v.h.move(a + Vec2{0.2f, 0});
  EXPECT_EQ(v.s->lastDabCount(), 0);
  v.h.move(a + Vec2{40, 0});
  EXPECT_EQ(v.s->lastDabCount(), 39);
  v.h.up(a + Vec2{40, 0});
  // Paint only around the 40-unit segment: 40 + 32 by 32 pixels at the most.
  EXPECT_GT(v.paintedPixels(), 0);
  EXPECT_LE(v.paintedPixels(), 73 * 33);
}

// A second finger (or a palm) on the body while painting: the stroke follows the finger that began
// it. The other finger neither paints nor moves Last_Point, so no bar is drawn between the two;
// once the first finger is up, the one still down starts a stroke of its own where it is.
TEST(Station4Painting, AStrokeFollowsTheFingerThatBeganIt) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  Visit v(1);
  v.openPopup(Kind::colour);
  v.tapClose();
  v.settle();
  const Vec2 a = bodyCentre(1) + Vec2{-120, 0};   // the painting finger, moving right
  const Vec2 b = bodyCentre(1) + Vec2{140, -50};  // the second finger, moving up and right
  v.h.down(a, 0);
  v.h.frames(1);
  v.h.down(b, 1);
  v.h.frames(1);
  EXPECT_EQ(v.s->Last_Point, v.worldOf(a)) << "the second finger's touch moved the stroke's last point";
  Vec2 at = a, other = b;
  for (int i = 0; i < 10; ++i) {
    at = at + Vec2{6, 0};
    v.h.move(at, 0);
    EXPECT_EQ(v.s->lastDabCount(), 6);
    other = other + Vec2{4, 5};
    v.h.move(other, 1);
    EXPECT_EQ(v.s->lastDabCount(), 0) << "the second finger painted";
    EXPECT_EQ(v.s->Last_Point, v.worldOf(at));
    v.h.frames(1);
  }
  v.h.up(other, 1);
  EXPECT_EQ(v.s->Last_Point, v.worldOf(at)) << "the second finger's release ended the stroke";
  at = at + Vec2{6, 0};
  v.h.move(at, 0);
  EXPECT_EQ(v.s->lastDabCount(), 6) << "the first finger's stroke goes on";

  // Every painted pixel lies within a dab's reach (16 pixels) of the first finger's path.
  const Vec2 from = v.s->canvasPoint(v.worldOf(a)), to = v.s->canvasPoint(v.worldOf(at));
  const eng::Image& img = v.s->Paint_Canvas->image();
  int painted = 0, astray = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (img.at(x, y).a == 0) continue;
      ++painted;
      const float cx = x + 0.5f, cy = img.height - 1 - y + 0.5f;
      const bool near = cx > from.x - 17 && cx < to.x + 17 && std::fabs(cy - from.y) < 17;
      astray += !near;
    }
  EXPECT_GT(painted, 60 * 20);
  EXPECT_EQ(astray, 0) << "paint away from the painting finger: a bar towards the second finger";

  // The first finger is up; a finger still on the glass paints from where it is.
  v.h.down(b, 2);
  v.h.frames(1);
  v.h.up(at, 0);
  EXPECT_GE(v.s->Last_Point.x, 9000) << "the painting finger's release ends its stroke";
  v.h.move(b + Vec2{0.5f, 0}, 2);
  EXPECT_EQ(v.s->lastDabCount(), 0);
  v.h.move(b + Vec2{20.5f, 0}, 2);
  EXPECT_EQ(v.s->lastDabCount(), 20);
  v.h.up(b + Vec2{20.5f, 0}, 2);
}

// The mask: a stroke that starts beside the car and crosses the body's edge shows only inside
// the silhouette; beside the car the frame stays exactly as it was.
TEST(Station4Painting, AStrokeAcrossTheBodysEdgeShowsOnlyInsideTheSilhouette) {
  SKIP_WITHOUT_PIXEL_ASSETS(1);
  const int car = 1;
  auto sil = Silhouette::of(car);
  ASSERT_TRUE(sil);
  const int W = sil->body.width, H = sil->body.height;
  // A row across the body where much of the picture lies beside the silhouette (over the roof).
  int row = -1, beside = 0;
  for (int y = H / 5; y < 9 * H / 10; ++y) {
    int out = 0, in = 0;
    for (int x = 0; x < W; ++x) (sil->inside(x, y) ? in : out) += 1;
    if (in >= 100 && out > beside) beside = out, row = y;
  }
  ASSERT_GE(beside, 40) << "the body fills its picture; no room beside it";
  Visit v(car);
  v.pickColour(3);
  const eng::Color3B paint{255, 0, 153};
  // The layers over the body play no part in the mask; out of the way, the body shows plainly.
  for (eng::Node* n : {static_cast<eng::Node*>(v.s->carLayers.cut), static_cast<eng::Node*>(v.s->carLayers.sticker),
                       static_cast<eng::Node*>(v.s->carLayers.frontWheel), static_cast<eng::Node*>(v.s->carLayers.backWheel)})
    n->setVisible(false);
  const eng::Image before = v.screenshot();

  const Vec2 offset = level4::kPaintOffset[static_cast<std::size_t>(car)];
  const Vec2 from = Vec2{-40.0f, static_cast<float>(row)} + offset;  // design points under the dabs
  const Vec2 to = Vec2{W + 40.0f, static_cast<float>(row)} + offset;
  v.line(from, to);
  const eng::Image after = v.screenshot();

  // Canvas pixel (x, y) lies on screen at the body's bottom-left corner + (x, y).
  const Vec2 corner = v.worldOf(bodyCentre(car)) - Vec2{W / 2.0f, H / 2.0f};
  int hiddenPaint = 0, shownPaint = 0;
  for (int y = row - 20; y <= row + 20; ++y)
    for (int x = 0; x < W; ++x) {
      const Vec2 c{x + 0.5f, y + 0.5f};
      const Px canvas = *v.canvasPixel(c);
      const Px was = *pixelAt(before, corner + c), now = *pixelAt(after, corner + c);
      if (!sil->inside(x, y)) {
        ASSERT_EQ(now, was) << "beside the body at canvas " << x << "," << y;
        hiddenPaint += canvas.a != 0;
      } else if (canvas.a == 255) {
        ASSERT_TRUE(near(now, opaque(paint))) << "on the body at canvas " << x << "," << y;
        ++shownPaint;
      }
    }
  EXPECT_GT(hiddenPaint, beside * 10) << "the stroke spilled beside the body (into the canvas)";
  EXPECT_GT(shownPaint, 40 * 10);
}

}  // namespace
