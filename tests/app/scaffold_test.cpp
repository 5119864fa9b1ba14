// The pattern every screen follows: the touch gate, the key listener, the scene factory and the
// move to another screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/game_state.h"
#include "app/screen_registry.h"
#include "app/screen_scaffold.h"
#include "engine/core/action.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

// A screen that counts what reaches it and closes the gate on every tap it is given.
class GateProbe : public ScreenLayer {
 public:
  static inline float gateDelay = 0.5f;
  static inline bool failBuild = false;

  const char* className() const override { return "GateProbe"; }
  bool init() override {
    if (failBuild) return false;
    registerTouchListener();
    registerKeyListener();
    return true;
  }
  void onTouchesBegan(const eng::Touches& t) override {
    ++began;
    lastPoint = touchPoint(t);
    if (gateDelay > 0) setToucheOff(gateDelay);
  }
  void onTouchesMoved(const eng::Touches&) override { ++moved; }
  void onTouchesEnded(const eng::Touches&) override { ++ended; }
  void onKeyReleased(int code) override {
    if (isBackKey(code)) ++backKeys;
  }
  void enableKeypad() override {
    ++keypadEnabled;
    ScreenLayer::enableKeypad();
  }
  bool leave(const std::string& to) { return leaveAfter(0.5f, to, 0.5f); }
  bool leaveNow(const std::string& to) { return gotoScreen(to, 0.5f); }
  bool claim() { return beginLeaving(); }

  int began = 0, moved = 0, ended = 0, backKeys = 0, keypadEnabled = 0;
  eng::Vec2 lastPoint;
};

class ScaffoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GateProbe::gateDelay = 0.5f;
    GateProbe::failBuild = false;
    game::registerScreen("GateProbe", [] { return ScreenLayer::makeScene<GateProbe>(); });
    h.launch("GateProbe");
    h.engine().director().onSceneRequested = [this](const std::string& name, float fade) {
      requests.emplace_back(name, fade);
    };
    probe = h.screen<GateProbe>();
    ASSERT_NE(probe, nullptr);
  }
  GameHarness h;
  GateProbe* probe = nullptr;
  std::vector<std::pair<std::string, float>> requests;
};

TEST_F(ScaffoldTest, TouchesArriveInTheScreensOwnSpace) {
  h.tap({300, 200});
  EXPECT_EQ(probe->began, 1);
  EXPECT_NEAR(probe->lastPoint.x, 300, 0.01);
  EXPECT_NEAR(probe->lastPoint.y, 200, 0.01);
}

// The tap that closes the gate loses its own end; a second tap within the delay is not seen at
// all, neither its begin nor its moves nor its end.
TEST_F(ScaffoldTest, ClosedGateDropsASecondTapCompletely) {
  h.down({100, 100});
  h.frames(1);
  h.up({100, 100});
  h.frames(1);
  EXPECT_EQ(probe->began, 1);
  EXPECT_EQ(probe->ended, 0);

  h.wait(0.2);
  h.drag({200, 200}, {300, 300}, 0.1);
  EXPECT_EQ(probe->began, 1);
  EXPECT_EQ(probe->moved, 0);
  EXPECT_EQ(probe->ended, 0);

  h.wait(0.5);
  h.tap({200, 200});
  EXPECT_EQ(probe->began, 2);
}

// Closing the gate again while it is closed cancels the pending re-opening: the delay runs from
// the second call.
TEST_F(ScaffoldTest, ClosingAgainRestartsTheDelay) {
  h.tap({100, 100});  // closed at about t0 for 0.5 s
  double t0 = h.now();
  h.wait(0.3);
  probe->setToucheOff(0.5f);
  double t1 = h.now();
  h.host().advanceTo(t0 + 0.6);  // the first delay is over, the second is not
  h.tap({100, 100});
  EXPECT_EQ(probe->began, 1);
  EXPECT_LT(h.now(), t1 + 0.5);
  h.host().advanceTo(t1 + 0.55);
  h.tap({100, 100});
  EXPECT_EQ(probe->began, 2);
}

TEST_F(ScaffoldTest, TheGatesCallbackOpensOnlyForATimeThatPassed) {
  probe->setTouche(0);
  EXPECT_FALSE(probe->touchListener()->isEnabled());
  probe->setTouche(1.0f / 60);
  EXPECT_TRUE(probe->touchListener()->isEnabled());
}

