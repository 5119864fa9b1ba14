// The rasterizer on several threads: a frame cut into bands of rows gives the bytes of one
// rasterizer, whatever the number of threads, the size and the letterbox, with every kind of
// quad, blend and clip level crossing the bands; its threads serve frame after frame and other row
// work.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <random>

#include "engine/render/parallel_rasterizer.h"
#include "engine/render/renderer.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

// A soft disc with a gradient, clear around it; and a picture with hard alpha, for stencils.
std::shared_ptr<Texture> softDisc(int size) {
  return std::make_shared<Texture>(makeImage(size, size, [size](int x, int y) -> Px {
    double r = size / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r, d = std::sqrt(dx * dx + dy * dy) / r;
    auto a = static_cast<uint8_t>(d >= 1 ? 0 : (1 - d) * 255);
    return {static_cast<uint8_t>(a * x / size), static_cast<uint8_t>(a * y / size), static_cast<uint8_t>(a / 2), a};
  }), "disc");
}
std::shared_ptr<Texture> checker(int w, int h) {
  return std::make_shared<Texture>(makeImage(w, h, [](int x, int y) -> Px {
    bool on = ((x / 5) + (y / 5)) % 2 == 0;
    return on ? Px{250, 120, 30, 255} : Px{0, 0, 0, 0};
  }), "checker");
}

// A frame of many quads at random places, sizes and turns, tinted, faded and added, with a clip
// level, an inverted one inside it and one at an alpha threshold, all crossing many rows.
DrawList busyFrame(unsigned seed, float unitsW, float unitsH) {
  std::mt19937 rng(seed);
  auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto disc = softDisc(48), check = checker(60, 40);
  auto bg = std::make_shared<Texture>(makeImage(64, 36, [](int x, int y) -> Px {
    return {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 7), 90, 255};
  }), "bg");
  DrawList list;
  Renderer r(list);
  r.drawTexture(bg, {0, 0, 64, 36}, {0, 0, 64, 36}, Affine{unitsW / 64, 0, 0, unitsH / 36, 0, 0});
  auto scatter = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const float turn = real(-3.2f, 3.2f), k = real(0.3f, 2.5f);
      const Affine at{k * std::cos(turn), k * std::sin(turn), -k * std::sin(turn), k * std::cos(turn),
                      real(-20, unitsW), real(-20, unitsH)};
      const bool disc1 = i % 3 != 0;
      const auto& t = disc1 ? disc : check;
      const Rect src{0, 0, float(t->width), float(t->height)};
      r.drawTexture(t, src, src, at, Color3B{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())},
                    static_cast<uint8_t>(120 + rng() % 136), i % 4 == 0 ? BlendMode::additive : BlendMode::normal,
                    i % 5 == 0, i % 7 == 0);
    }
  };
  scatter(40);
  r.beginClip(1, false);
  r.drawTexture(check, {0, 0, 60, 40}, {0, 0, 60, 40}, Affine{unitsW / 80, 0.3f, -0.2f, unitsH / 50, 10, 8});
  r.beginClipContent();
  scatter(15);
  r.beginClip(0.3f, true);
  r.drawTexture(disc, {0, 0, 48, 48}, {0, 0, 48, 48}, Affine{2.2f, 0, 0, 2.6f, unitsW / 3, unitsH / 4});
  r.beginClipContent();
  scatter(15);
  r.fillRect({0, 0, unitsW, unitsH}, Affine::identity(), {0, 40, 0, 60});
  r.endClip();
  r.endClip();
  r.fillRect({0, 0, unitsW, unitsH}, Affine::identity(), {0, 0, 0, 70});  // a fade's cover
  return list;
}

TEST(ParallelRasterizer, DrawsTheBytesOfOneRasterizerWhateverTheThreads) {
  struct Case {
    int w, h;
    float unitsW, unitsH;
  };
  // Scales below, at and above one pixel a unit; letterboxed both ways; rows that do not divide.
  const Case cases[] = {{320, 180, 320, 180}, {397, 233, 220, 124}, {301, 400, 200, 120}, {250, 97, 400, 150}};
  for (const Case& c : cases) {
    const DrawList list = busyFrame(static_cast<unsigned>(c.w * 31 + c.h), c.unitsW, c.unitsH);
    const FrameTarget target = FrameTarget::letterboxed(c.w, c.h, c.unitsW, c.unitsH);
    Rasterizer one;
    Image expected;
    one.drawFrame(list, target, expected);
    for (int threads : {1, 2, 3, 4, 7}) {
      ParallelRasterizer many(threads);
      ASSERT_EQ(many.threads(), threads);
      for (int frame = 0; frame < 2; ++frame) {  // and again, on threads that drew a frame already
        Image got;
        many.drawFrame(list, target, got);
        EXPECT_TRUE(got.rgba == expected.rgba) << c.w << "x" << c.h << " on " << threads << " threads, frame " << frame;
      }
      // A band's clip boxes hold only its rows, so it may visit fewer, never more.
      Rasterizer counted;
      Image scratch;
      counted.drawFrame(list, target, scratch);
      EXPECT_LE(many.takeFragments(), 2 * counted.takeFragments());
    }
  }
}

TEST(ParallelRasterizer, RunsOtherRowWorkOverEveryRowOnce) {
  ParallelRasterizer raster(4);
  for (int rows : {1, 31, 1080}) {
    std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
    raster.forEachBand(rows, [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y) ++seen[static_cast<std::size_t>(y)];
    });
    for (int y = 0; y < rows; ++y) ASSERT_EQ(seen[static_cast<std::size_t>(y)], 1) << "row " << y << " of " << rows;
  }
  EXPECT_EQ(raster.description(), "software, 4 threads");
}

}  // namespace
