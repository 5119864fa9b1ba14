#include <gtest/gtest.h>

#include "engine/core/action.h"
#include "engine/render/clipping_node.h"
#include "engine/render/render_texture.h"

#include <cmath>
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

struct Clipping : EngineFixture {
  const Px red{255, 0, 0, 255};
  // A 10 x 10 stencil picture: columns 0-4 transparent, 5-6 alpha 12 (not above 0.05), 7-9 alpha 13.
  Image stencilPicture() {
    return makeImage(10, 10, [](int x, int) -> Px {
      uint8_t a = x < 5 ? 0 : x < 7 ? 12 : 13;
      return {0, 0, a, a};
    });
  }
};

TEST_F(Clipping, ThresholdAndInversionDecideWhichStencilPixelsCount) {
  struct Case {
    float threshold;
    bool inverted;
    // which columns of the stencil's rectangle show the content (outside the rectangle: the
    // opposite of "inverted" decides)
    int firstInside, endInside;
  } cases[] = {
      {1, false, 0, 10},     // every pixel of the quad counts, transparent ones too
      {0.05f, false, 7, 10}, // only alpha above 0.05
      {1, true, 0, 10},
      {0.05f, true, 7, 10},
      {0.04f, false, 5, 10}, // alpha 12 is above 0.04 (10.2)
  };
  auto stencil = sprite("stencil.png", stencilPicture());
  stencil->setPosition(5, 5);  // in the clipping node's own space
  auto content = sprite("content.png", solid(40, 40, red));
  content->setPosition(10, 10);
  auto clip = ClippingNode::create(stencil);
  clip->addChild(content);
  clip->setPosition(3, 2);  // the stencil moves with the clipping node: it covers world (3..12, 2..11)
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threshold << (c.inverted ? " inverted" : ""));
    clip->setAlphaThreshold(c.threshold);
    clip->setInverted(c.inverted);
    Image out = render(*clip, 20, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        bool inRect = x >= 3 && x < 13 && y >= 2 && y < 12;
        bool inStencil = inRect && x - 3 >= c.firstInside && x - 3 < c.endInside;
        bool shows = c.inverted ? !inStencil : inStencil;
        ASSERT_EQ(atWorld(out, x, y).a, shows ? 255 : 0) << "at " << x << "," << y;
      }
  }
}

TEST_F(Clipping, WithoutAStencilNothingIsInside) {
  auto content = sprite("content.png", solid(4, 4, red));
  content->setPosition(2, 2);
  auto clip = ClippingNode::create();
  clip->addChild(content);
  EXPECT_EQ(render(*clip, 4, 4).at(1, 1).a, 0);
  clip->setInverted(true);
  EXPECT_EQ(render(*clip, 4, 4).at(1, 1), red);
  auto hidden = Node::create();
  hidden->setVisible(false);
  clip->setStencil(hidden);
  EXPECT_EQ(render(*clip, 4, 4).at(1, 1), red);
}

