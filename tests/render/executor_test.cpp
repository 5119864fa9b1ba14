// The executor interface as the software rasterizer serves it: a frame's letterbox, the box
// drawing stays in, and the per-texture state it keeps beside the textures.

#include <gtest/gtest.h>

#include <memory>

#include "engine/media/texture.h"
#include "engine/render/executor.h"
#include "engine/render/rasterizer.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

DrawCommand fill(Rect r, Color4B c) {
  DrawCommand d;
  d.kind = DrawCommand::Kind::fill;
  d.local = r;
  d.color = c;
  return d;
}

DrawCommand quad(const std::shared_ptr<const Texture>& t, Vec2 at) {
  DrawCommand d;
  d.texture = t;
  d.local = {at.x, at.y, static_cast<float>(t->width), static_cast<float>(t->height)};
  d.source = {0, 0, static_cast<float>(t->width), static_cast<float>(t->height)};
  return d;
}

TEST(FrameTarget, TheLetterboxKeepsThePicturesAspectCentredInWholePixels) {
  struct Case {
    int w, h;
    double unitsW, unitsH;
    FrameTarget expected;
  } cases[] = {
      {1136, 640, 1136, 640, {1136, 640, 0, 0, 1136, 640, 1}},               // the design size itself
      {1920, 1080, 1136, 640, {1920, 1080, 1, 0, 1917, 1080, 1080 / 640.0}},  // a band of a pixel each side
      {1000, 1000, 1136, 640, {1000, 1000, 0, 218, 1000, 563, 563 / 640.0}},  // bands above and below
      {40, 20, 10, 10, {40, 20, 10, 0, 20, 20, 2}},
      {0, 720, 1136, 640, {0, 720, 0, 0, 0, 720, 1}},                        // nothing to fit: the whole output
      {800, 600, 0, 640, {800, 600, 0, 0, 800, 600, 1}},
  };
  for (const Case& c : cases) {
    FrameTarget t = FrameTarget::letterboxed(c.w, c.h, c.unitsW, c.unitsH);
    EXPECT_EQ(t, c.expected) << c.w << "x" << c.h << " showing " << c.unitsW << " x " << c.unitsH << ": box " << t.x
                             << "," << t.y << " " << t.w << "x" << t.h << " scale " << t.scale;
  }
}

TEST(RasterizerFrame, AFrameIsBlackOutsideItsBoxAndTheListScaledInside) {
  // 10 x 10 units in a 40 x 20 output: the box is pixels 10..29 across, 2 pixels a unit.
  const FrameTarget target = FrameTarget::letterboxed(40, 20, 10, 10);
  DrawList list{fill({-50, -50, 200, 200}, {255, 0, 0, 255}),  // far larger than the box: kept inside it
                fill({0, 0, 5, 5}, {0, 0, 255, 255})};         // the bottom-left quarter of the picture
  Rasterizer raster;
  Executor& executor = raster;
  ASSERT_TRUE(executor.drawFrame(list, target));
  EXPECT_TRUE(executor.failure().empty());
  const Image& out = raster.picture();
  ASSERT_EQ(out.width, 40);
  ASSERT_EQ(out.height, 20);
  const Px black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  for (int y = 0; y < 20; ++y) {
    EXPECT_EQ(out.at(9, y), black) << "left band, row " << y;
    EXPECT_EQ(out.at(30, y), black) << "right band, row " << y;
    EXPECT_EQ(out.at(10, y), y >= 10 ? blue : red) << "row " << y;
    EXPECT_EQ(out.at(19, y), y >= 10 ? blue : red) << "row " << y;
    EXPECT_EQ(out.at(20, y), red) << "row " << y;
    EXPECT_EQ(out.at(29, y), red) << "row " << y;
  }

  // The next frame starts from black again, and a canvas drawn after it is not boxed.
  ASSERT_TRUE(raster.drawFrame({}, target));
  EXPECT_EQ(raster.picture().at(15, 15), black);
  Image canvas = solid(8, 8, {0, 0, 0, 0});
  raster.reset();
  raster.execute(DrawList{fill({0, 0, 8, 8}, {0, 255, 0, 255})}, canvas);
  EXPECT_EQ(canvas.at(0, 0), (Px{0, 255, 0, 255}));
  EXPECT_EQ(canvas.at(7, 7), (Px{0, 255, 0, 255}));
}

// Two textures, one after the other in the same storage: the second has the first one's address.
struct SameAddress {
  alignas(Texture) unsigned char storage[sizeof(Texture)];
  std::shared_ptr<const Texture> make(Image pixels, const char* name) {
    auto* t = new (storage) Texture(std::move(pixels), name);
    return {t, [](const Texture* gone) { gone->~Texture(); }};
  }
};

// The rasterizer remembers which stretches of a picture are clear; a texture that takes the
// address of one that is gone must not be drawn with what was learnt of the old one.
TEST(RasterizerTextures, ATextureAtTheAddressOfOneThatIsGoneIsLearntAnew) {
  Rasterizer raster;
  Image out(16, 16);
  SameAddress place;
  auto clearOne = place.make(solid(16, 16, {0, 0, 0, 0}), "clear.png");
  raster.execute(DrawList{quad(clearOne, {0, 0})}, out);
  EXPECT_EQ(out.at(8, 8), (Px{0, 0, 0, 0}));
  clearOne.reset();
  auto red = place.make(solid(16, 16, {255, 0, 0, 255}), "red.png");
  raster.execute(DrawList{quad(red, {0, 0})}, out);
  EXPECT_EQ(out.at(8, 8), (Px{255, 0, 0, 255}));
  red.reset();

  // Many textures come and go; the table does not keep every one of them.
  for (int i = 0; i < 1000; ++i) {
    auto t = std::make_shared<const Texture>(solid(4, 4, {0, 255, 0, 255}), "");
    raster.execute(DrawList{quad(t, {0, 0})}, out);
  }
  EXPECT_EQ(out.at(1, 14), (Px{0, 255, 0, 255}));
  EXPECT_LT(raster.texturesKnown(), 200u);
}

}  // namespace
