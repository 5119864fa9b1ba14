// The five tools of the repair bay, one behaviour at a time, played through touches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "level_2_test_driver.h"

namespace level2_test {
namespace {

// The effects played (name, host time, id) and the ids stopped, recorded as the calls happen.
class EffectLog {
 public:
  struct Played {
    std::string name;
    double at;
    unsigned id;
  };
  explicit EffectLog(Driver& d) : d_(d) {
    d.h.audio().onCall = [this](const eng::AudioCall& c) {
      if (c.kind == eng::AudioCall::Kind::playEffect) played.push_back({c.name, d_.h.now(), c.id});
      if (c.kind == eng::AudioCall::Kind::stopEffect) stopped.push_back(c.id);
    };
  }
  ~EffectLog() { d_.h.audio().onCall = nullptr; }
  std::vector<double> timesOf(const std::string& name) const {
    std::vector<double> t;
    for (auto& p : played)
      if (p.name == name) t.push_back(p.at);
    return t;
  }
  unsigned lastIdOf(const std::string& name) const {
    unsigned id = 0;
    for (auto& p : played)
      if (p.name == name) id = p.id;
    return id;
  }
  bool wasStopped(unsigned id) const { return std::find(stopped.begin(), stopped.end(), id) != stopped.end(); }
  std::vector<Played> played;
  std::vector<unsigned> stopped;

 private:
  Driver& d_;
};

int burstSounds(Driver& d) { return d.h.countEffect("particle_sparkle.mp3") + d.h.countEffect("particle_1.mp3"); }

// Every gap between successive times lies in [least, least + two frames].
void expectGaps(const std::vector<double>& times, double least) {
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], least - 1e-9) << "gap " << i;
    EXPECT_LE(times[i] - times[i - 1], least + 2.0 / 60) << "gap " << i;
  }
}

constexpr double kFrame = 1.0 / 60;

// --- picking up ---

struct PickCase {
  int tool;
  Vec2 hand;  // where the tool sits relative to the finger
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << "tool " << c.tool; }

class Level2Pick : public ::testing::TestWithParam<PickCase> {};

