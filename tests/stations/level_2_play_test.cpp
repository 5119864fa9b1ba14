// The whole repair bay played through touches, for several cars and task orders: each task ends
// once, the next button appears only after the fifth with the full-screen burst, its cheer comes
// a second later, and the next button leads to station 3.

#include <gtest/gtest.h>

#include "app/metrics.h"
#include "level_2_test_driver.h"

namespace level2_test {
namespace {

enum class Step { hammer, sponge, torch, frontTyre, backTyre, nozzle };

struct PlayCase {
  int car;
  std::vector<Step> order;
};

// How long after the step's last move its task ends.
double endsAfter(Step s) {
  switch (s) {
    case Step::hammer: return 2.0;
    case Step::frontTyre:
    case Step::backTyre:
    case Step::nozzle: return 3.0;
    default: return 0;
  }
}

struct TimedCall {
  std::string name;
  double at;
};

void PrintTo(const PlayCase& c, std::ostream* os) { *os << "car " << c.car << ", " << c.order.size() << " steps"; }

class Level2Play : public ::testing::TestWithParam<PlayCase> {};

// A screen not written yet answers with a named placeholder, so its request can be seen.
class Placeholder : public eng::Layer {
 public:
  const char* className() const override { return "Level_3"; }
};

TEST_P(Level2Play, FiveTasksInAnyOrderThenTheNextButtonLeadsToStationThree) {
  const PlayCase& c = GetParam();
  if (!game::hasScreen("Level_3"))
    game::registerScreen("Level_3", [] {
      auto scene = eng::Scene::create();
      scene->addChild(std::make_shared<Placeholder>(), 0);
      return scene;
    });
  Driver d(c.car);
  std::vector<TimedCall> calls;
  d.h.audio().onCall = [&](const eng::AudioCall& call) {
    if (call.kind == eng::AudioCall::Kind::playEffect) calls.push_back({call.name, d.h.now()});
  };
  d.settle();
  Level_2* L = d.L();
  ASSERT_NE(nullptr, L);
  EXPECT_EQ(c.car, L->car());

  int done = 0;
  bool oneTyre = false;
  for (std::size_t i = 0; i < c.order.size(); ++i) {
    Step s = c.order[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (s) {
      case Step::hammer: d.knockOutDents(); break;
      case Step::sponge: d.wipeDirt(); break;
      case Step::torch: d.weldSpots(); break;
      case Step::frontTyre:
      case Step::backTyre: d.pumpTyre(s == Step::frontTyre); break;
      case Step::nozzle: d.fillTank(); break;
    }
    bool tyre = s == Step::frontTyre || s == Step::backTyre;
    if (!tyre || oneTyre) ++done;
    if (tyre) oneTyre = true;
    EXPECT_EQ(done, L->tasksDone);
    EXPECT_EQ(0, L->selectedTool);
    if (done < 5) {
      EXPECT_FALSE(L->buttons.next->isVisible());
      EXPECT_EQ(0, d.h.countEffect("cheer.mp3"));
    }
  }
  ASSERT_EQ(5, L->tasksDone);
  EXPECT_TRUE(L->buttons.next->isVisible());
  ASSERT_NE(nullptr, L->mainHelper->partiFull);

  // Every disc and icon is marked done; no tool is left on the screen.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(150, L->panelDiscs[i]->getOpacity()) << "disc " << i + 1;
    EXPECT_EQ(150, L->panelIcons[i]->getOpacity()) << "icon " << i + 1;
    EXPECT_TRUE(L->panelIcons[i]->isVisible());
    EXPECT_TRUE(parked(L->tools[i])) << "tool " << i + 1;
  }
  // Every target is treated.
  for (auto* dent : L->dentMarks) EXPECT_EQ(254, dent->getOpacity());
  for (auto* m : L->dirtMarks) EXPECT_EQ(0, m->getOpacity());
  for (auto* m : L->weldMarks) EXPECT_EQ(0, m->getOpacity());
  EXPECT_EQ(254, L->carLayers.frontWheel->getOpacity());
  EXPECT_EQ(254, L->carLayers.backWheel->getOpacity());
  EXPECT_TRUE(parked(L->frontTyreCover));
  EXPECT_TRUE(parked(L->backTyreCover));

  // The cheer comes with the full-screen burst, one second after the fifth task ended.
  d.h.wait(1.2);
  // A step's decisive move is its last one; its task ends endsAfter(step) later.
  double finished = d.lastMoveAt + endsAfter(c.order.back());
  int cheers = 0;
  for (auto& call : calls)
    if (call.name == "cheer.mp3") {
      ++cheers;
      EXPECT_NEAR(finished + 1.0, call.at, 3.0 / 60);
    }
  EXPECT_EQ(1, cheers);

  // The next button waits 0.5 s, then fades to station 3 in 0.5 s.
  d.requests.clear();
  d.h.tapView(game::kNextButtonView);
  double tapped = d.h.now();
  d.h.wait(0.4);
  EXPECT_TRUE(d.requests.empty());
  d.h.wait(0.2);
  ASSERT_EQ(1u, d.requests.size());
  EXPECT_EQ("Level_3", d.requests[0].screen);
  EXPECT_FLOAT_EQ(0.5f, d.requests[0].fade);
  EXPECT_NEAR(tapped + 0.5, d.requests[0].at, 3.0 / 60);
  d.h.frames(2);
  EXPECT_EQ("Level_3", d.h.screenName());
  d.h.audio().onCall = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cars, Level2Play,
    ::testing::Values(
        PlayCase{1, {Step::hammer, Step::sponge, Step::torch, Step::frontTyre, Step::backTyre, Step::nozzle}},
        PlayCase{5, {Step::nozzle, Step::backTyre, Step::frontTyre, Step::torch, Step::sponge, Step::hammer}},
        PlayCase{9, {Step::frontTyre, Step::sponge, Step::nozzle, Step::hammer, Step::torch, Step::backTyre}},
        PlayCase{3, {Step::torch, Step::hammer, Step::backTyre, Step::nozzle, Step::frontTyre, Step::sponge}},
        PlayCase{8, {Step::sponge, Step::frontTyre, Step::hammer, Step::backTyre, Step::torch, Step::nozzle}}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return "car" + std::to_string(info.param.car); });

// A finished task's disc no longer picks its tool, and the unfinished ones still do.
TEST(Level2Panel, DiscOfAFinishedTaskIgnoresTouches) {
  Driver d(5);
  d.settle();
  Level_2* L = d.L();
  d.fillTank();
  ASSERT_EQ(1, L->tasksDone);
  ASSERT_EQ(150, L->panelDiscs[4]->getOpacity());

  int taps = d.h.countEffect("tap button.mp3");
  d.pick(5);
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_EQ(taps, d.h.countEffect("tap button.mp3"));
  EXPECT_TRUE(L->panelIcons[4]->isVisible());
  EXPECT_TRUE(parked(L->tools[4]));
  d.moveTo(fingerFor(5, d.cap()));
  EXPECT_TRUE(parked(L->tools[4]));
  EXPECT_FALSE(L->fuelMeter->isVisible());
  d.release();
  EXPECT_EQ(1, L->tasksDone);

  // The pump's disc stays pickable after the first tyre and refuses touches after the second.
  d.pumpTyre(true);
  EXPECT_EQ(255, L->panelDiscs[3]->getOpacity());
  d.pick(4);
  EXPECT_EQ(4, L->selectedTool);
  d.release();
  d.pumpTyre(false);
  EXPECT_EQ(2, L->tasksDone);
  d.pick(4);
  EXPECT_EQ(0, L->selectedTool);
  d.release();
}

// A disc can be picked while it is still dropping into its slot.
TEST(Level2Panel, DiscCanBePickedWhileSlidingIn) {
  Driver d(1);
  d.h.wait(0.75);  // disc 1 is half-way down (it moves from 0.5 s to 1.0 s)
  Level_2* L = d.L();
  Vec2 at = L->panelDiscs[0]->getPosition();
  ASSERT_GT(at.y, level2::kPanelSlots[0].y + 1);
  ASSERT_LT(at.y, level2::kPanelSlots[0].y + 499);
  d.h.down(at);
  d.h.frames(1);
  EXPECT_EQ(1, L->selectedTool);
  EXPECT_FALSE(L->panelIcons[0]->isVisible());
  expectNear(at, L->tools[0]->getPosition());
}

// The back button waits 0.5 s before leaving for the loading screen; the back key leaves at once.
TEST(Level2Navigation, BackButtonWaitsBackKeyLeavesAtOnce) {
  {
    Driver d(2);
    d.settle();
    d.h.tapView(game::kBackButtonView);
    double tapped = d.h.now();
    EXPECT_EQ(1, d.h.countEffect("tap button.mp3"));
    d.h.wait(0.4);
    EXPECT_TRUE(d.requests.empty());
    d.h.wait(0.2);
    ASSERT_EQ(1u, d.requests.size());
    EXPECT_EQ("Loading_Screen", d.requests[0].screen);
    EXPECT_FLOAT_EQ(0.5f, d.requests[0].fade);
    EXPECT_NEAR(tapped + 0.5, d.requests[0].at, 3.0 / 60);
  }
  {
    Driver d(2);
    d.h.wait(1.1);  // the key listener is enabled after 1.0 s
    d.h.backKey();
    ASSERT_EQ(1u, d.requests.size());
    EXPECT_EQ("Loading_Screen", d.requests[0].screen);
    EXPECT_FLOAT_EQ(0.5f, d.requests[0].fade);
    d.h.frames(1);
    EXPECT_EQ("Loading_Screen", d.h.screenName());
  }
}

// On a wide frame the game layer sits off the screen's origin: tools and marks work in its
// coordinates, the corner buttons in the screen's.
TEST(Level2Navigation, WideFrameToolsInTheGameLayerButtonsInTheScreen) {
  Driver d(6, {2340, 1080});
  ASSERT_GT(GameLayerPositionX, 100);
  d.settle();
  Level_2* L = d.L();
  d.pick(2);
  EXPECT_EQ(2, L->selectedTool);
  d.moveTo(fingerFor(2, d.dirt(3)), 4);
  EXPECT_EQ(235, L->dirtMarks[2]->getOpacity());
  d.release();
  d.fillTank();
  EXPECT_EQ(1, L->tasksDone);
  d.h.tapView(game::kBackButtonView);
  d.h.wait(0.6);
  ASSERT_EQ(1u, d.requests.size());
  EXPECT_EQ("Loading_Screen", d.requests[0].screen);
}

// The next button is hidden until the fifth task: a tap on its place does nothing before.
TEST(Level2Navigation, HiddenNextButtonIgnoresTaps) {
  Driver d(4);
  d.settle();
  d.h.tapView(game::kNextButtonView);
  d.h.wait(1.0);
  EXPECT_TRUE(d.requests.empty());
  EXPECT_EQ(0, d.h.countEffect("tap button.mp3"));
}

}  // namespace
}  // namespace level2_test
