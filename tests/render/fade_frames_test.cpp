// A fade of d seconds as the player sees it, frame by frame through the software renderer: the
// old scene darkens for d/2, the new one brightens from black for d/2, no frame mixes the two, and
// then the new scene shows plainly. The screens fade by 0.25 s (a car chosen) and 0.5 s (every
// other change).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/director.h"
#include "render_support.h"

namespace {

using render_test::EngineFixture;
using render_test::Px;

constexpr double kFrame = 1.0 / 60;
constexpr int kW = 64, kH = 36;

// Which scene a frame shows and how bright: the old one is white, the new one green.
struct Seen {
  enum Which { old, fresh, black } which;
  double level;  // 0-1 of the scene's own brightness
};

Seen look(const eng::Image& frame) {
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const Px p = frame.at(x, y);
      r += p.r, g += p.g, b += p.b;
    }
  const double n = static_cast<double>(frame.width) * frame.height;
  r /= n, g /= n, b /= n;
  if (r < 0.5 && g < 0.5) return {Seen::black, 0};
  if (r < 0.5) return {Seen::fresh, g / 200.0};
  EXPECT_NEAR(r, g, 0.5) << "a frame mixes the two scenes";
  return {Seen::old, r / 255.0};
}

class FadeFrames : public EngineFixture, public testing::WithParamInterface<float> {
 protected:
  std::shared_ptr<eng::Scene> solidScene(Px colour) {
    auto scene = eng::Scene::create();
    auto picture = std::make_shared<eng::Texture>(render_test::solid(kW, kH, colour), "solid");
    auto sprite = eng::Sprite::createWithTexture(picture);
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite, 0);
    return scene;
  }
  Seen frame() {
    eng::Image out;
    renderer.render(engine->director(), out);
    EXPECT_EQ(out.width, kW);
    return look(out);
  }
};

TEST_P(FadeFrames, HalfOutHalfInThroughBlackOnTheFramesDrawn) {
  const double d = GetParam(), half = d / 2;
  auto& director = engine->director();
  director.setHostFrameSize({kW, kH});
  director.runWithScene(solidScene({255, 255, 255, 255}));
  director.mainLoop();
  ASSERT_EQ(frame().which, Seen::old);
  EXPECT_NEAR(frame().level, 1.0, 0.01);

  director.replaceScene(solidScene({0, 200, 0, 255}), static_cast<float>(d));
  std::vector<Seen> seen;
  for (int i = 1; i <= static_cast<int>(std::ceil(d * 60)) + 3; ++i) {
    director.mainLoop();
    seen.push_back(frame());
  }

  // Frame i is drawn i frames into the fade: the cover rises to black at d/2 and falls again.
  int oldFrames = 0, freshFrames = 0, darkest = 0;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const double t = static_cast<double>(k + 1) * kFrame;
    SCOPED_TRACE(testing::Message() << "frame " << k + 1 << " of the fade, t = " << t);
    const double cover = t >= d - 1e-9 ? 0 : t < half ? t / half : 1 - (t - half) / half;
    const Seen& s = seen[k];
    if (t < half - 1e-9) {
      EXPECT_EQ(s.which, Seen::old) << "the first half shows the old scene";
      ++oldFrames;
    } else if (cover < 1 - 1e-9) {
      EXPECT_EQ(s.which, Seen::fresh) << "the second half shows the new scene";
      freshFrames += t < d - 1e-9;
    }
    EXPECT_NEAR(s.level, 1 - cover, 2.0 / 255) << "brightness";
    if (k > 0 && t < half - 1e-9) {
      EXPECT_LT(s.level, seen[k - 1].level) << "the old scene darkens every frame";
    }
    if (k > 0 && t > half + kFrame && t < d - 1e-9) {
      EXPECT_GT(s.level, seen[k - 1].level) << "the new one brightens every frame";
    }
    if (s.level < seen[static_cast<std::size_t>(darkest)].level) darkest = static_cast<int>(k);
  }
  // Through black: the darkest frame is the middle one (or, off the frame grid, next to it), and
  // the two halves take as many frames each.
  EXPECT_LE(seen[static_cast<std::size_t>(darkest)].level, kFrame / half + 0.01);
  EXPECT_NEAR((darkest + 1) * kFrame, half, kFrame);
  EXPECT_NEAR(oldFrames, freshFrames, 1);
  EXPECT_NEAR(oldFrames, half * 60, 1);
  // Once the fade is over, the new scene shows plainly.
  EXPECT_FALSE(director.isInTransition());
  EXPECT_EQ(seen.back().which, Seen::fresh);
  EXPECT_NEAR(seen.back().level, 1.0, 0.01);
  const auto inFade = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.level < 0.99; });
  EXPECT_NEAR(inFade, d * 60 - 1, 1) << "the fade takes d seconds of frames";
}

INSTANTIATE_TEST_SUITE_P(ScreenFades, FadeFrames, testing::Values(0.25f, 0.5f),
                         [](const testing::TestParamInfo<float>& i) {
                           return "Fade" + std::to_string(static_cast<int>(std::lround(i.param * 100))) + "Hundredths";
                         });

// After the frame size has changed, the first fade's outgoing scene was laid out for the old
// visible area: it is drawn whole, scaled to fit and centred in the new one, until the new scene
// (laid out for the new area) takes over.
TEST_F(EngineFixture, AfterAFrameSizeChangeTheOutgoingSceneIsDrawnWholeAndCentred) {
  auto& director = engine->director();
  director.setOpenGLView(std::make_unique<eng::View>("test", eng::Size{kW, kH}));
  director.getOpenGLView()->setDesignResolutionSize(kW, kH, eng::ResolutionPolicy::FIXED_HEIGHT);
  auto scene = [&](Px colour) {
    auto s = eng::Scene::create();  // laid out for the visible area of its time, which it fills
    eng::Size area = director.getVisibleSize();
    auto sprite = eng::Sprite::createWithTexture(std::make_shared<eng::Texture>(
        render_test::solid(static_cast<int>(area.width), static_cast<int>(area.height), colour), "solid"));
    sprite->setAnchorPoint({0, 0});
    s->addChild(sprite, 0);
    return s;
  };
  director.runWithScene(scene({255, 255, 255, 255}));
  director.mainLoop();

  // Twice as wide: the game applies the new size, then builds the next scene.
  director.setHostFrameSize({2 * kW, kH});
  director.getOpenGLView()->setFrameSize({2 * kW, kH});
  director.getOpenGLView()->setDesignResolutionSize(kW, kH, eng::ResolutionPolicy::FIXED_HEIGHT);
  director.replaceScene(scene({0, 200, 0, 255}), 1.0f);
  director.mainLoop();
  eng::Image out;
  renderer.render(director, out);
  ASSERT_EQ(out.width, 2 * kW);
  const int mid = kH / 2;
  EXPECT_EQ(out.at(kW / 2 - 2, mid).r, 0) << "the band left of the old scene";
  EXPECT_GT(out.at(kW / 2 + 2, mid).r, 200) << "the old scene, centred";
  EXPECT_GT(out.at(kW + kW / 2 - 2, mid).r, 200);
  EXPECT_EQ(out.at(kW + kW / 2 + 2, mid).r, 0) << "the band right of it";

  for (int i = 0; i < 60; ++i) director.mainLoop();
  renderer.render(director, out);
  EXPECT_GT(out.at(1, mid).g, 150) << "the new scene fills the new frame";
  EXPECT_GT(out.at(2 * kW - 2, mid).g, 150);
}

}  // namespace