// The mask of the paint shop: a copy of the background, clipped to its own rectangle (threshold 1)
// and, inside that, to everything but the car body's silhouette (inverted, 0.05). The copy must
// line up with the real background exactly, so paint beyond the body vanishes and the body shows.
TEST_F(Clipping, MaskOverBackgroundShowsTheBodyOnlyInsideItsSilhouette) {
  const int W = 120, H = 80;
  Image bg = makeImage(W, H, [](int x, int y) {
    return Px{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 3), 90, 255};
  });
  // An elliptic body with a faint halo (alpha 10) that must not count as inside.
  auto bodyAlpha = [](int x, int y) -> uint8_t {
    float dx = (x + 0.5f - 20) / 20, dy = (y + 0.5f - 15) / 15;
    float r = dx * dx + dy * dy;
    return r <= 0.7f ? 255 : r <= 1 ? 10 : 0;
  };
  Image body = makeImage(40, 30, [&](int x, int y) {
    uint8_t a = bodyAlpha(x, y);
    return Px{a, a, a, a};
  });
  asset("bg.png", bg);
  asset("body.png", body);
  const Vec2 bodyPos{70, 35};

  auto root = Node::create();
  auto* background = root->addChild(Sprite::create("bg.png"));
  background->setPosition(W / 2.0f, H / 2.0f);
  auto* car = root->addChild(Sprite::create("body.png"));
  car->setPosition(bodyPos);
  car->setColor({0, 63, 196});
  // Paint that spills well beyond the body, a child of the body drawn over it.
  auto* paint = car->addChild(sprite("paint.png", solid(30, 12, {255, 203, 65, 255})), 1);
  paint->setPosition(5, 15);

  // Without the mask: what the body and paint look like.
  Image unmasked = render(*root, W, H);

  auto picture = Sprite::create("bg.png");
  picture->setPosition(W / 2.0f, H / 2.0f);
  auto mask = ClippingNode::create(picture);
  mask->setContentSize({static_cast<float>(W), static_cast<float>(H)});
  mask->setAnchorPoint({0.5f, 0.5f});
  mask->setPosition(W / 2.0f, H / 2.0f);
  auto inner = ClippingNode::create();
  inner->setInverted(true);
  inner->setAlphaThreshold(0.05f);
  inner->addChild(picture);  // the same sprite: the outer stencil and the inner content
  auto shape = Node::create();
  inner->setStencil(shape);
  auto* shapeSprite = shape->addChild(Sprite::create("body.png"));
  shapeSprite->setPosition(bodyPos);
  mask->addChild(inner);
  root->addChild(mask, 2);

  Image masked = render(*root, W, H);
  int inside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      int bx = x - 50, by = y - 20;  // the body's pixel under this one (body from (50, 20))
      bool inSilhouette = bx >= 0 && bx < 40 && by >= 0 && by < 30 && bodyAlpha(bx, 29 - by) > 12;
      inside += inSilhouette;
      Px want = inSilhouette ? atWorld(unmasked, x, y) : atWorld(Image(bg), x, y);
      ASSERT_EQ(atWorld(masked, x, y), want) << "at " << x << "," << y << (inSilhouette ? " inside" : " outside");
    }
  EXPECT_GT(inside, 500);
}

TEST_F(Clipping, NestedClipsShowOnlyWhereAllOfThemLet) {
  auto outerStencil = sprite("a.png", solid(10, 10, {0, 0, 0, 255}));
  outerStencil->setAnchorPoint({0, 0});
  auto innerStencil = sprite("b.png", solid(10, 10, {0, 0, 0, 255}));
  innerStencil->setAnchorPoint({0, 0});
  innerStencil->setPosition(5, 5);
  auto content = sprite("c.png", solid(20, 20, red));
  content->setAnchorPoint({0, 0});
  auto outer = ClippingNode::create(outerStencil);
  auto inner = ClippingNode::create(innerStencil);
  inner->addChild(content);
  outer->addChild(inner);
  // A sibling after the inner clip is clipped by the outer one only.
  auto after = sprite("d.png", solid(20, 20, {0, 255, 0, 255}));
  after->setAnchorPoint({0, 0});
  after->setPosition(0, -17);  // covers y from -17 to 3
  outer->addChild(after);
  Image out = render(*outer, 20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      Px p = atWorld(out, x, y);
      bool inOuter = x < 10 && y < 10, inBoth = inOuter && x >= 5 && y >= 5;
      Px want = inOuter && y < 3 ? Px{0, 255, 0, 255} : inBoth ? red : Px{0, 0, 0, 0};
      ASSERT_EQ(p, want) << x << "," << y;
    }
}

TEST_F(Clipping, TheStencilRunsWithTheClippingNode) {
  auto scene = Scene::create();
  auto stencil = Node::create();
  stencil->runAction(moveBy(1.0, {60, 0}));
  auto clip = ClippingNode::create(stencil);
  scene->addChild(clip);
  EXPECT_FALSE(stencil->isRunning());
  engine->director().runWithScene(scene);
  engine->director().mainLoop();
  EXPECT_TRUE(stencil->isRunning());
  for (int i = 0; i < 30; ++i) engine->director().mainLoop();
  EXPECT_NEAR(stencil->getPositionX(), 30, 1.5);
  clip->removeFromParent();
  EXPECT_FALSE(stencil->isRunning());

  // A stencil that is also a child inside the clip is started once, by the tree, and stopped
  // with it.
  auto both = Sprite::create();
  auto clip2 = ClippingNode::create(both);
  auto inner = ClippingNode::create();
  inner->addChild(both);
  clip2->addChild(inner);
  scene->addChild(clip2);
  EXPECT_TRUE(both->isRunning());
  clip2->removeFromParent();
  EXPECT_FALSE(both->isRunning());

  // A stencil that also became an ordinary child of the running scene stays running there.
  auto shared = Node::create();
  auto clip3 = ClippingNode::create(shared);
  scene->addChild(clip3);
  scene->addChild(shared);
  clip3->removeFromParent();
  EXPECT_TRUE(shared->isRunning());
}

}  // namespace