TEST_P(Level2Pick, ToolSitsAtTheFingerTorchHangsLeftAndAbove) {
  const PickCase& c = GetParam();
  Driver d(5);
  d.settle();
  Level_2* L = d.L();
  int taps = d.h.countEffect("tap button.mp3");
  d.pick(c.tool);
  EXPECT_EQ(c.tool, L->selectedTool);
  EXPECT_EQ(taps + 1, d.h.countEffect("tap button.mp3"));
  EXPECT_FALSE(L->panelIcons[c.tool - 1]->isVisible());
  expectNear(level2::kPanelSlots[c.tool - 1] + c.hand, L->tools[c.tool - 1]->getPosition());
  // Moving keeps the same relation, wherever the finger goes.
  d.moveTo(Driver::nowhere());
  expectNear(Driver::nowhere() + c.hand, L->tools[c.tool - 1]->getPosition());
  // Releasing returns the tool to the panel.
  d.release();
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_TRUE(parked(L->tools[c.tool - 1]));
  EXPECT_TRUE(L->panelIcons[c.tool - 1]->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Tools, Level2Pick,
                         ::testing::Values(PickCase{1, {0, 0}}, PickCase{2, {0, 0}}, PickCase{3, {-50, 75}},
                                           PickCase{4, {0, 0}}, PickCase{5, {0, 0}}),
                         [](const ::testing::TestParamInfo<PickCase>& i) { return "tool" + std::to_string(i.param.tool); });

// Each tool's hints blink at its targets when it is picked, and stop when it is dropped.
TEST(Level2Hints, PickStartsHintsAtTheTargetsDropHidesThem) {
  Driver d(1);
  d.settle();
  Level_2* L = d.L();
  struct HintCase {
    int tool;
    std::vector<Vec2> at;
  };
  std::vector<HintCase> cases = {
      {1, {d.dent(1), d.dent(2)}},
      {2, {d.dirt(1), d.dirt(2), d.dirt(3), d.dirt(4)}},
      {3, {d.weld(1), d.weld(2), d.weld(3), d.weld(4), d.weld(5)}},
      {4, {d.valve(true), d.valve(false)}},
      {5, {d.cap() + Vec2{20, -20}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE("tool " + std::to_string(c.tool));
    d.pick(c.tool);
    d.h.frames(1);
    for (std::size_t k = 1; k <= 8; ++k) {
      bool wanted = k <= c.at.size();
      EXPECT_EQ(wanted, d.hintShown(static_cast<int>(k))) << "hint " << k;
      if (wanted) expectNear(c.at[k - 1], d.hintAt(static_cast<int>(k)));
    }
    d.release();
    for (int k = 1; k <= 8; ++k) EXPECT_FALSE(d.hintShown(k)) << "hint " << k;
  }
  (void)L;
}

// --- the hammer ---

TEST(Level2Hammer, StrikeSwingsFourBlowsAndShrinksTheDentInFourStepsWithTouchOff) {
  Driver d(5);
  d.settle();
  Level_2* L = d.L();
  eng::Sprite* dent1 = L->dentMarks[0];
  eng::Sprite* dent2 = L->dentMarks[1];
  eng::Sprite* hammer = L->tools[0];
  Vec2 p = d.dent(1);
  d.pick(1);

  // 11 units off on one axis is out of reach.
  d.moveTo(fingerFor(1, p) + Vec2{11, 0});
  EXPECT_EQ(1.0f, dent1->getScale());
  EXPECT_EQ(0, L->dentInWork);
  ASSERT_TRUE(L->touchListener()->isEnabled());

  // Just inside 10 units off on both axes is within reach: the strike.
  d.moveTo(fingerFor(1, p) + Vec2{9.75f, -9.75f});
  double struck = d.lastMoveAt;
  EXPECT_EQ(1, L->dentInWork);
  expectNear(p + Vec2{135, -135}, hammer->getPosition());
  EXPECT_TRUE(parked(L->probe));
  EXPECT_FALSE(L->touchListener()->isEnabled());
  EXPECT_FALSE(d.hintShown(1));

  // Moves while touch is off do not reach the screen, nor does the finger coming up.
  d.h.wait(0.1);
  d.h.move(Driver::nowhere());
  expectNear(p + Vec2{135, -135}, hammer->getPosition());
  d.h.up(Driver::nowhere());

  d.h.host().advanceTo(struck + 0.25);
  EXPECT_NEAR(50, hammer->getRotation(), 7);  // the first swing is at its top

  struct Sample {
    double at;
    float scale;
    int blows;
  };
  for (Sample s : {Sample{0.4, 1.0f, 0}, Sample{0.75, 0.75f, 1}, Sample{1.25, 0.5f, 2}, Sample{1.75, 0.25f, 3}}) {
    d.h.host().advanceTo(struck + s.at);
    SCOPED_TRACE(s.at);
    EXPECT_FLOAT_EQ(s.scale, dent1->getScale());
    EXPECT_EQ(s.blows, d.h.countEffect("hammer.mp3"));
    EXPECT_FALSE(parked(dent1));
    EXPECT_EQ(255, dent1->getOpacity());
    EXPECT_FALSE(L->touchListener()->isEnabled());
    EXPECT_EQ(0, burstSounds(d));
  }
  d.h.host().advanceTo(struck + 2.1);
  EXPECT_TRUE(parked(dent1));
  EXPECT_EQ(254, dent1->getOpacity());
  EXPECT_EQ(4, d.h.countEffect("hammer.mp3"));
  EXPECT_EQ(1, burstSounds(d));  // the dent's burst comes with the last blow
  EXPECT_NEAR(0, hammer->getRotation(), 0.01);
  EXPECT_TRUE(L->touchListener()->isEnabled());
  EXPECT_EQ(0, L->tasksDone);

  // The second dent is untouched and needs a strike of its own.
  EXPECT_EQ(1.0f, dent2->getScale());
  EXPECT_EQ(255, dent2->getOpacity());
  EXPECT_FALSE(parked(dent2));
  d.h.wait(2.0);
  EXPECT_EQ(255, dent2->getOpacity());

  // The finger came up while touch was off: the hammer is still in hand, and a new drag that
  // starts anywhere carries it on.
  EXPECT_EQ(1, L->selectedTool);
  d.h.down(Driver::nowhere() + Vec2{-30, 0});
  d.h.frames(1);
  d.moveTo(Driver::nowhere());
  expectNear(Driver::nowhere(), hammer->getPosition());
  d.moveTo(fingerFor(1, d.dent(2)));
  EXPECT_EQ(2, L->dentInWork);
  d.h.wait(1.9);
  EXPECT_EQ(0, L->tasksDone);
  EXPECT_EQ(1, L->selectedTool);
  d.h.wait(0.2);
  EXPECT_EQ(1, L->tasksDone);
  EXPECT_EQ(8, d.h.countEffect("hammer.mp3"));
  EXPECT_EQ(254, dent2->getOpacity());
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_TRUE(parked(hammer));
  EXPECT_EQ(150, L->panelDiscs[0]->getOpacity());
  EXPECT_EQ(150, L->panelIcons[0]->getOpacity());
  EXPECT_TRUE(L->panelIcons[0]->isVisible());
}

// The car is still driving in: the dents lie where the car is now, not where it will stop.
TEST(Level2Hammer, StrikesADentWhileTheCarStillDrivesIn) {
  Driver d(9);
  d.h.wait(1.1);  // disc 1 is in its slot; the car is on its way
  Level_2* L = d.L();
  ASSERT_LT(L->carLayers.body->getPositionX(), level2::kCarTargets[9].x - 1);
  d.pick(1);
  d.moveTo(fingerFor(1, d.dent(2)));
  EXPECT_EQ(2, L->dentInWork);
  EXPECT_FALSE(L->touchListener()->isEnabled());
}

// --- sponge and torch: fading marks ---

struct FadeCase {
  int car;
  int tool;     // 2 sponge, 3 torch
  int mark;     // 1-based
  Vec2 inside;  // an offset at the edge of reach
  Vec2 outside;
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << "car " << c.car << " tool " << c.tool << " mark " << c.mark; }

class Level2Fade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(Level2Fade, MarkFadesIn51HittingMovesAndVanishesWithItsBurstOnThe52nd) {
  const FadeCase& c = GetParam();
  Driver d(c.car);
  d.settle();
  Level_2* L = d.L();
  eng::Sprite* mark = c.tool == 2 ? L->dirtMarks[c.mark - 1] : L->weldMarks[c.mark - 1];
  Vec2 p = c.tool == 2 ? d.dirt(c.mark) : d.weld(c.mark);
  Vec2 finger = fingerFor(c.tool, p);
  d.pick(c.tool);
  d.h.frames(1);
  ASSERT_TRUE(d.hintShown(c.mark));

  d.moveTo(finger + c.outside);
  EXPECT_EQ(255, mark->getOpacity());
  EXPECT_TRUE(d.hintShown(c.mark));

  d.moveTo(finger + c.inside);
  EXPECT_EQ(250, mark->getOpacity());
  EXPECT_FALSE(d.hintShown(c.mark));
  for (int i = 2; i <= 51; ++i) {
    d.moveTo(finger);
    ASSERT_EQ(255 - 5 * i, mark->getOpacity()) << "move " << i;
  }
  EXPECT_FALSE(parked(mark));
  int bursts = burstSounds(d);
  helper_class* fx = L->mainHelper;
  auto* before = fx->partiOne;

  d.moveTo(finger);
  EXPECT_TRUE(parked(mark));
  ASSERT_NE(before, fx->partiOne);
  expectNear(p, fx->partiOne->getPosition());
  d.h.frames(1);
  EXPECT_EQ(bursts + 1, burstSounds(d));
  EXPECT_EQ(0, L->tasksDone);
  EXPECT_EQ(c.tool, L->selectedTool);

  // Gone for good: more moves there change nothing.
  d.moveTo(finger, 3);
  EXPECT_EQ(bursts + 1, burstSounds(d));
}

INSTANTIATE_TEST_SUITE_P(
    Marks, Level2Fade,
    ::testing::Values(FadeCase{5, 2, 1, {29.75f, -29.75f}, {31, 0}}, FadeCase{1, 2, 4, {-29.75f, 29.75f}, {0, -31}},
                      FadeCase{5, 3, 1, {79.75f, -79.75f}, {0, 81}}, FadeCase{9, 3, 2, {-79.75f, 79.75f}, {-81, 0}}),
    [](const ::testing::TestParamInfo<FadeCase>& i) {
      return std::string(i.param.tool == 2 ? "sponge" : "torch") + "_car" + std::to_string(i.param.car) + "_mark" +
             std::to_string(i.param.mark);
    });

// The torch treats every weld spot within reach in the same move.
TEST(Level2Torch, WeldsEverySpotWithinReachInOneMove) {
  Driver d(5);  // spots 2 and 4 lie 50 and 51 units apart
  d.settle();
  Level_2* L = d.L();
  d.pick(3);
  d.moveTo(fingerFor(3, d.weld(4)), 3);
  EXPECT_EQ(240, L->weldMarks[3]->getOpacity());
  EXPECT_EQ(240, L->weldMarks[1]->getOpacity());
  EXPECT_EQ(255, L->weldMarks[0]->getOpacity());
  EXPECT_EQ(255, L->weldMarks[2]->getOpacity());
  EXPECT_EQ(255, L->weldMarks[4]->getOpacity());
}

// Releasing a tool leaves half-faded marks as they are; picking it again goes on from there.
// --- the reach: bounds included ---

// A tool works where its working point lies within its reach of the target on each axis, the
// bound included: exactly at the reach it works, one unit past it (along either axis) it does not.
// The reaches are written out here, apart from the station's own table. (The pump is left out:
// a valve's place comes through the wheel's transform, a hair off whole units, so "exactly at
// the reach" cannot be hit there; it shares the test of the others.)
TEST(Level2Reach, AProbeExactlyAtTheReachWorksAndOneUnitPastItDoesNot) {
  struct Case {
    const char* tool;
    int n;
    float reach;
    Vec2 (*target)(Driver&);  // the point the tool aims at, as the station works it out
    bool (*worked)(Driver&);
  } cases[] = {
      {"hammer", 1, 10, [](Driver& d) { return d.L()->markPosition(d.L()->dentMarks[0]); },
       [](Driver& d) { return d.L()->dentInWork == 1; }},
      {"sponge", 2, 30, [](Driver& d) { return d.L()->markPosition(d.L()->dirtMarks[0]) + aimOffset(2); },
       [](Driver& d) { return d.L()->dirtMarks[0]->getOpacity() < 255; }},
      {"nozzle", 5, 20, [](Driver& d) { return d.L()->markPosition(d.L()->fuelCap); },
       [](Driver& d) { return d.L()->fuelMeter->isVisible(); }},
  };
  for (const Case& c : cases)
    for (float past : {0.0f, 1.0f})
      for (Vec2 axis : {Vec2{1, 0}, Vec2{0, -1}}) {
        SCOPED_TRACE(std::string(c.tool) + (past > 0 ? ", one unit past the reach" : ", at the reach") +
                     (axis.x != 0 ? ", across" : ", down"));
        Driver d(5);
        d.settle();
        d.pick(c.n);
        const Vec2 target = c.target(d);
        const Vec2 off{axis.x * (c.reach + past), axis.y * (c.reach + past)};
        d.moveTo(target + off - probeOffset(c.n));
        if (!c.worked(d)) {
          // The probe stays where the move put it: exactly that far from the target.
          const Vec2 at = d.L()->probe->getPosition();
          EXPECT_EQ(at.x - target.x, off.x);
          EXPECT_EQ(at.y - target.y, off.y);
        }
        EXPECT_EQ(c.worked(d), past == 0);
      }
}

TEST(Level2Release, HalfFadedMarksKeepTheirOpacity) {
  Driver d(5);
  d.settle();
  Level_2* L = d.L();
  d.pick(2);
  d.moveTo(fingerFor(2, d.dirt(1)), 10);
  d.release();
  EXPECT_EQ(205, L->dirtMarks[0]->getOpacity());
  EXPECT_TRUE(parked(L->tools[1]));
  d.pick(3);
  d.moveTo(fingerFor(3, d.weld(1)), 20);
  d.release();
  EXPECT_EQ(155, L->weldMarks[0]->getOpacity());
  d.h.wait(3.0);
  EXPECT_EQ(205, L->dirtMarks[0]->getOpacity());
  EXPECT_EQ(155, L->weldMarks[0]->getOpacity());

  d.pick(2);
  d.moveTo(fingerFor(2, d.dirt(1)));
  EXPECT_EQ(200, L->dirtMarks[0]->getOpacity());
  d.release();
  d.pick(3);
  d.moveTo(fingerFor(3, d.weld(1)));
  EXPECT_EQ(150, L->weldMarks[0]->getOpacity());
  d.release();
  EXPECT_EQ(0, L->tasksDone);
}

// --- sounds of sponge and torch ---

TEST(Level2Sounds, TorchSoundsOnEveryMoveAtMostOncePer2_3s) {
  Driver d(5);
  d.settle();
  Level_2* L = d.L();
  EffectLog log(d);
  d.pick(3);
  for (int i = 0; i < 300; ++i) d.moveTo(Driver::nowhere() + Vec2{static_cast<float>(i % 2), 0});
  for (auto* m : L->weldMarks) ASSERT_EQ(255, m->getOpacity());  // nowhere near a spot
  auto times = log.timesOf("sponge_roller.mp3");
  ASSERT_EQ(3u, times.size());
  expectGaps(times, 2.3);
  EXPECT_EQ(log.lastIdOf("sponge_roller.mp3"), L->weldSoundId);
  EXPECT_NE(0u, L->weldSoundId);
}

TEST(Level2Sounds, SpongeSoundsOnlyOnAMarkAtMostOncePer1_75s) {
  Driver d(5);
  d.settle();
  EffectLog log(d);
  d.pick(2);
  for (int i = 0; i < 120; ++i) d.moveTo(Driver::nowhere() + Vec2{static_cast<float>(i % 2), 0});
  EXPECT_TRUE(log.timesOf("towel.mp3").empty());
  // Three seconds over the four marks in turn (45 hits each: none vanishes).
  for (int i = 0; i < 180; ++i) d.moveTo(fingerFor(2, d.dirt(1 + i % 4)));
  auto times = log.timesOf("towel.mp3");
  ASSERT_EQ(2u, times.size());
  expectGaps(times, 1.75);
}

// Sponge and torch share one sound timer: a switch within its time delays the next tool's sound.
TEST(Level2Sounds, SharedTimerDelaysTheSoundAfterASwitch) {
  {
    Driver d(5);
    d.settle();
    EffectLog log(d);
    d.pick(3);
    d.moveTo(Driver::nowhere());
    double torch = d.lastMoveAt;
    d.release();
    d.pick(2);
    for (int i = 0; i < 180; ++i) d.moveTo(fingerFor(2, d.dirt(1 + i % 4)));
    auto towel = log.timesOf("towel.mp3");
    ASSERT_FALSE(towel.empty());
    EXPECT_GE(towel[0] - torch, 2.3 - 1e-9);
    EXPECT_LE(towel[0] - torch, 2.3 + 2.0 / 60);
  }
  {
    Driver d(5);
    d.settle();
    EffectLog log(d);
    d.pick(2);
    d.moveTo(fingerFor(2, d.dirt(1)));
    double sponge = d.lastMoveAt;
    d.release();
    d.pick(3);
    for (int i = 0; i < 180; ++i) d.moveTo(Driver::nowhere() + Vec2{static_cast<float>(i % 2), 0});
    auto roller = log.timesOf("sponge_roller.mp3");
    ASSERT_FALSE(roller.empty());
    EXPECT_GE(roller[0] - sponge, 1.75 - 1e-9);
    EXPECT_LE(roller[0] - sponge, 1.75 + 2.0 / 60);
  }
}

// Dropping the torch stops its sound at once; dropping the sponge lets its sound play out.
TEST(Level2Sounds, DroppingTheTorchStopsItsSoundTheSpongeLetsItsSoundPlayOut) {
  Driver d(5);
  d.settle();
  EffectLog log(d);
  d.pick(3);
  d.moveTo(Driver::nowhere());
  unsigned weld = log.lastIdOf("sponge_roller.mp3");
  ASSERT_NE(0u, weld);
  EXPECT_EQ(weld, d.L()->weldSoundId);
  EXPECT_TRUE(d.h.audio().isEffectActive(weld));
  d.release();
  EXPECT_TRUE(log.wasStopped(weld));
  EXPECT_FALSE(d.h.audio().isEffectActive(weld));

  d.h.wait(2.5);  // the shared timer has run out
  d.pick(2);
  d.moveTo(fingerFor(2, d.dirt(1)));
  unsigned towel = log.lastIdOf("towel.mp3");
  ASSERT_NE(0u, towel);
  d.release();
  EXPECT_FALSE(log.wasStopped(towel));
  EXPECT_TRUE(d.h.audio().isEffectActive(towel));
}

// The torch's last spot stops its sound and ends the task.
TEST(Level2Torch, LastSpotStopsTheSoundAndEndsTheTask) {
  Driver d(1);
  d.settle();
  Level_2* L = d.L();
  EffectLog log(d);
  d.weldSpots();
  EXPECT_EQ(1, L->tasksDone);
  ASSERT_NE(0u, L->weldSoundId);
  EXPECT_TRUE(log.wasStopped(L->weldSoundId));
  EXPECT_TRUE(parked(L->probe));
  EXPECT_TRUE(parked(L->tools[2]));
  EXPECT_EQ(150, L->panelDiscs[2]->getOpacity());
}

// --- the air pump ---

TEST(Level2Pump, FrontTyreThenThePumpPickedAgainForTheBackTyre) {
  Driver d(9);
  d.settle();
  Level_2* L = d.L();
  Vec2 front = d.valve(true);
  Vec2 back = d.valve(false);
  d.pick(4);
  d.h.frames(1);
  EXPECT_TRUE(d.hintShown(1));
  EXPECT_TRUE(d.hintShown(2));
  expectNear(front, d.hintAt(1));
  expectNear(back, d.hintAt(2));

  d.moveTo(fingerFor(4, front) + Vec2{21, 0});
  EXPECT_EQ(255, L->carLayers.frontWheel->getOpacity());
  d.moveTo(fingerFor(4, front) + Vec2{19.75f, 19.75f});
  double pumped = d.lastMoveAt;
  EXPECT_EQ(1, d.h.countEffect("Air_Pumping.mp3"));
  EXPECT_EQ(254, L->carLayers.frontWheel->getOpacity());
  EXPECT_EQ(255, L->carLayers.backWheel->getOpacity());
  EXPECT_TRUE(L->airMeter->isVisible());
  EXPECT_NEAR(-122, L->airNeedle->getRotation(), 5);
  expectNear(level2::kFrontPumpPoints[9], L->tools[3]->getPosition());
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_FALSE(L->touchListener()->isEnabled());
  EXPECT_FALSE(d.hintShown(1));
  EXPECT_FALSE(L->panelIcons[3]->isVisible());

  d.h.host().advanceTo(pumped + 1.5);
  EXPECT_NEAR(-122 + 245 * 0.5, L->airNeedle->getRotation(), 3);
  d.h.host().advanceTo(pumped + 2.9);
  EXPECT_FALSE(parked(L->frontTyreCover));
  EXPECT_TRUE(L->airMeter->isVisible());
  EXPECT_FALSE(L->touchListener()->isEnabled());
  EXPECT_EQ(0, burstSounds(d));
  d.h.host().advanceTo(pumped + 3.1);
  EXPECT_NEAR(123, L->airNeedle->getRotation(), 0.01);
  EXPECT_TRUE(parked(L->frontTyreCover));
  EXPECT_FALSE(parked(L->backTyreCover));
  EXPECT_FALSE(L->airMeter->isVisible());
  EXPECT_TRUE(parked(L->tools[3]));
  EXPECT_TRUE(L->panelIcons[3]->isVisible());
  EXPECT_EQ(255, L->panelIcons[3]->getOpacity());
  EXPECT_EQ(255, L->panelDiscs[3]->getOpacity());
  EXPECT_FALSE(d.hintShown(2));
  EXPECT_EQ(1, burstSounds(d));
  EXPECT_EQ(0, L->tasksDone);
  EXPECT_TRUE(L->touchListener()->isEnabled());
  d.release();

  // Picked again: only the back valve's hint blinks, and the front valve does nothing.
  d.pick(4);
  d.h.frames(1);
  EXPECT_FALSE(d.hintShown(1));
  EXPECT_TRUE(d.hintShown(2));
  expectNear(back, d.hintAt(2));
  d.moveTo(fingerFor(4, front));
  EXPECT_EQ(1, d.h.countEffect("Air_Pumping.mp3"));
  EXPECT_EQ(4, L->selectedTool);

  d.moveTo(fingerFor(4, back));
  double second = d.lastMoveAt;
  EXPECT_EQ(2, d.h.countEffect("Air_Pumping.mp3"));
  expectNear({409, 274}, L->tools[3]->getPosition());
  EXPECT_NEAR(-122, L->airNeedle->getRotation(), 5);
  d.h.host().advanceTo(second + 2.9);
  EXPECT_EQ(0, L->tasksDone);
  d.h.host().advanceTo(second + 3.1);
  EXPECT_EQ(1, L->tasksDone);
  EXPECT_TRUE(parked(L->backTyreCover));
  EXPECT_EQ(150, L->panelDiscs[3]->getOpacity());
  EXPECT_EQ(150, L->panelIcons[3]->getOpacity());
  EXPECT_TRUE(L->panelIcons[3]->isVisible());
  EXPECT_FALSE(d.hintShown(1));
}

// With the back tyre first, the front tyre's end finishes the task.
TEST(Level2Pump, BackTyreFirstThenFront) {
  Driver d(1);
  d.settle();
  Level_2* L = d.L();
  d.pumpTyre(false);
  EXPECT_EQ(254, L->carLayers.backWheel->getOpacity());
  EXPECT_TRUE(parked(L->backTyreCover));
  EXPECT_FALSE(parked(L->frontTyreCover));
  EXPECT_EQ(0, L->tasksDone);
  d.pick(4);
  d.h.frames(1);
  EXPECT_TRUE(d.hintShown(1));
  EXPECT_FALSE(d.hintShown(2));
  d.release();
  d.pumpTyre(true);
  EXPECT_EQ(1, L->tasksDone);
  EXPECT_EQ(150, L->panelDiscs[3]->getOpacity());
}

// --- the fuel nozzle ---

TEST(Level2Nozzle, ThreeSecondFillThenTheTaskEnds) {
  Driver d(1);
  d.settle();
  Level_2* L = d.L();
  Vec2 cap = d.cap();
  d.pick(5);
  d.moveTo(fingerFor(5, cap) + Vec2{0, 21});
  EXPECT_EQ(0, d.h.countEffect("GasPumpFill.mp3"));
  d.moveTo(fingerFor(5, cap) + Vec2{-19.75f, 19.75f});
  double filled = d.lastMoveAt;
  EXPECT_EQ(1, d.h.countEffect("GasPumpFill.mp3"));
  EXPECT_TRUE(L->fuelFlow->isVisible());
  EXPECT_TRUE(L->fuelMeter->isVisible());
  EXPECT_NEAR(-88, L->fuelNeedle->getRotation(), 4);
  expectNear(level2::kFuelPoints[1], L->tools[4]->getPosition());
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_FALSE(L->touchListener()->isEnabled());
  EXPECT_FALSE(d.hintShown(1));

  d.h.host().advanceTo(filled + 2.9);
  EXPECT_EQ(0, L->tasksDone);
  EXPECT_TRUE(L->fuelMeter->isVisible());
  EXPECT_EQ(0, burstSounds(d));
  d.h.host().advanceTo(filled + 3.1);
  EXPECT_NEAR(84, L->fuelNeedle->getRotation(), 0.01);
  EXPECT_EQ(1, L->tasksDone);
  EXPECT_FALSE(L->fuelMeter->isVisible());
  EXPECT_TRUE(parked(L->tools[4]));
  EXPECT_TRUE(L->panelIcons[4]->isVisible());
  EXPECT_EQ(150, L->panelIcons[4]->getOpacity());
  EXPECT_EQ(150, L->panelDiscs[4]->getOpacity());
  EXPECT_EQ(1, burstSounds(d));
  EXPECT_TRUE(L->touchListener()->isEnabled());
  EXPECT_FALSE(L->buttons.next->isVisible());
}

}  // namespace
}  // namespace level2_test
