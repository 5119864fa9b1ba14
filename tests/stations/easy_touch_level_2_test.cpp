// Easy touch at the repair bay: every task by taps alone, the tool's glide drawn frame by frame,
// the doubled hit areas with the nearer target winning, taps lost during a glide and a touch gate,
// the tool put back by a tap elsewhere, drags that still work, and nothing new with the option off.

#include <gtest/gtest.h>

#include <cmath>

#include "app/run_options.h"
#include "level_2_test_driver.h"
#include "stations/tap_to_place.h"

namespace level2_test {
namespace {

using level2::kPanelSlots;

// A tap on disc i.
void tapDisc(Driver& d, int i) { d.h.tap(d.L()->panelDiscs[i - 1]->getPosition()); }

// The bare effect names from some point on, with the particle bursts' sounds (picked at random)
// named alike.
std::vector<std::string> effectsFrom(Driver& d, std::size_t first) {
  auto all = d.h.effects();
  std::vector<std::string> out;
  for (std::size_t i = first; i < all.size(); ++i) out.push_back(all[i].rfind("burst", 0) == 0 ? "burst" : all[i]);
  return out;
}

struct CarFrame {
  int car;
  eng::Size frame;
};

class EasyTouchBay : public ::testing::TestWithParam<CarFrame> {};

TEST_P(EasyTouchBay, EveryTaskIsDoneWithTapsAlone) {
  Driver d(GetParam().car, GetParam().frame, true);
  d.settle();
  Level_2* L = d.L();
  ASSERT_NE(nullptr, L->easyTouch());

  tapDisc(d, 1);
  d.h.tap(d.dent(1));
  d.h.wait(2.5);
  EXPECT_EQ(1, L->selectedTool) << "the hammer stays in hand for the second dent";
  d.h.tap(d.dent(2));
  d.h.wait(2.5);
  EXPECT_EQ(1, L->tasksDone);
  EXPECT_EQ(8, d.h.countEffect("hammer.mp3")) << "one strike, four blows, per tap";

  tapDisc(d, 2);
  for (int k = 1; k <= 4; ++k) {
    if (parked(L->dirtMarks[k - 1])) continue;
    d.h.tap(d.dirt(k));
    d.h.wait(1.4);  // the glide, then 52 rubs
    EXPECT_TRUE(parked(L->dirtMarks[k - 1])) << "dirt mark " << k;
  }
  EXPECT_EQ(2, L->tasksDone);

  tapDisc(d, 3);
  for (int k = 1; k <= 5; ++k) {
    if (parked(L->weldMarks[k - 1])) continue;
    d.h.tap(d.weld(k));
    d.h.wait(1.4);
    EXPECT_TRUE(parked(L->weldMarks[k - 1])) << "weld spot " << k;
  }
  EXPECT_EQ(3, L->tasksDone);

  for (bool front : {true, false}) {
    tapDisc(d, 4);
    d.h.tap(d.valve(front));
    d.h.wait(3.6);
  }
  EXPECT_EQ(4, L->tasksDone);

  tapDisc(d, 5);
  d.h.tap(d.cap());
  d.h.wait(3.6);
  EXPECT_EQ(5, L->tasksDone);
  EXPECT_TRUE(L->buttons.next->isVisible());
  for (auto* dent : L->dentMarks) EXPECT_EQ(254, dent->getOpacity());
  for (auto* m : L->dirtMarks) EXPECT_EQ(0, m->getOpacity());
  for (auto* m : L->weldMarks) EXPECT_EQ(0, m->getOpacity());
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(parked(L->tools[i])) << "tool " << i + 1;
    EXPECT_FLOAT_EQ(1, L->tools[i]->getScale()) << "tool " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cars, EasyTouchBay,
                         ::testing::Values(CarFrame{1, {1136, 640}}, CarFrame{4, {2340, 1080}},
                                           CarFrame{9, {2048, 1536}}),
                         [](const auto& info) { return "car" + std::to_string(info.param.car); });

// The hammer, the pump and the nozzle: a tapped task makes the same sounds in the same order and
// at the same intervals as a finger's, and closes the same touch gates.
TEST(EasyTouchBaySameWork, AsUnderAFinger) {
  struct Played {
    std::vector<std::string> names;
    std::vector<double> gaps;
  };
  auto play = [](bool easy) {
    Driver d(6, {1136, 640}, easy);
    d.settle();
    std::vector<std::pair<std::string, double>> calls;
    d.h.audio().onCall = [&](const eng::AudioCall& c) {
      if (c.kind == eng::AudioCall::Kind::playEffect)
        calls.push_back({c.name.rfind("burst", 0) == 0 ? "burst" : c.name, d.h.now()});
    };
    std::vector<bool> gateClosed;
    auto work = [&](int tool, Vec2 target, double lasts) {
      if (easy) {
        tapDisc(d, tool);
        d.h.tap(target);
        d.h.wait(0.4);
      } else {
        d.pick(tool);
        d.moveTo(fingerFor(tool, target));
        d.release();
      }
      gateClosed.push_back(!d.L()->touchListener()->isEnabled());
      d.h.wait(lasts);
      gateClosed.push_back(!d.L()->touchListener()->isEnabled());
    };
    work(1, d.dent(1), 2.2);
    if (easy) {
      d.h.tap(d.dent(2));
      d.h.wait(0.4);
    } else {
      d.h.down(d.dent(1) + Vec2(135, -135));
      d.h.frames(1);
      d.moveTo(fingerFor(1, d.dent(2)));
      d.release();
    }
    d.h.wait(2.2);
    work(4, d.valve(true), 3.2);
    work(4, d.valve(false), 3.2);
    work(5, d.cap(), 3.2);
    EXPECT_EQ(3, d.L()->tasksDone);
    d.h.audio().onCall = nullptr;
    Played p;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      p.names.push_back(calls[i].first);
      if (i) p.gaps.push_back(calls[i].second - calls[i - 1].second);
    }
    EXPECT_EQ((std::vector<bool>{true, false, true, false, true, false, true, false}), gateClosed);
    return p;
  };
  Played finger = play(false), taps = play(true);
  EXPECT_EQ(finger.names, taps.names);
  // The intervals match, but for two kinds: the one before each pick-up's tap sound (when the
  // child reaches for the next tool is the player's own time), and the one before each of the
  // five works' first sound (two strikes, two pumpings, one filling), which the glide makes 0.4 s
  // longer.
  ASSERT_EQ(finger.gaps.size(), taps.gaps.size());
  int longer = 0;
  for (std::size_t i = 0; i < finger.gaps.size(); ++i) {
    const std::string& next = finger.names[i + 1];
    if (next == "tap button.mp3") continue;
    const double extra = taps.gaps[i] - finger.gaps[i];
    if (std::fabs(extra) < 1e-6) continue;
    ++longer;
    EXPECT_NEAR(0.4, extra, 2.5 / 60) << "before " << next << " (sound " << i + 1 << ")";
    EXPECT_TRUE(next == "hammer.mp3" || next == "Air_Pumping.mp3" || next == "GasPumpFill.mp3") << next;
  }
  EXPECT_EQ(5, longer);
}

// The picked tool waits at its disc, pulsing; the tapped tool travels to its target along a
// straight line over 0.4 s, drawn in every frame, and strikes on arrival.
TEST(EasyTouchBayGlide, TheToolWaitsAtItsDiscThenGlidesAlongAStraightLine) {
  Driver d(3, {1136, 640}, true);
  d.settle();
  Level_2* L = d.L();
  eng::Sprite* hammer = L->tools[0];
  tapDisc(d, 1);
  EXPECT_EQ(1, L->selectedTool);
  float smallest = 10, largest = 0;
  for (int f = 0; f < 90; ++f) {
    d.h.frames(1);
    smallest = std::min(smallest, hammer->getScale());
    largest = std::max(largest, hammer->getScale());
    Vec2 centre = hammer->getBoundingBox().origin + Vec2(hammer->getBoundingBox().size.width / 2,
                                                         hammer->getBoundingBox().size.height / 2);
    ASSERT_LT(centre.distance(L->panelDiscs[0]->getPosition()), 40) << "it waits at its disc";
  }
  EXPECT_LT(largest, 1.0f);
  EXPECT_GT(largest - smallest, 0.04f) << "it pulses";

  const Vec2 from = hammer->getPosition();
  const Vec2 to = fingerFor(1, d.dent(1));
  const double tapped = d.h.now();
  d.h.tap(d.dent(1));
  std::vector<Vec2> path{from};
  double struck = -1;
  for (int f = 0; f < 40 && struck < 0; ++f) {
    if (L->dentInWork == 1) struck = d.h.now();
    else path.push_back(hammer->getPosition());
    d.h.frames(1);
  }
  ASSERT_GT(struck, 0);
  EXPECT_NEAR(0.4, struck - tapped, 2.5 / 60);
  ASSERT_GE(path.size(), 20u);
  const Vec2 line = (to - from) / to.distance(from);
  for (std::size_t i = 1; i < path.size(); ++i) {
    Vec2 off = path[i] - from;
    EXPECT_LT(std::fabs(off.x * line.y - off.y * line.x), 0.5f) << "frame " << i << " off the line";
    EXPECT_LT(path[i].distance(path[i - 1]), 0.12f * to.distance(from)) << "frame " << i << " jumps";
    EXPECT_GE(path[i].distance(to), 0.0f);
  }
  EXPECT_GT(path[path.size() / 2].distance(from), 0.2f * to.distance(from));
  EXPECT_GT(path[path.size() / 2].distance(to), 0.2f * to.distance(from));
  EXPECT_FLOAT_EQ(1, hammer->getScale()) << "at its full size where it works";
}

// A tap finds a target within twice the finger rule's reach, not beyond.
TEST(EasyTouchBayReach, TwiceTheFingersReachAndNoFurther) {
  struct Case {
    int tool;
    float reach;
    Vec2 dir;
  };
  const Case cases[] = {{1, 10, {1, 0}}, {1, 10, {0, -1}}, {2, 30, {-1, 0}}, {4, 20, {0, 1}}, {5, 20, {1, 0}}};
  for (const Case& c : cases) {
    for (float factor : {1.9f, 2.1f}) {
      SCOPED_TRACE("tool " + std::to_string(c.tool) + " at " + std::to_string(factor) + " times its reach");
      Driver d(2, {1136, 640}, true);
      d.settle();
      Level_2* L = d.L();
      auto target = [&] {
        switch (c.tool) {
          case 1: return d.dent(1);
          case 2: return d.dirt(1);
          case 4: return d.valve(true);
          default: return d.cap();
        }
      }();
      tapDisc(d, c.tool);
      d.h.tap(target + c.dir * (c.reach * factor));
      d.h.wait(0.5);
      bool worked = false;
      switch (c.tool) {
        case 1: worked = L->dentInWork == 1; break;
        case 2: worked = L->dirtMarks[0]->getOpacity() < 255; break;
        case 4: worked = L->carLayers.frontWheel->getOpacity() == 254; break;
        case 5: worked = L->fuelMeter->isVisible(); break;
      }
      EXPECT_EQ(factor < 2, worked);
      if (factor > 2) {
        EXPECT_EQ(0, L->selectedTool) << "a tap elsewhere puts the tool back";
        EXPECT_TRUE(parked(L->tools[c.tool - 1]));
      }
    }
  }
}

TEST(EasyTouchBayReach, WhereTwoAreasOverlapTheNearerTargetWins) {
  Driver d(1, {1136, 640}, true);
  d.settle();
  Level_2* L = d.L();
  // Weld spots 4 and 5 lie closer together than twice the torch's reach (160).
  const Vec2 a = d.weld(4), b = d.weld(5);
  ASSERT_LT(std::fabs(a.x - b.x), 320);
  ASSERT_LT(std::fabs(a.y - b.y), 320);
  for (auto [nearer, t] : {std::pair{4, 0.4f}, std::pair{5, 0.6f}}) {
    SCOPED_TRACE("nearer spot " + std::to_string(nearer));
    tapDisc(d, 3);
    const Vec2 tapAt = a + (b - a) * t;
    const int other = nearer == 4 ? 5 : 4;
    const std::uint8_t before = L->weldMarks[other - 1]->getOpacity();
    d.h.tap(tapAt);
    d.h.wait(0.4);
    const Vec2 at = L->tools[2]->getPosition();
    const Vec2 expect = (nearer == 4 ? a : b) + Vec2(65, -80) + Vec2(-50, 75);
    EXPECT_LT(at.distance(expect), 12) << "the torch works at the nearer spot";
    d.h.wait(1.2);
    EXPECT_TRUE(parked(L->weldMarks[nearer - 1]));
    (void)before;
    d.h.tap(Driver::nowhere());  // put the torch back
  }
}

// Taps while the tool glides are ignored; taps behind a closed touch gate are lost, as a finger's.
TEST(EasyTouchBayTiming, TapsDuringAGlideOrAGateAreLost) {
  Driver d(4, {1136, 640}, true);
  d.settle();
  Level_2* L = d.L();
  tapDisc(d, 1);
  d.h.tap(d.dent(1));
  d.h.wait(0.1);
  d.h.tap(d.dent(2));  // still gliding to dent 1
  d.h.wait(0.4);
  EXPECT_EQ(1, L->dentInWork);
  d.h.wait(0.5);  // touch is off for 2 s after the strike
  d.h.tap(d.dent(2));
  d.h.wait(1.0);
  EXPECT_EQ(1, L->dentInWork);
  EXPECT_EQ(255, L->dentMarks[1]->getOpacity());
  EXPECT_EQ(1, L->selectedTool);
  d.h.wait(0.6);
  d.h.tap(d.dent(2));
  d.h.wait(0.5);
  EXPECT_EQ(2, L->dentInWork);
  d.h.wait(2.2);
  EXPECT_EQ(1, L->tasksDone);
}

// A tap elsewhere, or on the disc of the tool in hand, puts it back; a rubbed mark keeps its
// opacity; another disc swaps the tool.
TEST(EasyTouchBayPutBack, ByATapElsewhereOrOnItsDisc) {
  Driver d(7, {1136, 640}, true);
  d.settle();
  Level_2* L = d.L();
  tapDisc(d, 2);
  d.h.tap(d.dirt(1));
  d.h.wait(0.6);  // the glide and some rubbing
  d.h.tap(Driver::nowhere());
  const std::uint8_t rubbed = L->dirtMarks[0]->getOpacity();
  EXPECT_LT(rubbed, 255);
  EXPECT_GT(rubbed, 0);
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_TRUE(parked(L->tools[1]));
  EXPECT_TRUE(L->panelIcons[1]->isVisible());
  d.h.wait(0.5);
  EXPECT_EQ(rubbed, L->dirtMarks[0]->getOpacity()) << "the rubbing stopped";

  tapDisc(d, 3);
  EXPECT_EQ(3, L->selectedTool);
  tapDisc(d, 3);
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_TRUE(parked(L->tools[2]));
  EXPECT_FLOAT_EQ(1, L->tools[2]->getScale());

  tapDisc(d, 4);
  tapDisc(d, 5);
  EXPECT_EQ(5, L->selectedTool);
  EXPECT_TRUE(parked(L->tools[3])) << "the pump went back before the nozzle came";
  EXPECT_TRUE(L->panelIcons[3]->isVisible());
}

// With easy touch a finger's drag is still a drag: from a disc, and, with the hammer still in
// hand after its first strike, from anywhere.
TEST(EasyTouchBayDrag, DragsWorkAsWithoutIt) {
  Driver d(8, {1136, 640}, true);
  d.settle();
  Level_2* L = d.L();
  d.pumpTyre(true);
  EXPECT_EQ(254, L->carLayers.frontWheel->getOpacity());
  d.knockOutDents();
  EXPECT_EQ(1, L->tasksDone);
  d.wipeDirt();
  EXPECT_EQ(2, L->tasksDone);
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_FLOAT_EQ(1, L->tools[1]->getScale());
}

// A tap whose finger was down while the touch gate closed and opened again is lost whole.
TEST(EasyTouchBayTiming, ATapThatSawTheGateCloseIsLost) {
  Driver d(2, {1136, 640}, true);
  d.settle();
  Level_2* L = d.L();
  tapDisc(d, 5);
  d.h.down(d.cap());
  d.h.frames(1);
  L->setToucheOff(0.1f);
  d.h.wait(0.2);
  d.h.up(d.cap());
  d.h.wait(0.6);
  EXPECT_FALSE(L->fuelMeter->isVisible());
  EXPECT_EQ(5, L->selectedTool) << "nor did it put the nozzle back";
  d.h.tap(d.cap());
  d.h.wait(0.6);
  EXPECT_TRUE(L->fuelMeter->isVisible());
}

// Without the option a tap on a disc and then one on a dent do what they always did: the tool is
// picked and dropped at once, and the dent is not touched.
TEST(EasyTouchOff, ATapOnADiscThenOnADentDoesNothingNew) {
  Driver d(1);
  d.settle();
  Level_2* L = d.L();
  EXPECT_EQ(nullptr, L->easyTouch());
  const std::size_t before = d.h.effects().size();
  tapDisc(d, 1);
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_TRUE(parked(L->tools[0]));
  d.h.tap(d.dent(1));
  d.h.wait(3);
  EXPECT_EQ((std::vector<std::string>{"tap button.mp3"}), effectsFrom(d, before));
  EXPECT_EQ(0, L->dentInWork);
  EXPECT_EQ(255, L->dentMarks[0]->getOpacity());
  EXPECT_FLOAT_EQ(1, L->dentMarks[0]->getScale());
  EXPECT_TRUE(parked(L->tools[0]));
  EXPECT_FALSE(L->isScheduled("easyTouch"));
}

}  // namespace
}  // namespace level2_test
