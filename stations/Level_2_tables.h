#pragma once
// The repair bay's numbers, all in one place: where each car stops, where its dents, dirt marks,
// weld spots and fuel cap lie on the body, where the pump and the nozzle rest while they work, the
// tool panel, and how each tool reaches its targets. Per-car tables are indexed by the car number
// (entry 0 is never read); per-tool tables by the tool's number on the panel. The per-car numbers
// and the tools' reach come from gamedata/, which the art generator reads too.

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/core/math.h"
#include "gamedata/car_tables.h"
#include "gamedata/tool_tables.h"

namespace level2 {

using eng::Vec2;
using PointTable = gamedata::ByCarNumber<Vec2>;

// Where the car body stops (design positions).
inline constexpr PointTable kCarTargets = gamedata::byCarNumber(&gamedata::CarData::bodyCentre);

// Where the air pump rests beside the back valve while it fills the back tyre.
inline constexpr PointTable kBackPumpPoints = gamedata::byCarNumber(&gamedata::CarData::backPump);

// Where the air pump rests beside the front valve while it fills the front tyre.
inline constexpr PointTable kFrontPumpPoints = gamedata::byCarNumber(&gamedata::CarData::frontPump);

// Where the fuel nozzle rests while it fills the tank.
inline constexpr PointTable kFuelPoints = gamedata::byCarNumber(&gamedata::CarData::fuelRest);

// One car's marks, in the body image's own coordinates (origin at its bottom-left corner).
using gamedata::kDentCount;
using gamedata::kDirtCount;
using gamedata::kWeldCount;
struct MarkRow {
  std::array<Vec2, kDentCount> dents;
  std::array<Vec2, kDirtCount> dirt;
  std::array<Vec2, kWeldCount> welds;
  Vec2 fuelCap;
};

constexpr gamedata::ByCarNumber<MarkRow> markTableOfAllCars() {
  gamedata::ByCarNumber<MarkRow> t{};
  for (int n = 1; n <= gamedata::kCarCount; ++n) {
    const gamedata::CarData& c = gamedata::car(n);
    t[static_cast<std::size_t>(n)] = {c.dents, c.dirt, c.welds, c.fuelCap};
  }
  return t;
}
inline constexpr gamedata::ByCarNumber<MarkRow> kMarkTable = markTableOfAllCars();

// The tools, numbered as the panel: 1 hammer, 2 sponge, 3 welding torch, 4 air pump, 5 fuel nozzle.
using Tool = gamedata::Station2Tool;
using gamedata::kNoTool;
using gamedata::kHammer;
using gamedata::kSponge;
using gamedata::kTorch;
using gamedata::kPump;
using gamedata::kNozzle;
inline constexpr int kToolCount = gamedata::kStation2ToolCount;

// The tool panel along the top edge: the discs' resting places, slot i - 1 for tool i.
inline constexpr std::array<Vec2, kToolCount> kPanelSlots = {{{265, 581}, {411, 581}, {557, 581}, {703, 581}, {849, 581}}};
static_assert(std::none_of(kPanelSlots.begin(), kPanelSlots.end(), [](Vec2 v) { return v == Vec2{}; }),
              "every tool has its panel slot");
// Discs start this far above their slots and drop in one after another.
inline constexpr float kDiscDropHeight = 500;
inline constexpr float kDiscFirstDelay = 0.5f;
inline constexpr float kDiscDelayStep = 0.3f;
inline constexpr float kDiscDropTime = 0.5f;

// How a tool in hand reaches its targets (held, drawn and tested as the shared tool table says).
using gamedata::ToolReach;
inline constexpr const std::array<ToolReach, kToolCount + 1>& kToolReach = gamedata::kStation2Tools;

// The hammer: after a strike it sits this far from the dent and swings four times; the dent
// shrinks by kDentShrink every kDentStepTime, four steps, with touch off meanwhile.
inline constexpr Vec2 kHammerAtDent = {135, -135};
inline constexpr float kHammerSwingAngle = 50;
inline constexpr float kHammerSwingTime = 0.25f;
inline constexpr int kHammerBlows = 4;
inline constexpr float kDentStepTime = 0.5f;
inline constexpr float kDentShrink = 0.25f;
inline constexpr float kStrikeTime = kHammerBlows * kDentStepTime;  // 2.0 s

// Dirt marks and weld spots fade by this much on every hitting move (255 -> 0 in 51 moves).
inline constexpr int kFadeStep = 5;

// The sponge and the torch share one sound timer; a sound of theirs runs it this long.
inline constexpr float kSpongeSoundTime = 1.75f;
inline constexpr float kTorchSoundTime = 2.3f;

// Pumping a tyre and filling the tank each take this long, with touch off.
inline constexpr float kFillTime = 3.0f;
// The gauges' needles: start angle and turn over kFillTime.
inline constexpr float kAirNeedleStart = -122, kAirNeedleTurn = 245;
inline constexpr float kFuelNeedleBuilt = -86, kFuelNeedleStart = -88, kFuelNeedleTurn = 172;
// The nozzle's hint blinks this far from the fuel cap.
inline constexpr Vec2 kFuelHintOffset = {20, -20};

// Node placements of the build.
inline constexpr float kCarStartX = -400;  // the car starts left of the screen at its final height
inline constexpr float kDriveInTime = 2.5f;
inline constexpr float kDriveInWheelTurn = 720;
inline constexpr Vec2 kValveOnWheel = {85, 18};
inline constexpr float kTyreCoverDrop = 8;
inline constexpr Vec2 kGaugePosition = {1031, 432};
inline constexpr Vec2 kAirNeedleAt = {95, 82}, kAirNeedleAnchor = {0.58f, 0.07f};
inline constexpr Vec2 kFuelNeedleAt = {117, 125}, kFuelNeedleAnchor = {0.55f, 0.1f};
inline constexpr Vec2 kWeldFlameAt = gamedata::kWeldFlameAt;
inline constexpr Vec2 kFuelFlowAt = gamedata::kFuelFlowAt;
inline constexpr double kAnimationFrameTime = 0.15;

}  // namespace level2
