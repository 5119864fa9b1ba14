#pragma once
// The repair bay's numbers, all in one place: where each car stops, where its dents, dirt marks,
// weld spots and fuel cap lie on the body, where the pump and the nozzle rest while they work, the
// tool panel, and how each tool reaches its targets. Per-car tables hold 15 entries indexed by the
// car number; entries 1-10 are used and entry 0 is never read.

#include <array>

#include "engine/core/math.h"

namespace level2 {

using eng::Vec2;
using PointTable = std::array<Vec2, 15>;

// Where the car body stops (design positions).
inline constexpr PointTable kCarTargets = {{
    {}, {585, 295}, {578, 267}, {556, 295}, {575, 242}, {574, 250},
    {581, 226}, {588, 254}, {584, 272}, {577, 273}, {572, 269}, {}, {}, {}, {}}};

// Where the air pump rests beside the back valve while it fills the back tyre. Car 9 follows the
// same rule as the others: the front rest point moved by the distance between its two wheels.
inline constexpr PointTable kBackPumpPoints = {{
    {}, {396, 298}, {391, 269}, {377, 293}, {372, 295}, {369, 259},
    {362, 277}, {374, 276}, {391, 274}, {409, 274}, {391, 281}, {}, {}, {}, {}}};

// Where the air pump rests beside the front valve while it fills the front tyre.
inline constexpr PointTable kFrontPumpPoints = {{
    {}, {799, 303}, {801, 272}, {796, 293}, {800, 295}, {819, 257},
    {805, 268}, {828, 273}, {814, 273}, {784, 276}, {799, 282}, {}, {}, {}, {}}};

// Where the fuel nozzle rests while it fills the tank.
inline constexpr PointTable kFuelPoints = {{
    {}, {456, 487}, {516, 488}, {503, 512}, {476, 461}, {513, 437},
    {405, 431}, {464, 449}, {420, 425}, {440, 403}, {481, 557}, {}, {}, {}, {}}};

// One car's marks, in the body image's own coordinates (origin at its bottom-left corner).
struct MarkRow {
  std::array<Vec2, 2> dents;
  std::array<Vec2, 4> dirt;
  std::array<Vec2, 5> welds;
  Vec2 fuelCap;
};

inline constexpr std::array<MarkRow, 15> kMarkTable = {{
    {},
    {{{{553, 196}, {97, 284}}}, {{{330, 77}, {439, 193}, {186, 190}, {347, 282}}},
     {{{137, 324}, {350, 337}, {259, 158}, {382, 146}, {526, 171}}}, {81, 212}},
    {{{{577, 208}, {69, 202}}}, {{{326, 84}, {427, 177}, {241, 270}, {370, 258}}},
     {{{377, 150}, {270, 148}, {183, 325}, {507, 205}, {343, 319}}}, {128, 230}},
    {{{{575, 195}, {77, 192}}}, {{{350, 80}, {433, 158}, {250, 251}, {374, 243}}},
     {{{103, 314}, {251, 167}, {150, 154}, {509, 197}, {290, 312}}}, {139, 221}},
    {{{{632, 138}, {57, 213}}}, {{{372, 64}, {448, 136}, {362, 194}, {268, 40}}},
     {{{145, 204}, {350, 240}, {245, 153}, {346, 130}, {539, 158}}}, {105, 187}},
    {{{{630, 158}, {98, 152}}}, {{{331, 54}, {513, 151}, {344, 204}, {466, 47}}},
     {{{332, 129}, {481, 87}, {364, 271}, {431, 138}, {578, 187}}}, {177, 176}},
    {{{{613, 169}, {176, 206}}}, {{{300, 67}, {463, 122}, {305, 225}, {406, 168}}},
     {{{381, 259}, {315, 124}, {441, 69}, {551, 162}, {189, 172}}}, {51, 179}},
    {{{{616, 172}, {74, 155}}}, {{{314, 56}, {524, 157}, {278, 228}, {459, 39}}},
     {{{171, 186}, {417, 171}, {525, 191}, {321, 165}, {389, 116}}}, {102, 190}},
    {{{{595, 164}, {45, 89}}}, {{{318, 79}, {456, 144}, {259, 242}, {399, 228}}},
     {{{116, 175}, {135, 305}, {429, 69}, {272, 144}, {333, 306}}}, {49, 157}},
    {{{{605, 127}, {55, 50}}}, {{{317, 51}, {415, 158}, {229, 247}, {356, 231}}},
     {{{136, 173}, {559, 164}, {360, 311}, {320, 124}, {233, 309}}}, {59, 135}},
    {{{{611, 190}, {51, 91}}}, {{{325, 67}, {446, 179}, {213, 270}, {358, 260}}},
     {{{91, 245}, {433, 85}, {367, 138}, {527, 202}, {172, 202}}}, {113, 299}},
    {}, {}, {}, {}}};

// The tool panel along the top edge: the five discs' resting places.
inline constexpr std::array<Vec2, 5> kPanelSlots = {{{265, 581}, {411, 581}, {557, 581}, {703, 581}, {849, 581}}};
// Discs start this far above their slots and drop in one after another.
inline constexpr float kDiscDropHeight = 500;
inline constexpr float kDiscFirstDelay = 0.5f;
inline constexpr float kDiscDelayStep = 0.3f;
inline constexpr float kDiscDropTime = 0.5f;

// The tools, numbered as the panel: 1 hammer, 2 sponge, 3 welding torch, 4 air pump, 5 fuel nozzle.
enum Tool { kNoTool = 0, kHammer = 1, kSponge = 2, kTorch = 3, kPump = 4, kNozzle = 5 };
inline constexpr int kToolCount = 5;
// How many hint helpers each tool uses (one per target): hammer 2, sponge 4, torch 5, pump 2, nozzle 1.
inline constexpr std::array<int, 6> kToolHints = {0, 2, 4, 5, 2, 1};

// How a tool in hand reaches its targets. The tool sits at the finger plus handOffset; its
// working point (the probe) at the finger plus probeOffset. A target at P is hit when the probe
// is within `reach` of P + targetOffset on each axis, bounds included.
struct ToolReach {
  Vec2 anchor;
  Vec2 handOffset;
  Vec2 probeOffset;
  float reach;
  Vec2 targetOffset;
};

inline constexpr std::array<ToolReach, 6> kToolReach = {{
    {},
    {{0.92f, 0}, {0, 0}, {-135, 125}, 10, {0, 0}},        // hammer: dents
    {{0.5f, 0.5f}, {0, 0}, {0, 0}, 30, {-15, -15}},       // sponge: dirt marks
    {{0.5f, 0.5f}, {-50, 75}, {-105, 80}, 80, {-40, 0}},  // welding torch: weld spots
    {{0.1f, 0.2f}, {0, 0}, {-15, -160}, 20, {0, 0}},      // air pump: the valves
    {{0.1f, 0.1f}, {0, 0}, {-130, -160}, 20, {0, 0}},     // fuel nozzle: the fuel cap
}};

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
inline constexpr Vec2 kWeldFlameAt = {41, 66};
inline constexpr Vec2 kFuelFlowAt = {6, 4};
inline constexpr double kAnimationFrameTime = 0.15;
inline constexpr Vec2 kBackButtonView = {50, 594};
inline constexpr Vec2 kNextButtonView = {1080, 594};

// Opacity markers: a panel disc or icon of a finished task; a knocked-out dent or pumped wheel.
inline constexpr unsigned char kOpacityDone = 150;
inline constexpr unsigned char kOpacityTreated = 254;

}  // namespace level2
