// What station 2's five tools do while the child drags them over the car. Every rule first puts
// the probe (the tool's working point) at the finger plus the tool's probe offset, then tests it
// against the tool's targets, whose positions are worked out anew on every move (the car may
// still be driving in).

#include <array>
#include <cmath>
#include <type_traits>

#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/sound.h"
#include "engine/core/action.h"
#include "engine/render/sprite.h"
#include "stations/Level_2.h"
#include "stations/mark_opacity.h"

using eng::Sprite;
using eng::Vec2;
using namespace level2;

// A square test, edges included: with d = 10 and p = (300, 200), a probe at (308, 191) passes and
// one at (311, 200) fails.
bool Level_2::probeWithin(Vec2 p, float d) const {
  Vec2 at = probe->getPosition();
  return std::fabs(at.x - p.x) <= d && std::fabs(at.y - p.y) <= d;
}

// Works as long as nothing else runs actions on airMeter itself. The gauge's movement runs on
// airNeedle, a separate node, so pumping does not disturb the timer.
bool Level_2::soundTimerIdle() const { return airMeter->getNumberOfRunningActions() == 0; }

// The delay does nothing but mark a sound as playing. A torch picked up right after a sponge sound
// stays silent until the sponge's 1.75 s are over.
void Level_2::runSoundTimer(float seconds) { airMeter->runAction(eng::delayTime(seconds)); }

// The index is not checked here and row 0 holds null member pointers, so callers must pass 1 to
// kToolCount; fingerMoved, fingerUp and the loop in fingerDown see to that.
const Level_2::ToolRule& Level_2::ruleOf(int tool) {
  static constexpr std::array<ToolRule, kToolCount + 1> kRules{{
      {},  // no tool
      {.tool = kHammer, .move = &Level_2::hammerMove, .hints = &Level_2::hammerHints, .hintCount = kDentCount},
      {.tool = kSponge, .move = &Level_2::spongeMove, .hints = &Level_2::spongeHints, .hintCount = kDirtCount},
      {.tool = kTorch, .move = &Level_2::torchMove, .hints = &Level_2::torchHints, .hintCount = kWeldCount},
      {.tool = kPump, .move = &Level_2::pumpMove, .hints = &Level_2::pumpHints, .hintCount = 2},
      {.tool = kNozzle, .move = &Level_2::nozzleMove, .hints = &Level_2::nozzleHints, .hintCount = 1},
  }};
  static_assert(gamedata::numberedInOrder(kRules, &ToolRule::tool, kNoTool),
                "one rule per tool of station 2, labelled in order after the unused row 0");
  static_assert(gamedata::noneAbove(kRules, &ToolRule::hintCount, static_cast<int>(std::extent_v<decltype(hintHelpers)>)),
                "a tool uses more hint helpers than the station has");
  return kRules[static_cast<std::size_t>(tool)];
}

void Level_2::workTool(int n, Vec2 t) {
  probe->setPosition(t + kToolReach[n].probeOffset);
  (this->*ruleOf(n).move)(t);
}

void Level_2::startHints(int i) { (this->*ruleOf(i).hints)(); }

void Level_2::blinkHint(int k, Vec2 at) { hintHelpers[k - 1]->blink_hint_2(0, at.x, at.y); }

// --- the hammer: a strike when the probe comes within 10 of a dent ---

void Level_2::hammerHints() {
  for (int k = 1; k <= kDentCount; ++k) blinkHint(k, markPosition(dentMarks[k - 1]));
}

void Level_2::hammerMove(Vec2) {
  const ToolReach& r = kToolReach[kHammer];
  for (int k = 1; k <= kDentCount; ++k) {
    Vec2 p = markPosition(dentMarks[k - 1]);
    if (probeWithin(p + r.targetOffset, r.reach)) strikeDent(k, p);
  }
}

void Level_2::strikeDent(int k, Vec2 at) {
  Sprite* hammer = tools[kHammer - 1];
  hintHelpers[k - 1]->hide_hint();
  // dentStep runs later from a timer and knows its dent only through this field.
  dentInWork = k;
  game::park(probe);  // no second dent in the same move
  hammer->setPosition(at + kHammerAtDent);
  mainHelper->parti_main(at, kStrikeTime);  // the burst comes when the blows are over
  hammer->stopAllActions();
  // One blow is 0.25 s out and 0.25 s back, the same 0.5 s as kDentStepTime, so each sound falls
  // together with a shrink of the dent.
  hammer->runAction(eng::repeat(eng::seq(eng::rotateTo(kHammerSwingTime, kHammerSwingAngle),
                                         eng::rotateTo(kHammerSwingTime, 0),
                                         eng::callFunc([] { game::playEffect("hammer.mp3"); })),
                                kHammerBlows));
  // Without this, another strike could change dentInWork while the steps for this dent are still
  // running.
  setToucheOff(kStrikeTime);
  stopAllActions();
  runAction(eng::repeat(eng::seq(eng::delayTime(kDentStepTime), eng::callFunc([this] { dentStep(); })),
                        kHammerBlows));
}