TEST_F(ScaffoldTest, BackKeyIsHeardUnlessAModalPopupIsUp) {
  h.backKey();
  EXPECT_EQ(probe->backKeys, 1);
  h.host().key(42);  // any other key
  EXPECT_EQ(probe->backKeys, 1);
  isReviewRunning = true;
  h.backKey();
  EXPECT_EQ(probe->backKeys, 1);
}

TEST_F(ScaffoldTest, KeypadIsEnabledOnceAfterOneSecond) {
  EXPECT_TRUE(probe->keyListener()->isEnabled());  // active from the start
  h.wait(0.9);
  EXPECT_EQ(probe->keypadEnabled, 0);
  h.wait(0.2);
  EXPECT_EQ(probe->keypadEnabled, 1);
  h.wait(2.0);
  EXPECT_EQ(probe->keypadEnabled, 1);
}

// A button's way out: wait, then one request for the next screen with its fade.
TEST_F(ScaffoldTest, LeavingWaitsThenFades) {
  probe->leave("Loading_Screen");
  h.wait(0.45);
  EXPECT_TRUE(requests.empty());
  h.wait(0.1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests[0].second, 0.5f);
}

// The first request wins; after it the screen takes no touch and no key again, and every later
// request is refused, wherever it comes from.
class ScaffoldLeaving : public ScaffoldTest, public testing::WithParamInterface<bool> {};

TEST_P(ScaffoldLeaving, AScreenLeavesOnceAndThenHearsNothing) {
  const bool atOnce = GetParam();
  EXPECT_FALSE(probe->isLeaving());
  EXPECT_TRUE(atOnce ? probe->leaveNow("Loading_Screen") : probe->leave("Loading_Screen"));
  EXPECT_TRUE(probe->isLeaving());
  EXPECT_FALSE(probe->leaveNow("Main_Scrren"));
  EXPECT_FALSE(probe->leave("Level_1"));
  EXPECT_FALSE(probe->claim());
  probe->setTouche(1.0f);  // a gate re-opening that was pending, or a screen's own call
  probe->enableKeypad();
  EXPECT_FALSE(probe->touchListener()->isEnabled());
  EXPECT_FALSE(probe->keyListener()->isEnabled());
  h.backKey();
  EXPECT_EQ(probe->backKeys, 0);
  h.frames(40);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, "Loading_Screen");
}

INSTANTIATE_TEST_SUITE_P(NowOrAfterAWait, ScaffoldLeaving, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "AtOnce" : "AfterAWait"; });

// A step that asks at its own end (the photo) closes the screen first; its one request is taken.
TEST_F(ScaffoldTest, AClaimedExitTakesOneLaterRequest) {
  EXPECT_TRUE(probe->claim());
  EXPECT_TRUE(probe->isLeaving());
  EXPECT_FALSE(probe->claim());
  EXPECT_FALSE(probe->touchListener()->isEnabled());
  h.tap({100, 100});
  EXPECT_EQ(probe->began, 0);
  EXPECT_TRUE(probe->leave("Level_5"));
  EXPECT_FALSE(probe->leaveNow("Loading_Screen"));
  h.wait(0.6);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].first, "Level_5");
}

TEST_F(ScaffoldTest, AFailedBuildGivesAnEmptyScene) {
  GateProbe::failBuild = true;
  auto scene = game::sceneFor("GateProbe");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->getChildren().empty());
  GateProbe::failBuild = false;
}

TEST_F(ScaffoldTest, AnUnknownScreenGivesAnEmptyScene) {
  auto scene = game::sceneFor("No_Such_Screen");
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->getChildren().empty());
}

TEST(Parking, HidesFarOffScreenWithFreshNumbers) {
  GameHarness h;
  h.launch("Loading_Screen");
  auto node = eng::Node::create();
  node->setScale(0.5f);
  std::vector<eng::Vec2> seen;
  for (int i = 0; i < 20; ++i) {
    game::park(node.get());
    eng::Vec2 p = node->getPosition();
    EXPECT_GE(p.x, 9000);
    EXPECT_LT(p.x, 10000);
    EXPECT_GE(p.y, 9000);
    EXPECT_LT(p.y, 10000);
    EXPECT_EQ(p.x, std::floor(p.x));
    seen.push_back(p);
  }
  EXPECT_EQ(node->getScale(), 0.5f);
  std::sort(seen.begin(), seen.end(), [](auto a, auto b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 15);
}

}  // namespace