namespace {

// The photo's cut-out for car 1 on a 1136 x 640 visible area: the photo (the whole visible area)
// centred in a mask node of its size, the body's silhouette at its place in the photo, the mask
// node moved to (250 + 92, 50 + 151) and drawn into a canvas the size of the body. The body's
// centre must land on canvas point (359, 176), and what the canvas holds must be the photo's
// pixels inside the silhouette, pixel for pixel.
TEST_F(Clipping, PhotoCutOutPutsTheBodyWhereTheTableSays) {
  const int VW = 1136, VH = 640, BW = 718, BH = 352;
  const Vec2 bodyPos{585, 295};
  auto inBody = [&](int x, int y) {  // a rounded body, y from the top of the body picture
    float dx = std::fabs(x + 0.5f - BW / 2.0f) / (BW / 2.0f), dy = std::fabs(y + 0.5f - BH / 2.0f) / (BH / 2.0f);
    return dx * dx * dx * dx + dy * dy * dy * dy < 1;
  };
  auto bodyTex = std::make_shared<Texture>(makeImage(BW, BH, [&](int x, int y) {
    return inBody(x, y) ? Px{10, 20, 30, 255} : Px{0, 0, 0, 0};
  }), "body");
  // The photo: every pixel different, so any shift shows.
  auto photoTex = std::make_shared<Texture>(makeImage(VW, VH, [](int x, int y) {
    return Px{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4)), 255};
  }), "Photo_Car.png");

  auto picture = Sprite::createWithTexture(photoTex);
  picture->setAnchorPoint({0.5f, 0.5f});
  picture->setPosition(568, 320);
  auto mask = ClippingNode::create(picture);
  mask->setContentSize(picture->getContentSize());
  mask->setAnchorPoint({0.5f, 0.5f});
  mask->setPosition(568, 320);
  auto inner = ClippingNode::create();
  inner->setAlphaThreshold(0.05f);
  inner->addChild(picture);
  auto shape = Node::create();
  inner->setStencil(shape);
  auto* shapeSprite = shape->addChild(Sprite::createWithTexture(bodyTex));
  shapeSprite->setPosition(bodyPos);
  mask->addChild(inner);
  mask->setPosition(250 + 92, 50 + 151);

  auto canvas = RenderTexture::create(BW, BH, true);
  canvas->beginWithClear(0, 0, 0, 0);
  canvas->drawNode(mask.get());
  canvas->end();
  const Image& out = canvas->image();

  // canvas point p shows photo point p - (mask position - visible size / 2)
  const int ox = 342 - VW / 2, oy = 201 - VH / 2;  // (-226, -119)
  EXPECT_EQ(bodyPos.x + ox, 359);
  EXPECT_EQ(bodyPos.y + oy, 176);
  int inside = 0;
  for (int y = 0; y < BH; ++y)
    for (int x = 0; x < BW; ++x) {
      int px = x - ox, py = y - oy;                                      // photo point (y up)
      int bx = static_cast<int>(px - (bodyPos.x - BW / 2.0f));           // body picture column
      int by = BH - 1 - static_cast<int>(py - (bodyPos.y - BH / 2.0f));  // body picture row
      bool in = bx >= 0 && bx < BW && by >= 0 && by < BH && inBody(bx, by);
      inside += in;
      Px want = in ? photoTex->at(px, VH - 1 - py) : Px{0, 0, 0, 0};
      ASSERT_EQ(atWorld(out, x, y), want) << "canvas point " << x << "," << y;
    }
  EXPECT_GT(inside, BW * BH / 2);
  // The body's centre is the canvas's centre: the silhouette fills it edge to edge.
  EXPECT_NE(atWorld(out, 359, 176).a, 0);
  EXPECT_NE(atWorld(out, 1, 176).a, 0);
  EXPECT_NE(atWorld(out, BW - 2, 176).a, 0);
  EXPECT_NE(atWorld(out, 359, 1).a, 0);
  EXPECT_NE(atWorld(out, 359, BH - 2).a, 0);
}

}  // namespace
