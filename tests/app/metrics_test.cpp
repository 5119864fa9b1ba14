// The screen metrics of the frames the game meets, and how start-up hands them to the view.

#include <gtest/gtest.h>

#include "app/metrics.h"
#include "engine/core/view.h"
#include "support/game_harness.h"

namespace {

struct FrameCase {
  const char* name;
  eng::Size frame;
  game::Fit fit;
  eng::Size screen;
  eng::Size view;
  float layerX, layerY, longDiff;
};

// Frames from phones and tablets of every common shape, a frame exactly at the long-device
// threshold, and a portrait frame.
const FrameCase kFrames[] = {
    {"design", {1136, 640}, game::Fit::fixedWidth, {1136, 640}, {1136, 640}, 0, 0, 0},
    {"tablet_4_3", {2048, 1536}, game::Fit::fixedWidth, {1136, 640}, {1136, 852}, 0, 106, 0},
    {"tablet_16_10", {2560, 1600}, game::Fit::fixedWidth, {1136, 640}, {1136, 710}, 0, 35, 0},
    {"hd_16_9", {1920, 1080}, game::Fit::fixedHeight, {1136, 640}, {1137.7778f, 640}, 0.8888889f, 0, 0},
    {"long_phone", {2340, 1080}, game::Fit::fixedHeight, {1136, 640}, {1386.6666f, 640}, 125.3333f, 0, 35},
    {"threshold_1171", {1171, 640}, game::Fit::fixedHeight, {1136, 640}, {1171, 640}, 17.5f, 0, 0},
    {"just_over_threshold", {1172, 640}, game::Fit::fixedHeight, {1136, 640}, {1172, 640}, 18, 0, 35},
    {"portrait", {1080, 1920}, game::Fit::fixedWidth, {640, 1136}, {1136, 2019.5555f}, 0, 689.7778f, 0},
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class MetricsTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(MetricsTest, ComputedFromTheFrame) {
  const FrameCase& c = GetParam();
  game::resetMetrics();
  EXPECT_EQ(game::computeMetrics(c.frame.width, c.frame.height), c.fit);
  EXPECT_EQ(screenSize, c.screen);
  EXPECT_NEAR(ViewResolutionSize.width, c.view.width, 1e-3);
  EXPECT_NEAR(ViewResolutionSize.height, c.view.height, 1e-3);
  EXPECT_NEAR(GameLayerPositionX, c.layerX, 1e-3);
  EXPECT_NEAR(GameLayerPositionY, c.layerY, 1e-3);
  EXPECT_EQ(LongdeviceScaleXDiff, c.longDiff);
  EXPECT_EQ(CurscreenSize, c.frame);
  EXPECT_EQ(deviceResolutionSize, c.frame);
}

// Start-up gives the view the policy the metrics chose, so the engine's visible area is exactly
// the area the screens lay out in, and the view carries the render view's name.
TEST_P(MetricsTest, StartUpSetsTheViewToMatch) {
  const FrameCase& c = GetParam();
  testing_support::GameHarness h(c.frame);
  h.launch("Loading_Screen");
  auto* view = h.engine().director().getOpenGLView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getName(), "spinedemo");
  EXPECT_EQ(view->getResolutionPolicy(), c.fit == game::Fit::fixedWidth ? eng::ResolutionPolicy::FIXED_WIDTH
                                                                         : eng::ResolutionPolicy::FIXED_HEIGHT);
  eng::Size visible = h.engine().director().getVisibleSize();
  EXPECT_NEAR(visible.width, ViewResolutionSize.width, 1e-2);
  EXPECT_NEAR(visible.height, ViewResolutionSize.height, 1e-2);
  EXPECT_EQ(h.engine().director().getAnimationInterval(), 1.0 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(Frames, MetricsTest, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// The view-position rule keeps a point's relative place in the whole visible area.
TEST(ViewPosition, KeepsItsRelativePlace) {
  game::resetMetrics();
  game::computeMetrics(2048, 1536);
  EXPECT_EQ(game::viewPosition(568, 320), (eng::Vec2{568, 426}));
  EXPECT_EQ(game::viewPosition(1136, 640), (eng::Vec2{1136, 852}));
  game::resetMetrics();
  game::computeMetrics(2340, 1080);
  EXPECT_NEAR(game::viewPosition(1136, 320).x, 1386.6666f, 1e-3);
  EXPECT_EQ(game::gameLayerPosition().y, 0);
  EXPECT_NEAR(game::gameLayerPosition().x, 125.3333f, 1e-3);
}

// A frame size the host reports while a screen runs (a page resized, a phone turned): that screen
// keeps the metrics and the visible area it was laid out for; the next screen built takes the new
// size, worked out afresh (nothing left over from the old one, such as the long-device margin).
TEST(FrameSizeChange, AppliesFromTheNextScreenBuilt) {
  const struct {
    const char* name;
    eng::Size first, second;
  } kChanges[] = {
      {"to a long phone", {1136, 640}, {2340, 1080}},
      {"long phone to tablet", {2340, 1080}, {2048, 1536}},
      {"tablet to long phone", {2048, 1536}, {2340, 1080}},
      {"long phone to design", {2340, 1080}, {1136, 640}},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    game::resetMetrics();
    game::computeMetrics(c.second.width, c.second.height);
    const eng::Size wantView = ViewResolutionSize;
    const float wantX = GameLayerPositionX, wantY = GameLayerPositionY, wantLong = LongdeviceScaleXDiff;

    testing_support::GameHarness h(c.first);
    h.launch("Loading_Screen");
    auto& director = h.engine().director();
    const eng::Size before = ViewResolutionSize;
    const float beforeX = GameLayerPositionX, beforeY = GameLayerPositionY;
    director.setHostFrameSize(c.second);
    h.frames(2);
    EXPECT_EQ(ViewResolutionSize, before);
    EXPECT_EQ(GameLayerPositionX, beforeX);
    EXPECT_EQ(GameLayerPositionY, beforeY);
    EXPECT_EQ(director.getOpenGLView()->getFrameSize(), c.first);
    EXPECT_NEAR(director.getVisibleSize().width, before.width, 1e-2);

    h.wait(4);  // the loading screen goes on to car selection, built for the new frame
    ASSERT_EQ(h.screenName(), "Level_Screen");
    EXPECT_EQ(director.getOpenGLView()->getFrameSize(), c.second);
    EXPECT_NEAR(ViewResolutionSize.width, wantView.width, 1e-3);
    EXPECT_NEAR(ViewResolutionSize.height, wantView.height, 1e-3);
    EXPECT_NEAR(GameLayerPositionX, wantX, 1e-3);
    EXPECT_NEAR(GameLayerPositionY, wantY, 1e-3);
    EXPECT_EQ(LongdeviceScaleXDiff, wantLong);
    EXPECT_NEAR(director.getVisibleSize().width, wantView.width, 1e-2);
    EXPECT_NEAR(director.getVisibleSize().height, wantView.height, 1e-2);
    EXPECT_NEAR(director.getRunningScene()->getContentSize().width, wantView.width, 1e-2);
  }
}

}  // namespace
