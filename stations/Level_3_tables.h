#pragma once
// Every number station 3 and its wire puzzle are laid out with, in one place. Game-layer points
// unless a comment says the car part's own coordinates (origin at its bottom-left corner).

#include <algorithm>
#include <array>

#include "engine/core/math.h"
#include "gamedata/station3_tables.h"
#include "gamedata/tool_tables.h"

namespace level3 {

using eng::Vec2;

// --- the station ---
constexpr Vec2 kBackgroundPos{568, 320};
// The wire puzzle's spark.
constexpr const char* kWireSparkFile = "Blue_Wire.plist";
using gamedata::kCarPartPos;
using gamedata::kXrayTargetPos;
// Where the lens and the x-ray tool jump when the lens finds the target.
constexpr Vec2 kXrayFoundPos{282, 250};
// The clip that frames the car part (its centre; the part is 800 x 394).
constexpr Vec2 kOuterClipPos{gamedata::kCarPartSize.width / 2, gamedata::kCarPartSize.height / 2};
constexpr float kLensAlphaThreshold = 0.05f;
constexpr float kLensScale = 0.9f;

// The tools, numbered as the panel: 1 screw tool, 2 spray, 3 wiper, 4 x-ray lens.
using gamedata::kScrewTool;
using gamedata::kSpray;
using gamedata::kWiper;
using gamedata::kXray;
inline constexpr int kToolCount = gamedata::kStation3ToolCount;

// The discs' resting places, slot i - 1 for tool i.
constexpr std::array<Vec2, kToolCount> kPanelSlots{{{332, 567}, {496, 567}, {660, 567}, {824, 567}}};
static_assert(std::none_of(kPanelSlots.begin(), kPanelSlots.end(), [](Vec2 v) { return v == Vec2{}; }),
              "every tool has its panel slot");
// Discs start this far above their slots and slide in one after another.
constexpr float kDiscDropHeight = 500;
constexpr float kDiscFirstDelay = 0.5f;
constexpr float kDiscStagger = 0.3f;
constexpr float kDiscSlideTime = 0.5f;

// The tool is drawn this far above the finger.
constexpr Vec2 kToolOffset = gamedata::kStation3ToolOffset;
// The spray's cloud, in the spray's own coordinates, and its two frames.
constexpr Vec2 kSprayCloudPos = gamedata::kSprayCloudPos;
constexpr float kSprayCloudFrameTime = 0.2f;

// The invisible probe sits at a fixed offset from the finger, per tool (by its number), at its own
// scale.
using gamedata::ProbeRule;
inline constexpr const std::array<ProbeRule, kToolCount + 1>& kProbe = gamedata::kStation3Probes;

// In the car part's own coordinates.
using gamedata::kScrewCount;
using gamedata::kSprayMarkCount;
using gamedata::kWipeMarkCount;
using gamedata::kScrews;
using gamedata::kScrewTurns;
using gamedata::kSprayMarks;
using gamedata::kWipeMarks;

// A screw counts when the probe is within this many units of it on both axes.
constexpr float kScrewReach = 10;
// A mark is treated while the probe's box meets the square of this side around it.
constexpr float kMarkSquare = 100;
// Each overlapping move lowers a mark's opacity by this much (51 moves from 255 to 0).
constexpr int kMarkFadeStep = 5;

constexpr int kScrewTurnFrames = 6;
constexpr float kScrewTurnFrameTime = 0.15f;
constexpr int kScrewTurnRounds = 2;  // 1.8 s in all

// The shared sound timer of the spray and the wiper.
constexpr float kSpraySoundGap = 0.5f;
constexpr float kWiperSoundGap = 1.8f;

// Touch gate delays.
constexpr float kScrewGate = 2.0f;
constexpr float kXrayGate = 1.0f;
constexpr float kZoomOpenDelay = 1.0f;

// The full-screen burst follows the last task after this many seconds, by the tool that did it.
constexpr std::array<float, kToolCount + 1> kBurstDelay{{
    0,     // no tool
    2.0f,  // the screw tool
    1.0f,  // the spray
    1.0f,  // the wiper
    2.5f,  // the x-ray lens (its puzzle)
}};

// --- the wire puzzle (zoom-layer points) ---
constexpr int kZoomTag = 6470;
constexpr Vec2 kZoomCentre{568, 320};
using gamedata::kLeftBoxPos;
using gamedata::kRightBoxPos;
using gamedata::kWireLeft;
using gamedata::kWireRight;
using gamedata::kWireFull;
constexpr float kZoomStay = 2.0f;
constexpr float kZoomShrink = 0.5f;
constexpr float kZoomCloseGate = 2.5f;  // touch stays off while the view closes

}  // namespace level3
