// The fades between the game's screens as they are drawn: a car chosen fades to station 1 in
// 0.25 s, a station's back button to the loading screen in 0.5 s. Frame by frame the old screen
// darkens for half the time and the new one brightens from black for the other half.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"
#include "screens/Level_Screen.h"
#include "stations/station_buttons.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

// Turns a frame number into seconds: frame 6 of a fade lies at 0.1 s.
constexpr double kFrame = 1.0 / 60;

// Averages the three colour channels of each pixel, then the pixels, on the images' own 0 to 255
// scale. The image must have at least one pixel, since the sum is divided by its area.
double meanBrightness(const eng::Image& img) {
  double sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const auto p = img.at(x, y);
      sum += (p.r + p.g + p.b) / 3.0;
    }
  return sum / (static_cast<double>(img.width) * img.height);
}

// A failed ASSERT here leaves only this helper, so the test asks HasFatalFailure() after calling
// it. The box is in the car layer's coordinates and goes through world space to view pixels before
// the touch.
void tapCarOne(GameHarness& h) {
  auto* s = h.screen<Level_Screen>();
  ASSERT_NE(s, nullptr);
  const eng::Rect box = s->cars[1].body->getBoundingBox();
  const eng::Vec2 view = h.host().glToView(s->carLayer->convertToWorldSpace({box.getMidX(), box.getMidY()}));
  h.host().touchDown(0, view);
  h.frames(1);
  h.host().touchUp(0, view);
  h.frames(1);
}

struct FadeCase {
  const char* name;
  const char* from;
  std::function<void(GameHarness&)> leave;
  const char* to;
  float fade;
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class ScreenFade : public testing::TestWithParam<FadeCase> {};

TEST_P(ScreenFade, TheOldScreenDarkensAndTheNewOneBrightensFromBlack) {
  const FadeCase& c = GetParam();
  GameHarness h;
  eng::log::setEchoToStderr(false);
  h.launch(c.from, 1);
  h.wait(1.2);
  std::vector<std::string> asked;
  // Noting the request itself marks the exact frame at which the fade begins, whatever delay the
  // screen puts before it.
  h.engine().director().onSceneRequested = [&](const std::string& name, float) { asked.push_back(name); };
  c.leave(h);
  if (HasFatalFailure()) return;
  eng::SceneRenderer renderer;
  eng::Image frame;
  double before = 0;
  // Each pass renders before it steps, so `before` ends as the last picture ahead of the request.
  // The limit of 120 frames is two seconds.
  for (int i = 0; i < 120 && asked.empty(); ++i) {
    renderer.render(h.engine().director(), frame);
    before = meanBrightness(frame);
    h.frames(1);
  }
  h.engine().director().onSceneRequested = nullptr;
  ASSERT_EQ(asked, std::vector<std::string>{c.to});
  ASSERT_GT(before, 40) << "the old screen is not dark to begin with";

  const double d = c.fade, half = d / 2;
  // The two spare frames make the last picture one taken after the fade: 0.25 s gives 15 + 2 = 17
  // frames, 0.5 s gives 32.
  const int frames = static_cast<int>(std::lround(d * 60)) + 2;
  std::vector<double> seen;
  for (int i = 1; i <= frames; ++i) {
    h.frames(1);
    renderer.render(h.engine().director(), frame);
    seen.push_back(meanBrightness(frame));
  }
  eng::log::setEchoToStderr(true);
  EXPECT_EQ(h.screenName(), c.to);
  const double after = seen.back();  // the new screen, uncovered
  ASSERT_GT(after, 40);
  // Frame i is stored at seen[i - 1]. For 0.25 s the middle is 0.125 s, so frames 1 to 7 darken
  // and 8 to 14 brighten; frame 15 lies at the end and meets neither branch. Frame 6, at 0.1 s,
  // should keep 1 - 0.1 / 0.125 = 20 % of the old brightness.
  for (int i = 1; i < frames - 1; ++i) {
    const double t = i * kFrame;
    SCOPED_TRACE(testing::Message() << "frame " << i << " of the fade");
    if (t < half - 1e-9) {
      EXPECT_NEAR(seen[i - 1], before * (1 - t / half), 0.04 * before) << "the old screen, darkening";
    } else if (t < d - 1e-9) {
      EXPECT_NEAR(seen[i - 1], after * ((t - half) / half), 0.04 * after) << "the new screen, from black";
    }
  }
  // Through black: the darkest frame lies at the middle, within a frame.
  const auto darkest = std::min_element(seen.begin(), seen.end()) - seen.begin();
  // The index counts from 0 and the frames from 1. With a middle at 7.5 frames, either frame 7 or
  // frame 8 passes.
  EXPECT_NEAR((darkest + 1) * kFrame, half, kFrame + 1e-9);
  EXPECT_LT(seen[static_cast<std::size_t>(darkest)], 0.15 * std::max(before, after));
}

const FadeCase kFades[] = {
    {"CarChosenFadesToStation1InAQuarterSecond", "Level_Screen", tapCarOne, "Level_1", 0.25f},
    {"Station4BackButtonFadesToLoadingInHalfASecond", "Level_4",
     [](GameHarness& h) { h.tapView(game::kBackButtonView); }, "Loading_Screen", 0.5f},
};

INSTANTIATE_TEST_SUITE_P(Game, ScreenFade, testing::ValuesIn(kFades),
                         [](const testing::TestParamInfo<FadeCase>& i) { return std::string(i.param.name); });

}  // namespace