void Level_2::dentStep() {
  if (dentInWork < 1 || dentInWork > kDentCount) return;
  Sprite* dent = dentMarks[dentInWork - 1];
  dent->setScale(dent->getScale() - kDentShrink);
  // From scale 1 the four steps give 0.75, 0.5, 0.25 and 0, so only the last falls below 0.1 and
  // takes the dent off the car.
  if (dent->getScale() < 0.1f) {
    game::park(dent);
    dent->setOpacity(game::opacity::treated);
  }
  // With one dent still in the body this ends up false, and the hammer stays in hand for the next
  // strike.
  bool allOut = true;
  for (Sprite* d : dentMarks) allOut = allOut && d->getOpacity() == game::opacity::treated;
  // closePanel sets the disc to taskDone, so this test keeps the task from being counted twice.
  if (allOut && panelDiscs[kHammer - 1]->getOpacity() != game::opacity::taskDone) {
    completeTask();
    selectedTool = 0;
    closePanel(kHammer);
  }
}

// --- the sponge: each hitting move wipes 5 off a dirt mark ---

void Level_2::spongeHints() {
  for (int k = 1; k <= kDirtCount; ++k) blinkHint(k, markPosition(dirtMarks[k - 1]));
}

void Level_2::spongeMove(Vec2) {
  const ToolReach& r = kToolReach[kSponge];
  for (int k = 1; k <= kDirtCount; ++k) {
    Sprite* mark = dirtMarks[k - 1];
    Vec2 p = markPosition(mark);
    if (!probeWithin(p + r.targetOffset, r.reach)) continue;
    if (soundTimerIdle()) {
      game::playEffect("towel.mp3");
      runSoundTimer(kSpongeSoundTime);
    }
    hintHelpers[k - 1]->hide_hint();
    // A mark at 255 reaches 0 on the 51st hitting move; it is the 52nd that gets past this test,
    // parks the mark and sets off the burst.
    if (mark->getOpacity() > game::opacity::removed) {
      game::fadeMark(mark, kFadeStep);
      continue;
    }
    game::park(mark);
    mainHelper->parti_main(p, 0);
    bool allClean = true;
    for (Sprite* m : dirtMarks) allClean = allClean && m->getOpacity() == game::opacity::removed;
    if (allClean) {
      completeTask();
      panelIcons[kSponge - 1]->setOpacity(game::opacity::taskDone);
      // Ends the hits of this move. Two marks can reach opacity 0 together, and the second, still
      // in reach, would otherwise find all clean again and complete the task twice.
      game::park(probe);
      selectedTool = 0;
      closePanel(kSponge);
    }
  }
}

// --- the welding torch: sounds on every move, welds every spot within reach ---

void Level_2::torchHints() {
  for (int k = 1; k <= kWeldCount; ++k) blinkHint(k, markPosition(weldMarks[k - 1]));
}

void Level_2::torchMove(Vec2) {
  const ToolReach& r = kToolReach[kTorch];
  // Stands outside the loop, so the torch sounds even with no spot in reach. The id is kept so
  // that dropTool or the last weld can stop the sound.
  if (soundTimerIdle()) {
    weldSoundId = game::playEffect("sponge_roller.mp3");
    runSoundTimer(kTorchSoundTime);
  }
  for (int k = 1; k <= kWeldCount; ++k) {
    Sprite* spot = weldMarks[k - 1];
    Vec2 p = markPosition(spot);
    if (!probeWithin(p + r.targetOffset, r.reach)) continue;
    hintHelpers[k - 1]->hide_hint();
    if (spot->getOpacity() > game::opacity::removed) {
      game::fadeMark(spot, kFadeStep);
      continue;
    }
    game::park(spot);
    mainHelper->parti_main(p, 0);
    bool allWelded = true;
    for (Sprite* m : weldMarks) allWelded = allWelded && m->getOpacity() == game::opacity::removed;
    if (allWelded) {
      // selectedTool becomes 0 below, so dropTool will not run for this tool and the sound has to
      // be stopped here.
      game::stopEffect(weldSoundId);
      completeTask();
      game::park(probe);
      selectedTool = 0;
      closePanel(kTorch);
    }
  }
}

// --- the air pump: front tyre first when both valves are within reach ---

// Only the tyres that still need air blink.
void Level_2::pumpHints() {
  // Helper 1 is the front tyre's and helper 2 the back's; pumpTyre and tyreEnd rely on that.
  if (carLayers.frontWheel->getOpacity() == game::opacity::untouched) blinkHint(1, valvePosition(frontValve));
  if (carLayers.backWheel->getOpacity() == game::opacity::untouched) blinkHint(2, valvePosition(backValve));
}

