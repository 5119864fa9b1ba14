// The fast span loops (AVX2 where the processor has it) against the plain ones, on premultiplied
// pixels of every kind and on runs of every length, so a vector path can never draw differently.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/raster_spans.h"

using namespace eng::spans;

namespace {

// Premultiplied pixels: clear, opaque, faint, and anything between, in stretches as pictures have.
std::vector<uint32_t> pixels(std::mt19937& rng, int n) {
  std::vector<uint32_t> v(n);
  int kind = 0;
  for (int i = 0; i < n; ++i) {
    if (rng() % 6 == 0) kind = static_cast<int>(rng() % 4);
    uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? rng() % 8 : rng() % 256;
    uint32_t r = a ? rng() % (a + 1) : 0, g = a ? rng() % (a + 1) : 0, b = a ? rng() % (a + 1) : 0;
    v[i] = r | (g << 8) | (b << 16) | (a << 24);
  }
  return v;
}

// Without AVX2 the fast entry points are the plain loops: comparing them would prove nothing.
#define SKIP_WITHOUT_AVX2() \
  if (!usingAvx2()) GTEST_SKIP() << "this processor has no AVX2: the plain loops are the only ones"

TEST(RasterSpans, FastBlendAndTintMatchThePlainLoopsForEveryRunLength) {
  SKIP_WITHOUT_AVX2();
  std::mt19937 rng(7);
  for (int n = 0; n <= 70; ++n) {
    SCOPED_TRACE(n);
    auto src = pixels(rng, n), dst = pixels(rng, n);
    auto fast = dst, plainOut = dst;
    blendOver(reinterpret_cast<u32a*>(fast.data()), reinterpret_cast<u32a*>(src.data()), n);
    plain::blendOver(reinterpret_cast<u32a*>(plainOut.data()), reinterpret_cast<u32a*>(src.data()), n);
    ASSERT_EQ(fast, plainOut);

    const uint8_t m[4] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                          static_cast<uint8_t>(rng())};
    std::vector<uint32_t> a(n), b(n);
    applyColor(reinterpret_cast<u32a*>(a.data()), reinterpret_cast<u32a*>(src.data()), n, m);
    plain::applyColor(reinterpret_cast<u32a*>(b.data()), reinterpret_cast<u32a*>(src.data()), n, m);
    ASSERT_EQ(a, b);
  }
}

TEST(RasterSpans, CopyCopiesExactlyTheRunForEveryLength) {
  std::mt19937 rng(5);
  for (int n = 0; n <= 70; ++n) {
    SCOPED_TRACE(n);
    auto src = pixels(rng, n);
    std::vector<uint32_t> c(n + 1, 0xdeadbeef);
    copy(reinterpret_cast<u32a*>(c.data()), reinterpret_cast<u32a*>(src.data()), n);
    ASSERT_EQ(std::vector<uint32_t>(c.begin(), c.begin() + n), src);
    ASSERT_EQ(c[n], 0xdeadbeefu) << "copied past the end";
  }
}

TEST(RasterSpans, SwappingRedAndBlueTurnsEachPixelForEveryLengthAndInPlace) {
  std::mt19937 rng(3);
  for (int n = 0; n <= 40; ++n) {
    SCOPED_TRACE(n);
    auto src = pixels(rng, n);
    std::vector<uint32_t> out(n + 1, 0xdeadbeef), expected(n);
    for (int i = 0; i < n; ++i) {
      const uint32_t v = src[i];
      expected[i] = (v & 0xff00ff00u) | ((v & 0xff) << 16) | ((v >> 16) & 0xff);
    }
    swapRedBlue(reinterpret_cast<u32a*>(out.data()), reinterpret_cast<u32a*>(src.data()), n);
    ASSERT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + n), expected);
    ASSERT_EQ(out[n], 0xdeadbeefu) << "written past the end";
    swapRedBlue(reinterpret_cast<u32a*>(src.data()), reinterpret_cast<u32a*>(src.data()), n);
    ASSERT_EQ(src, expected) << "in place";
  }
}

TEST(RasterSpans, FastBilinearMatchesThePlainSamplerAlongAnyLine) {
  SKIP_WITHOUT_AVX2();
  std::mt19937 rng(11);
  const int tw = 57, th = 31;
  auto tex = pixels(rng, tw * th);
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    // Lines in every direction and scale, starting inside, at the edges and outside the rectangle.
    TexelBounds bd{static_cast<int>(rng() % 5), tw - 1 - static_cast<int>(rng() % 5), static_cast<int>(rng() % 5),
                   th - 1 - static_cast<int>(rng() % 5)};
    int32_t fx = static_cast<int32_t>(rng() % (70 << 16)) - (6 << 16);
    int32_t fy = static_cast<int32_t>(rng() % (40 << 16)) - (4 << 16);
    int32_t dfx = static_cast<int32_t>(rng() % (3 << 16)) - (3 << 15);
    int32_t dfy = static_cast<int32_t>(rng() % (2 << 16)) - (1 << 16);
    if (trial % 5 == 0) dfy = 0;
    if (trial % 7 == 0) dfx = 0;
    if (trial % 3 == 0) {  // one texel a pixel along a row: a sprite moved by a fraction of a pixel
      dfx = 1 << 16;
      dfy = 0;
    } else if (trial % 4 == 1) {  // scaled, not turned: along a row, up or down
      dfx = 8000 + static_cast<int32_t>(rng() % 120000);
      dfy = 0;
      if (trial % 8 == 1) fy &= ~0xffff;  // on a texel row: no rows to mix
    }
    int n = static_cast<int>(rng() % 90);
    std::vector<uint32_t> a(n), b(n);
    sampleBilinear(reinterpret_cast<u32a*>(a.data()), n, reinterpret_cast<const u32a*>(tex.data()), tw, bd, fx, fy,
                   dfx, dfy);
    plain::sampleBilinear(reinterpret_cast<u32a*>(b.data()), n, reinterpret_cast<const u32a*>(tex.data()), tw, bd,
                          fx, fy, dfx, dfy);
    ASSERT_EQ(a, b);
  }
}

TEST(RasterSpans, StencilHelpersFindAndMarkExactly) {
  std::mt19937 rng(3);
  for (int n = 0; n <= 50; ++n) {
    std::vector<uint8_t> s(n);
    for (auto& b : s) b = static_cast<uint8_t>(rng() % 4);
    for (int from = 0; from <= n; ++from)
      for (bool passing : {true, false}) {
        int want = from;
        while (want < n && ((s[want] & 3) == 1) != passing) ++want;
        ASSERT_EQ(findStencil(s.data(), from, n, 3, 1, passing), want) << n << " " << from << " " << passing;
      }
    auto px = pixels(rng, n);
    std::vector<uint8_t> marked(n, 0);
    markAlphaAbove(marked.data(), reinterpret_cast<u32a*>(px.data()), n, 12, 4);
    for (int i = 0; i < n; ++i) ASSERT_EQ(marked[i], (px[i] >> 24) > 12 ? 4 : 0) << i;
  }
}

}  // namespace
