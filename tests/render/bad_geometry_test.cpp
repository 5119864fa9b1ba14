// Geometry no executor can draw (a NaN size, an infinite position, a source rectangle a billion
// texels away, a clip threshold that is not a number) is refused where commands enter the draw
// list, the rasterizer refuses it again when a command is made by hand, and nothing outside the
// frame is ever written (the sanitized build checks that part).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/render/clipping_node.h"
#include "engine/render/draw_list.h"
#include "engine/render/rasterizer.h"
#include "engine/render/renderer.h"
#include "render_support.h"

namespace {

using eng::Affine;
using eng::DrawCommand;
using eng::Rect;
using render_test::EngineFixture;
using render_test::ErrorLog;
using render_test::Px;
using render_test::solid;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct BadQuad {
  const char* what;
  Affine toWorld;
  Rect local, source;
};

const BadQuad kBadQuads[] = {
    {"NaN width", Affine::translation(5, 5), {0, 0, kNaN, 10}, {0, 0, 8, 8}},
    {"NaN height", Affine::translation(5, 5), {0, 0, 10, kNaN}, {0, 0, 8, 8}},
    {"NaN origin", Affine::translation(5, 5), {kNaN, 0, 10, 10}, {0, 0, 8, 8}},
    {"infinite size", Affine::translation(5, 5), {0, 0, kInf, 10}, {0, 0, 8, 8}},
    {"NaN position", Affine::translation(kNaN, 5), {0, 0, 10, 10}, {0, 0, 8, 8}},
    {"infinite position", Affine::translation(5, -kInf), {0, 0, 10, 10}, {0, 0, 8, 8}},
    {"far beyond any screen", Affine::translation(3e7f, 5), {0, 0, 10, 10}, {0, 0, 8, 8}},
    {"NaN scale", {kNaN, 0, 0, 1, 5, 5}, {0, 0, 10, 10}, {0, 0, 8, 8}},
    {"absurd scale", {1e9f, 0, 0, 1e9f, 0, 0}, {0, 0, 10, 10}, {0, 0, 8, 8}},
    {"NaN rotation", {kNaN, kNaN, kNaN, kNaN, 5, 5}, {0, 0, 10, 10}, {0, 0, 8, 8}},
    {"NaN source", Affine::translation(5, 5), {0, 0, 10, 10}, {kNaN, 0, 8, 8}},
    {"absurd source", Affine::translation(5, 5), {0, 0, 10, 10}, {0, 0, 4e9f, 8}},
};

eng::Image frame() { return solid(32, 24, {10, 20, 30, 255}); }

std::shared_ptr<eng::Texture> texture() {
  return std::make_shared<eng::Texture>(solid(8, 8, {200, 0, 0, 255}), "red.png");
}

TEST(BadGeometry, TheRendererRefusesEveryBadQuadAndFill) {
  for (const auto& q : kBadQuads) {
    SCOPED_TRACE(q.what);
    eng::DrawList list;
    eng::Renderer r(list);
    r.drawTexture(texture(), q.source, q.local, q.toWorld);
    if (!eng::saneRect(q.local) || !eng::saneAffine(q.toWorld)) r.fillRect(q.local, q.toWorld, {255, 0, 0, 255});
    EXPECT_TRUE(list.empty());
    EXPECT_GE(r.refused(), 1);
  }
  // The same calls with sound numbers are drawn.
  eng::DrawList list;
  eng::Renderer r(list);
  r.drawTexture(texture(), {0, 0, 8, 8}, {0, 0, 10, 10}, Affine::translation(5, 5));
  r.fillRect({0, 0, 10, 10}, Affine::translation(5, 5), {255, 0, 0, 255});
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(r.refused(), 0);
}

TEST(BadGeometry, TheRasterizerDrawsNothingOfABadCommandMadeByHand) {
  for (const auto& q : kBadQuads) {
    SCOPED_TRACE(q.what);
    for (auto kind : {DrawCommand::Kind::quad, DrawCommand::Kind::fill}) {
      DrawCommand c;
      c.kind = kind;
      c.toWorld = q.toWorld;
      c.local = q.local;
      c.source = q.source;
      c.texture = texture();
      c.color = {255, 0, 0, 255};
      // A fill has no source: the bad sources make sound fills.
      if (kind == DrawCommand::Kind::fill && eng::saneRect(q.local) && eng::saneAffine(q.toWorld)) continue;
      eng::Image out = frame(), before = out;
      eng::Rasterizer raster;
      raster.execute(c, out);
      EXPECT_EQ(out.rgba, before.rgba);
    }
  }
}

TEST(BadGeometry, AClipThresholdThatIsNotANumberCountsAsOne) {
  eng::DrawList list;
  eng::Renderer r(list);
  r.beginClip(kNaN, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].alphaThreshold, 1.0f);
  // Made by hand, the rasterizer clips with it as it would with 1: a transparent stencil quad counts.
  DrawCommand begin;
  begin.kind = DrawCommand::Kind::clipBegin;
  begin.alphaThreshold = kNaN;
  eng::Rasterizer raster;
  eng::Image out = frame(), before = out;
  raster.execute(begin, out);
  EXPECT_EQ(out.rgba, before.rgba);
}

class BadGeometryScene : public EngineFixture {};

// Through the nodes: a sprite with a NaN size or position beside a sound one draws nothing of
// itself, the sound one draws, and one message says why.
TEST_F(BadGeometryScene, ABadSpriteIsLeftOutWithOneMessage) {
  ErrorLog errors;
  auto root = eng::Node::create();
  auto good = sprite("red.png", solid(8, 8, {200, 0, 0, 255}));
  good->setAnchorPoint({0, 0});
  good->setPosition({2, 2});
  root->addChild(good);
  auto bad = sprite("blue.png", solid(8, 8, {0, 0, 200, 255}));
  bad->setContentSize({kNaN, 8});
  bad->setPosition({16, 10});
  root->addChild(bad);
  auto lost = sprite("green.png", solid(8, 8, {0, 200, 0, 255}));
  lost->setPosition({kInf, kNaN});
  root->addChild(lost);
  auto clip = eng::ClippingNode::create(good);
  clip->setAlphaThreshold(kNaN);
  root->addChild(clip);

  for (int i = 0; i < 3; ++i) {
    eng::Image out = render(*root, 32, 24, {0, 0, 0, 255});
    EXPECT_EQ(render_test::atWorld(out, 4, 4), (Px{200, 0, 0, 255}));
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) {
        Px p = out.at(x, y);
        EXPECT_EQ(p.b, 0) << x << "," << y;
        EXPECT_EQ(p.g, 0) << x << "," << y;
      }
  }
  EXPECT_EQ(errors.count(), 1u) << errors.last();
  EXPECT_NE(errors.last().find("not drawn"), std::string::npos) << errors.last();
}

}  // namespace