void Level_2::pumpMove(Vec2) {
  const ToolReach& r = kToolReach[kPump];
  Vec2 front = valvePosition(frontValve);
  Vec2 back = valvePosition(backValve);
  // At most one tyre is started per move. A pumped front wheel fails the opacity test, so the back
  // tyre gets its turn even where both are in reach.
  if (probeWithin(front + r.targetOffset, r.reach) && carLayers.frontWheel->getOpacity() == game::opacity::untouched)
    pumpTyre(true, front);
  else if (probeWithin(back + r.targetOffset, r.reach) && carLayers.backWheel->getOpacity() == game::opacity::untouched)
    pumpTyre(false, back);
}

void Level_2::pumpTyre(bool front, Vec2 valveAt) {
  game::playEffect("Air_Pumping.mp3");
  hintHelpers[front ? 0 : 1]->hide_hint();
  airMeter->setVisible(true);
  // Needed for the second tyre: the first leaves the needle at -122 + 245 = 123.
  airNeedle->setRotation(kAirNeedleStart);
  airNeedle->stopAllActions();
  airNeedle->runAction(eng::rotateBy(kFillTime, kAirNeedleTurn));
  // Replaces the place fingerMoved has just given the pump. The wheel counts as pumped from the
  // next line on, not from the end of the filling.
  tools[kPump - 1]->setPosition(front ? frontPumpPoints[car_] : backPumpPoints[car_]);
  (front ? carLayers.frontWheel : carLayers.backWheel)->setOpacity(game::opacity::treated);
  mainHelper->parti_main(valveAt, kFillTime);  // the burst comes at the end of the pumping
  setToucheOff(kFillTime);
  stopAllActions();
  runAction(eng::seq(eng::delayTime(kFillTime), eng::callFunc([this, front] { tyreEnd(front); })));
  // Empties the hand now, so the finger's release does not reach dropTool; tyreEnd puts the pump
  // back.
  selectedTool = 0;
}

void Level_2::tyreEnd(bool front) {
  game::park(tools[kPump - 1]);
  panelIcons[kPump - 1]->setVisible(true);
  if (front) {
    game::park(frontTyreCover);
    airMeter->setVisible(false);
    // pumpTyre hid the hint of its own tyre; the other may still be blinking, since dropTool does
    // not run after a pumping.
    hintHelpers[1]->hide_hint();
  } else {
    airMeter->setVisible(false);
    game::park(backTyreCover);
    hintHelpers[0]->hide_hint();
  }
  const bool bothPumped = carLayers.frontWheel->getOpacity() == game::opacity::treated &&
                          carLayers.backWheel->getOpacity() == game::opacity::treated;
  if (bothPumped && panelDiscs[kPump - 1]->getOpacity() != game::opacity::taskDone) {
    completeTask();
    panelIcons[kPump - 1]->setVisible(true);
    panelIcons[kPump - 1]->setOpacity(game::opacity::taskDone);
    panelDiscs[kPump - 1]->setOpacity(game::opacity::taskDone);
  }
}

// --- the fuel nozzle: one filling when the probe reaches the fuel cap ---

void Level_2::nozzleHints() { blinkHint(1, markPosition(fuelCap) + kFuelHintOffset); }

void Level_2::nozzleMove(Vec2) {
  const ToolReach& r = kToolReach[kNozzle];
  Vec2 cap = markPosition(fuelCap);
  if (!probeWithin(cap + r.targetOffset, r.reach)) return;
  game::playEffect("GasPumpFill.mp3");
  hintHelpers[0]->hide_hint();
  fuelFlow->setVisible(true);
  fuelMeter->setVisible(true);
  fuelNeedle->setRotation(kFuelNeedleStart);
  fuelNeedle->stopAllActions();
  fuelNeedle->runAction(eng::rotateBy(kFillTime, kFuelNeedleTurn));
  tools[kNozzle - 1]->setPosition(fuelPoints[car_]);
  mainHelper->parti_main(cap, kFillTime);  // the burst comes at the end of the filling
  setToucheOff(kFillTime);
  stopAllActions();
  runAction(eng::seq(eng::delayTime(kFillTime), eng::callFunc([this] { fuelEnd(); })));
  // As with the pump, the release is left without effect and fuelEnd does the putting back.
  selectedTool = 0;
}

void Level_2::fuelEnd() {
  game::park(tools[kNozzle - 1]);
  panelIcons[kNozzle - 1]->setVisible(true);
  // One filling is the whole task, so the disc closes with no check of other targets, and a closed
  // disc cannot bring the nozzle back into the hand.
  panelDiscs[kNozzle - 1]->setOpacity(game::opacity::taskDone);
  panelIcons[kNozzle - 1]->setOpacity(game::opacity::taskDone);
  fuelMeter->setVisible(false);
  completeTask();
}
