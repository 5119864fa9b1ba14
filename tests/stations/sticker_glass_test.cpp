// Stickers lie on the painted body only: through a stickered car's windows the seats and the
// driver look exactly as they do on a car without a sticker, in the paint shop and at station 5.

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "engine/core/context.h"
#include "level_4_test_support.h"
#include "stations/Level_5.h"

using namespace level4_test;

namespace {

// Body pixels (x, y up) of the windows' glass: faint body alpha all round, away from the body's
// own soft edge.
std::vector<Vec2> glassPixels(const eng::Image& body) {
  auto glass = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= body.width || y >= body.height) return false;
    int a = body.at(x, y).a;
    return a > 18 && a < 76;
  };
  std::vector<Vec2> out;
  for (int y = 1; y + 1 < body.height; ++y)
    for (int x = 1; x + 1 < body.width; ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = glass(x + dx, y + dy);
      if (all) out.push_back({x + 0.5f, static_cast<float>(body.height - 1 - y) + 0.5f});
    }
  return out;
}

// The screen's pixels over the windows of the car whose body is `body`.
std::vector<Px> windowsOnScreen(const eng::Image& shot, const eng::Node* body, const std::vector<Vec2>& glass) {
  std::vector<Px> out;
  for (Vec2 g : glass) out.push_back(pixelAt(shot, body->convertToWorldSpace(g)).value_or(Px{0, 0, 0, 0}));
  return out;
}

struct Differs {
  int pixels = 0, worst = 0;
};
Differs compare(const std::vector<Px>& a, const std::vector<Px>& b) {
  Differs d;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int w = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b)});
    if (w > 2) ++d.pixels;
    d.worst = std::max(d.worst, w);
  }
  return d;
}

class StickerGlass : public testing::TestWithParam<int> {};

TEST_P(StickerGlass, TheWindowsOfAStickeredCarLookAsThoseOfACarWithoutOne) {
  const int car = GetParam();
  SKIP_WITHOUT_PIXEL_ASSETS(car);
  auto silhouette = Silhouette::of(car);
  ASSERT_TRUE(silhouette);
  const auto glass = glassPixels(silhouette->body);
  ASSERT_GT(glass.size(), 1000u) << "car " << car << " should have windows of glass";

  Visit v(car);
  std::vector<Px> bare4, bare5;
  for (int sticker = 0; sticker <= 10; ++sticker) {
    SCOPED_TRACE("car " + std::to_string(car) + ", sticker " + std::to_string(sticker));
    // The paint shop, built with the sticker already chosen (as on a second visit).
    Car_Texture = sticker;
    v.reenter();
    auto at4 = windowsOnScreen(v.screenshot(), v.s->carLayers.body, glass);
    // Station 5 while the car stands, before its burst.
    v.h.engine().director().replaceScene(game::sceneFor("Level_5"));
    v.h.frames(2);
    auto* s5 = v.h.screen<Level_5>();
    ASSERT_NE(s5, nullptr);
    v.h.wait(5.0);
    auto at5 = windowsOnScreen(v.screenshot(), s5->carLayers.body, glass);
    if (sticker == 0) {
      bare4 = at4, bare5 = at5;
      continue;
    }
    auto d4 = compare(at4, bare4), d5 = compare(at5, bare5);
    EXPECT_EQ(d4.pixels, 0) << "station 4: window pixels off by up to " << d4.worst << " levels";
    EXPECT_EQ(d5.pixels, 0) << "station 5: window pixels off by up to " << d5.worst << " levels";
  }
}

INSTANTIATE_TEST_SUITE_P(Cars, StickerGlass, testing::Range(1, gamedata::kCarCount + 1));

}  // namespace
