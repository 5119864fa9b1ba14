// Leaving happens once, on every screen: after the first request for another screen (a button,
// the back key, a timer), nothing more may ask, neither a second button nor the back key nor a
// second key release in the same frame.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "screens/Level_Screen.h"
#include "screens/Main_Scrren.h"
#include "stations/Level_1.h"
#include "stations/Level_2.h"
#include "stations/Level_3.h"
#include "stations/Level_4.h"
#include "stations/Level_5.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

using game::kBackButtonView;
using game::kNextButtonView;

struct Request {
  std::string screen;
  float fade;
};

// The next button of stations 1-3 shows once every task is done; here it is simply shown.
void showNextButton(GameHarness& h) {
  eng::Sprite* next = nullptr;
  if (auto* s = h.screen<Level_1>()) next = s->buttons.next;
  if (auto* s = h.screen<Level_2>()) next = s->buttons.next;
  if (auto* s = h.screen<Level_3>()) next = s->buttons.next;
  ASSERT_NE(next, nullptr);
  next->setVisible(true);
}

void tapCar(GameHarness& h) {
  auto* s = h.screen<Level_Screen>();
  ASSERT_NE(s, nullptr);
  const eng::Rect box = s->cars[1].body->getBoundingBox();
  const eng::Vec2 gl = s->carLayer->convertToWorldSpace({box.getMidX(), box.getMidY()});
  const eng::Vec2 view = h.host().glToView(gl);
  h.host().touchDown(0, view);
  h.frames(1);
  h.host().touchUp(0, view);
  h.frames(1);
}

void tapPlay(GameHarness& h) {
  auto* s = h.screen<Main_Scrren>();
  ASSERT_NE(s, nullptr);
  h.tap(s->playButton->getPosition());
}

// Steps frames until the screen asks for another one by itself (its timer or its progress bar).
void untilItAsks(GameHarness& h, const std::vector<Request>& requests, double limit) {
  const double end = h.now() + limit;
  while (requests.empty() && h.now() < end) h.frames(1);
  ASSERT_FALSE(requests.empty()) << "the screen never asked to leave";
}

struct LeaveCase {
  const char* name;
  const char* screen;
  double settle;                                   // seconds to wait before the first request
  std::function<void(GameHarness&)> prepare;       // may be empty
  std::function<void(GameHarness&, std::vector<Request>&)> first;
  const char* expected;                            // the one screen asked for
  float fade;
};

void backButton(GameHarness& h, std::vector<Request>&) { h.tapView(kBackButtonView); }
void nextButton(GameHarness& h, std::vector<Request>&) { h.tapView(kNextButtonView); }
// The test's own back keys follow in the same frame.
void backKey(GameHarness& h, std::vector<Request>&) { h.backKey(); }

const LeaveCase kCases[] = {
    {"CarSelectionCarThenBackKey", "Level_Screen", 0.1, nullptr,
     [](GameHarness& h, std::vector<Request>&) { tapCar(h); }, "Level_1", 0.25f},
    {"CarSelectionHomeThenBackKey", "Level_Screen", 0.1, nullptr, backButton, "Main_Scrren", 0.5f},
    {"CarSelectionBackKeyTwice", "Level_Screen", 0.1, nullptr, backKey, "Main_Scrren", 0.5f},
    {"MainMenuPlayThenBackKey", "Main_Scrren", 3.6, nullptr,
     [](GameHarness& h, std::vector<Request>&) { tapPlay(h); }, "Loading_Screen", 0.5f},
    {"SplashTimerThenBackKey", "SplashScreen", 0, nullptr,
     [](GameHarness& h, std::vector<Request>& r) { untilItAsks(h, r, 4); }, "Main_Scrren", 0},
    {"LoadingBarThenBackKey", "Loading_Screen", 0, nullptr,
     [](GameHarness& h, std::vector<Request>& r) { untilItAsks(h, r, 4); }, "Level_Screen", 0},
    {"Station1BackThenBackKey", "Level_1", 1.1, nullptr, backButton, "Loading_Screen", 0.5f},
    {"Station1NextThenBackKey", "Level_1", 1.1, showNextButton, nextButton, "Level_2", 0.5f},
    {"Station1BackKeyTwice", "Level_1", 1.1, nullptr, backKey, "Loading_Screen", 0.5f},
    {"Station2BackThenBackKey", "Level_2", 1.1, nullptr, backButton, "Loading_Screen", 0.5f},
    {"Station2NextThenBackKey", "Level_2", 1.1, showNextButton, nextButton, "Level_3", 0.5f},
    {"Station2BackKeyTwice", "Level_2", 1.1, nullptr, backKey, "Loading_Screen", 0.5f},
    {"Station3BackThenBackKey", "Level_3", 1.1, nullptr, backButton, "Loading_Screen", 0.5f},
    {"Station3NextThenBackKey", "Level_3", 1.1, showNextButton, nextButton, "Level_4", 0.5f},
    {"Station3BackKeyTwice", "Level_3", 1.1, nullptr, backKey, "Loading_Screen", 0.5f},
    {"Station4BackThenBackKey", "Level_4", 1.1, nullptr, backButton, "Loading_Screen", 0.5f},
    {"Station4PhotoThenBackKey", "Level_4", 1.1, nullptr, nextButton, "Level_5", 0.5f},
    {"Station4BackKeyTwice", "Level_4", 1.1, nullptr, backKey, "Loading_Screen", 0.5f},
    {"Station5BackThenBackKey", "Level_5", 1.1, nullptr, backButton, "Loading_Screen", 0.5f},
    {"Station5BackKeyTwice", "Level_5", 1.1, nullptr, backKey, "Loading_Screen", 0.5f},
    {"Station5TimerThenBackKey", "Level_5", 7.9, nullptr,
     [](GameHarness& h, std::vector<Request>& r) { untilItAsks(h, r, 0.5); }, "Loading_Screen", 0.5f},
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingOnce : public testing::TestWithParam<LeaveCase> {};

// The first request is taken; the back key right after it (twice in one frame, as a child's
// second hand does) and every tap after it ask for nothing, and the game ends up where the first
// request led.
TEST_P(LeavingOnce, TheFirstRequestIsTheOnlyOne) {
  const LeaveCase& c = GetParam();
  GameHarness h;
  eng::log::setEchoToStderr(false);
  h.launch(c.screen, 1);
  h.wait(c.settle);
  if (c.prepare) c.prepare(h);
  if (HasFatalFailure()) return;

  std::vector<Request> requests;
  h.engine().director().onSceneRequested = [&](const std::string& name, float fade) {
    requests.push_back({name, fade});
  };
  c.first(h, requests);
  if (HasFatalFailure()) return;
  h.backKey();
  h.backKey();
  h.frames(1);
  if (c.fade > 0) {  // a direct change has the next screen running by now, and it may be tapped
    h.tapView(kBackButtonView);
    h.tapView(kNextButtonView);
    h.backKey();
  }
  h.wait(1.2);
  h.engine().director().onSceneRequested = nullptr;
  eng::log::setEchoToStderr(true);

  ASSERT_EQ(requests.size(), 1u) << "asked: " << requests.size() << " times, last for "
                                 << (requests.empty() ? "" : requests.back().screen);
  EXPECT_EQ(requests[0].screen, c.expected);
  EXPECT_FLOAT_EQ(requests[0].fade, c.fade);
  EXPECT_EQ(h.screenName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, LeavingOnce, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
