/*
 * Draws small generated pictures as sprites into an image in memory and checks the resulting
 * pixels, from tint and blending to z order, rotation, extreme transforms, bad files and frame
 * animation. A picture is first written as a PNG into the temporary asset directory, and the
 * sprite is created from its file name. After the test has set the sprite's properties, render()
 * clears an image to the background and draws the node tree into it. Image rows count from the top
 * while atWorld() counts y from the bottom, so comparisons with a source picture turn the row
 * round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/action.h"
#include "engine/render/animate.h"
#include "engine/render/renderer.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

using SpriteRender = EngineFixture;

// Colours are premultiplied: tint scales only the colour channels, opacity scales colour and alpha
// alike. In "tint x opacity" blue is 255 * 128/255 * 128/255, about 64, and alpha is 128. Normal
// blending then adds the background times (255 - alpha)/255, so "faded over blue" keeps 204 of the
// blue under alpha 51. Additive blending adds the background whole and stops at 255.
TEST_F(SpriteRender, TintTimesOpacityAndBlending) {
  struct Case {
    const char* what;
    Px texel;
    Color3B tint;
    uint8_t opacity;
    BlendMode blend;
    Px background;
    Px expected;
  } cases[] = {
      {"plain", {255, 255, 255, 255}, {255, 255, 255}, 255, BlendMode::normal, {0, 0, 0, 0}, {255, 255, 255, 255}},
      {"tint", {255, 255, 255, 255}, {255, 0, 128}, 255, BlendMode::normal, {0, 0, 0, 0}, {255, 0, 128, 255}},
      {"opacity", {255, 255, 255, 255}, {255, 255, 255}, 128, BlendMode::normal, {0, 0, 0, 0}, {128, 128, 128, 128}},
      {"tint x opacity", {255, 255, 255, 255}, {255, 0, 128}, 128, BlendMode::normal, {0, 0, 0, 0}, {128, 0, 64, 128}},
      {"tint x texel", {200, 100, 50, 200}, {128, 255, 0}, 255, BlendMode::normal, {0, 0, 0, 0}, {100, 100, 0, 200}},
      {"half over blue", {128, 0, 0, 128}, {255, 255, 255}, 255, BlendMode::normal, {0, 0, 255, 255}, {128, 0, 127, 255}},
      {"faded over blue", {255, 0, 0, 255}, {255, 255, 255}, 51, BlendMode::normal, {0, 0, 255, 255}, {51, 0, 204, 255}},
      {"opacity 0", {255, 0, 0, 255}, {255, 255, 255}, 0, BlendMode::normal, {0, 0, 255, 255}, {0, 0, 255, 255}},
      {"additive", {100, 0, 0, 100}, {255, 255, 255}, 255, BlendMode::additive, {0, 50, 255, 255}, {100, 50, 255, 255}},
      {"additive saturates", {200, 200, 0, 200}, {255, 255, 255}, 255, BlendMode::additive, {100, 0, 0, 255}, {255, 200, 0, 255}},
  };
  int k = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own file name, so a picture loaded for an earlier case cannot stand in for
    // this one.
    auto s = sprite("t" + std::to_string(k++) + ".png", solid(6, 6, c.texel));
    s->setColor(c.tint);
    s->setOpacity(c.opacity);
    s->setBlendMode(c.blend);
    s->setPosition(5, 5);
    Image out = render(*s, 10, 10, c.background);
    // The 6 x 6 sprite is centred on (5, 5) and covers pixels 2 to 7 both ways. The second point
    // is its top left corner, and x = 8 is the first column past it.
    EXPECT_EQ(atWorld(out, 4, 4), c.expected);
    EXPECT_EQ(atWorld(out, 2, 7), c.expected);
    EXPECT_EQ(atWorld(out, 8, 5), c.background) << "outside the sprite";
  }
}

TEST_F(SpriteRender, UnscaledSpritesOnWholePixelsCopyTexelsExactly) {
  // Every texel different, so any shift, blur or mirror shows.
  Image pic = makeImage(16, 8, [](int x, int y) {
    // The largest values are 15 * 16 = 240 and 7 * 32 = 224, so nothing wraps in a byte, and red
    // and green together identify each texel.
    return Px{static_cast<uint8_t>(x * 16), static_cast<uint8_t>(y * 32), static_cast<uint8_t>(x * 3 + y * 7), 255};
  });
  auto s = sprite("grad.png", pic);
  s->setPosition(20, 30);  // bottom-left corner at (12, 26)
  Image out = render(*s, 40, 40);
  auto texelAt = [&](int x, int y) { return pic.at(x, 7 - y); };  // y up
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(atWorld(out, 12 + x, 26 + y), texelAt(x, y)) << x << "," << y;
  // The first pixels past the left, right and top edges: 12 - 1, 12 + 16 and 26 + 8.
  EXPECT_EQ(atWorld(out, 11, 26).a, 0);
  EXPECT_EQ(atWorld(out, 28, 26).a, 0);
  EXPECT_EQ(atWorld(out, 12, 34).a, 0);

  s->setFlippedX(true);
  out = render(*s, 40, 40);
  // World row 28 is the sprite's row 2 from the bottom; flipping in x must leave the row alone and
  // reverse only the columns.
  for (int x = 0; x < 16; ++x) ASSERT_EQ(atWorld(out, 12 + x, 28), texelAt(15 - x, 2)) << x;
  s->setFlippedX(false);
  s->setFlippedY(true);
  out = render(*s, 40, 40);
  for (int y = 0; y < 8; ++y) ASSERT_EQ(atWorld(out, 15, 26 + y), texelAt(3, 7 - y)) << y;
  s->setFlippedY(false);

  // A texture rectangle shows just those texels, and becomes the content size.
  s->setTextureRect({4, 2, 6, 3});
  EXPECT_EQ(s->getContentSize(), Size(6, 3));
  // With the anchor in the bottom left corner, the position is that corner, so the cut-out starts
  // at pixel (1, 1) whatever its size.
  s->setAnchorPoint({0, 0});
  s->setPosition(1, 1);
  out = render(*s, 40, 40);
  // The rectangle counts rows from the top of the picture: it takes rows 2 to 4, so its lowest
  // drawn row is row 4, hence 4 - y.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(atWorld(out, 1 + x, 1 + y), pic.at(4 + x, 4 - y)) << x << "," << y;
  EXPECT_EQ(atWorld(out, 7, 1).a, 0);
}

TEST_F(SpriteRender, AMovedSpriteLandsOnWholePixelsAScaledOneIsSampledBilinearly) {
  Image pic = makeImage(4, 1, [](int x, int) { return Px{static_cast<uint8_t>(x * 80), 0, 0, 255}; });
  auto s = sprite("ramp.png", pic);
  s->setAnchorPoint({0, 0});
  // Moved by half a pixel and nothing else: the texels are copied to whole pixels, moved by less
  // than half a pixel (here to 3).
  s->setPosition(2.5f, 0);
  Image out = render(*s, 10, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(atWorld(out, 3 + x, 0), pic.at(x, 0)) << x;
  EXPECT_EQ(atWorld(out, 2, 0).a, 0);
  EXPECT_EQ(atWorld(out, 7, 0).a, 0);

  // Scaled: sampled between texels. The quad covers 2.5 .. 10.5; pixel 4's centre (4.5) is texel
  // coordinate 1.0, halfway between the centres of texels 0 and 1 (0 and 80).
  s->setScaleX(2);
  out = render(*s, 12, 1);
  EXPECT_EQ(atWorld(out, 4, 0), (Px{40, 0, 0, 255}));
  // Centre 2.5 maps to texel coordinate 0, half a texel before the centre of texel 0. Sampling
  // holds to the edge texel there, so alpha stays 255 instead of fading out.
  EXPECT_EQ(atWorld(out, 2, 0), (Px{0, 0, 0, 255})) << "a centre on the left edge belongs to the quad";
  EXPECT_EQ(atWorld(out, 10, 0).a, 0) << "a centre on the right edge does not";
}

TEST_F(SpriteRender, ChildrenDrawByZThenByOrderOfAdding) {
  const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
  auto parent = sprite("parent.png", solid(8, 8, red));
  parent->setPosition(10, 10);
  auto behind = sprite("behind.png", solid(12, 12, green));
  auto b = sprite("b.png", solid(6, 6, blue));
  auto c = sprite("c.png", solid(4, 4, yellow));
  // All four squares share the world centre (10, 10). Green starts at x = 4, red at 6, blue at 7
  // and yellow at 8, so the points read below each fall where a different square is on top.
  for (auto* s : {behind.get(), b.get(), c.get()}) s->setPosition(4, 4);  // the parent's centre
  Sprite* pb = parent->addChild(b, 0);
  parent->addChild(c, 0);
  parent->addChild(behind, -1);  // added last, drawn first

  Image out = render(*parent, 20, 20);
  EXPECT_EQ(atWorld(out, 4, 10), green) << "negative z draws before its parent";
  EXPECT_EQ(atWorld(out, 6, 10), red);
  EXPECT_EQ(atWorld(out, 7, 10), blue);
  EXPECT_EQ(atWorld(out, 10, 10), yellow) << "equal z: the later child on top";

  // The value was already 0, yet the call must still lift blue above yellow; a setter that
  // returned early on an equal value would fail here.
  pb->setLocalZOrder(0);  // a change of z counts as a new adding
  out = render(*parent, 20, 20);
  EXPECT_EQ(atWorld(out, 10, 10), blue);
  pb->setVisible(false);
  out = render(*parent, 20, 20);
  EXPECT_EQ(atWorld(out, 10, 10), yellow);
}

TEST_F(SpriteRender, RotatedSpriteCoversItsBoundingBoxAndNothingOutside) {
  struct Case {
    float rotation, scaleX, scaleY;
    Vec2 pos;
  } cases[] = {{30, 1.5f, 1.5f, {60.3f, 50.7f}}, {-77, 1, 2, {64, 64}}, {10, 1, 1, {63.5f, 60.25f}}, {90, 1, 1, {64, 64}}};
  auto s = sprite("box.png", solid(40, 20, {255, 255, 255, 255}));
  // One sprite serves all the cases, so each of them sets rotation, scale and position anew.
  for (auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    s->setRotation(c.rotation);
    s->setScale(c.scaleX, c.scaleY);
    s->setPosition(c.pos);
    Image out = render(*s, 128, 128);
    Rect bb = s->getBoundingBox();
    // The limits start inside out, so the first covered pixel sets all four.
    float minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
    int covered = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        if (atWorld(out, x, y).a == 0) continue;
        ++covered;
        float cx = x + 0.5f, cy = y + 0.5f;  // the pixel's centre
        ASSERT_TRUE(bb.containsPoint({cx, cy})) << "pixel " << x << "," << y << " outside the box";
        minx = std::min(minx, cx); maxx = std::max(maxx, cx);
        miny = std::min(miny, cy); maxy = std::max(maxy, cy);
      }
    // The drawn shape reaches the box on all four sides, and has the sprite's area.
    EXPECT_LT(minx - bb.getMinX(), 1.5f);
    EXPECT_LT(bb.getMaxX() - maxx, 1.5f);
    EXPECT_LT(miny - bb.getMinY(), 1.5f);
    EXPECT_LT(bb.getMaxY() - maxy, 1.5f);
    // Turning keeps the area, so only the scale counts: the first case expects 800 * 2.25 = 1800
    // pixels, give or take 54 for centres that fall just in or out along the edges.
    float area = 40 * 20 * c.scaleX * c.scaleY;
    EXPECT_NEAR(covered, area, area * 0.03f);
  }
}

TEST_F(SpriteRender, NodesPlacedOutOfReachDrawNothingAndDoNotCrash) {
  auto s = sprite("box.png", solid(4, 4, {255, 255, 255, 255}));
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec2 pos;
    float scale, rotation;
  } cases[] = {{{100000, 100000}, 1, 0}, {{-5e8f, 3}, 1, 0}, {{5, 5}, 0, 0},       {{5, 5}, 1e9f, 33},
               {{nan, 5}, 1, 0},         {{5, 5}, inf, 0},    {{5, 5}, 1, nan},     {{5, 5}, 1e-9f, 0},
               {{3e35f, 5}, 1, 0},       {{5, -3e35f}, 1, 45}};  // bounds beyond any int
  for (auto& c : cases) {
    s->setPosition(c.pos);
    s->setScale(c.scale);
    s->setRotation(c.rotation);
    Image out = render(*s, 10, 10, {1, 2, 3, 255});
    // A sprite scaled a billion times covers the picture; every other case leaves it untouched.
    if (c.scale < 1e8f) {
      // Infinity is not below 1e8 either, so for that scale and for 1e9 it is enough that render()
      // returns.
      EXPECT_EQ(out.rgba, solid(10, 10, {1, 2, 3, 255}).rgba) << c.pos.x << " " << c.scale;
    }
  }
}

// The sampler's fixed-point steps cannot hold texture coordinates that far out: such a quad
// draws nothing (found by fuzzing).
TEST_F(SpriteRender, ASourceRectangleFarOutsideItsPictureDrawsNothing) {
  auto s = sprite("box.png", solid(4, 4, {255, 255, 255, 255}));
  s->setPosition(5, 5);
  s->setRotation(10);
  for (Rect r : {Rect{-1e6f, 0, 4, 4}, Rect{0, 0, 4e5f, 4e5f}}) {
    s->setTextureRect(r);
    // This has to follow setTextureRect(), which makes the rectangle's size the content size. Set
    // back to 8 x 8, the quad lies over the picture, and only its texture coordinates are out of
    // range.
    s->setContentSize({8, 8});
    Image out = render(*s, 10, 10, {1, 2, 3, 255});
    EXPECT_EQ(out.rgba, solid(10, 10, {1, 2, 3, 255}).rgba) << r.origin.x << " " << r.size.width;
  }
}

TEST_F(SpriteRender, AMissingOrDamagedPictureDrawsNothingAndLogsOnce) {
  ErrorLog errors;
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // sprite is created.
    std::ofstream(assets + "broken.png") << "not a picture";
  }
  for (const char* name : {"nowhere.png", "broken.png"}) {
    SCOPED_TRACE(name);
    // The log collects over both names, so each round counts from where the last one ended.
    std::size_t before = errors.count();
    auto s = Sprite::create(name);
    // Creation still gives a usable sprite of size 0 x 0, so callers can place and draw it without
    // a null check.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(errors.count(), before + 1);
    EXPECT_NE(errors.last().find(name), std::string::npos);
    s->setPosition(5, 5);
    Image out = render(*s, 10, 10, {1, 2, 3, 255});
    EXPECT_EQ(out.rgba, solid(10, 10, {1, 2, 3, 255}).rgba);
  }
}

TEST_F(SpriteRender, ChangingTheTextureKeepsPlaceAndAnchorAndTakesTheNewSize) {
  auto s = sprite("small.png", solid(4, 4, {255, 0, 0, 255}));
  // Only the file is written here; the sprite meets it by name in setTexture().
  asset("wide.png", solid(10, 2, {0, 255, 0, 255}));
  s->setPosition(20, 20);
  s->setAnchorPoint({0, 1});
  s->setTexture("wide.png");
  EXPECT_EQ(s->getContentSize(), Size(10, 2));
  EXPECT_EQ(s->getPosition(), Vec2(20, 20));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(s->textureName(), "wide.png");
  Image out = render(*s, 40, 40);
  // The anchor is the top left corner, so the new picture covers x 20 to 29 and y 18 to 19. This
  // is its far corner; the pixel at y = 17 below would still be covered had the old 4 x 4 size
  // stayed.
  EXPECT_EQ(atWorld(out, 29, 18), (Px{0, 255, 0, 255}));
  EXPECT_EQ(atWorld(out, 20, 17).a, 0);
}

TEST_F(SpriteRender, FrameAnimationShowsEachFrameForItsTimeAndSkipsMissingOnes) {
  ErrorLog errors;
  asset("f1.png", solid(2, 2, {255, 0, 0, 255}));
  asset("f2.png", solid(3, 3, {0, 255, 0, 255}));
  asset("f4.png", solid(4, 4, {0, 0, 255, 255}));
  auto scene = Scene::create();
  auto* s = scene->addChild(Sprite::create("f1.png"));
  engine->director().runWithScene(scene);
  engine->director().mainLoop();
  auto anim = animate({"f1.png", "f2.png", "f3.png", "f4.png"}, 0.25);
  EXPECT_EQ(errors.count(), 1u) << "the missing frame is reported once, when the animation is made";
  EXPECT_NE(errors.last().find("f3.png"), std::string::npos);
  s->runAction(repeatForever(anim));
  std::vector<std::string> seen;
  for (int f = 0; f < 75; ++f) {
    engine->director().mainLoop();
    // Only changes are recorded, so the list gives the order of the pictures and not how many
    // frames each one stayed.
    if (seen.empty() || seen.back() != s->textureName()) seen.push_back(s->textureName());
  }
  // f3 is missing: f2 stays through its slot; the second round starts again at f1.
  std::vector<std::string> want = {"f1.png", "f2.png", "f4.png", "f1.png", "f2.png"};
  EXPECT_EQ(seen, want);
  // Playing into the second round must not report the missing frame again.
  EXPECT_EQ(errors.count(), 1u);
}

}  // namespace
