#pragma once
// How the tools of stations 2 and 3 are held and where they work: the tool's anchor (the point of
// its picture under the finger), where it is drawn from the finger and where its invisible probe
// tests for targets. The stations read these numbers; the art generator draws each tool so that its
// working end (hammer head, spout, hose end, screwdriver tip, cloud, pad, lens) lies on the probe,
// and its checks measure that on the pictures it wrote.

#include <array>

#include "engine/core/math.h"
#include "gamedata/table_rows.h"

namespace gamedata {

using eng::Vec2;

// ---- station 2: the tools, numbered as their panel discs left to right. A tool table is indexed
// by this number; its entry 0 (no tool) is never read.
enum Station2Tool { kNoTool = 0, kHammer = 1, kSponge = 2, kTorch = 3, kPump = 4, kNozzle = 5 };
inline constexpr int kStation2ToolCount = 5;

// The tool sits at the finger plus handOffset, on its anchor; its probe at the finger plus
// probeOffset. A target at P is hit when the probe is within `reach` of P + targetOffset on each
// axis, bounds included.
struct ToolReach {
  int tool;  // the tool's number: the row's label
  Vec2 anchor;
  Vec2 handOffset;
  Vec2 probeOffset;
  float reach;
  Vec2 targetOffset;
};

inline constexpr std::array<ToolReach, kStation2ToolCount + 1> kStation2Tools{{
    {},  // no tool
    // the hammer, on the dents
    {.tool = kHammer, .anchor = {0.92f, 0}, .handOffset = {0, 0}, .probeOffset = {-135, 125}, .reach = 10,
     .targetOffset = {0, 0}},
    // the sponge, on the dirt marks
    {.tool = kSponge, .anchor = {0.5f, 0.5f}, .handOffset = {0, 0}, .probeOffset = {0, 0}, .reach = 30,
     .targetOffset = {-15, -15}},
    // the welding torch, on the weld spots
    {.tool = kTorch, .anchor = {0.5f, 0.5f}, .handOffset = {-50, 75}, .probeOffset = {-105, 80}, .reach = 80,
     .targetOffset = {-40, 0}},
    // the air pump, on the valves
    {.tool = kPump, .anchor = {0.1f, 0.45f}, .handOffset = {0, 0}, .probeOffset = {-15, -160}, .reach = 20,
     .targetOffset = {0, 0}},
    // the fuel nozzle, on the fuel cap
    {.tool = kNozzle, .anchor = {0.72f, 0.8f}, .handOffset = {0, 0}, .probeOffset = {-130, -160}, .reach = 20,
     .targetOffset = {0, 0}},
}};
static_assert(numberedInOrder(kStation2Tools, &ToolReach::tool, kNoTool),
              "kStation2Tools holds one row per tool of station 2, labelled in order after the unused row 0");

// The torch's flame and the nozzle's fuel flow, in their tool's own coordinates.
inline constexpr Vec2 kWeldFlameAt{41, 66};
inline constexpr Vec2 kFuelFlowAt{6, 4};

// ---- station 3: the tools, numbered as their panel discs left to right; all are held at their
// centre. As at station 2, a tool table is indexed by this number and entry 0 is never read.
enum Station3Tool { kScrewTool = 1, kSpray = 2, kWiper = 3, kXray = 4 };
inline constexpr int kStation3ToolCount = 4;

// The tool is drawn this far from the finger.
inline constexpr Vec2 kStation3ToolOffset{0, 50};

// The probe sits at the finger plus offset, at its own scale.
struct ProbeRule {
  int tool;  // the tool's number: the row's label
  Vec2 offset;
  float scale;
};
inline constexpr std::array<ProbeRule, kStation3ToolCount + 1> kStation3Probes{{
    {},  // no tool
    {.tool = kScrewTool, .offset = {-15, 0}, .scale = 0.5f},
    {.tool = kSpray, .offset = {-100, 140}, .scale = 1.0f},
    {.tool = kWiper, .offset = {-50, 75}, .scale = 1.0f},
    {.tool = kXray, .offset = {0, 50}, .scale = 0.5f},
}};
static_assert(numberedInOrder(kStation3Probes, &ProbeRule::tool, 0),
              "kStation3Probes holds one row per tool of station 3, labelled in order after the unused row 0");

// The spray's cloud, in the spray's own coordinates.
inline constexpr Vec2 kSprayCloudPos{-32, 213};

}  // namespace gamedata
