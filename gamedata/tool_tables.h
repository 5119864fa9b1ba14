#pragma once
// How the tools of stations 2 and 3 are held and where they work: the tool's anchor (the point of
// its picture under the finger), where it is drawn from the finger and where its invisible probe
// tests for targets. The stations read these numbers; the art generator draws each tool so that its
// working end (hammer head, spout, hose end, screwdriver tip, cloud, pad, lens) lies on the probe,
// and its checks measure that on the pictures it wrote.

#include <array>

#include "engine/core/math.h"

namespace gamedata {

using eng::Vec2;

// ---- station 2: 1 hammer, 2 sponge, 3 welding torch, 4 air pump, 5 fuel nozzle (entry 0 unused)

// The tool sits at the finger plus handOffset, on its anchor; its probe at the finger plus
// probeOffset. A target at P is hit when the probe is within `reach` of P + targetOffset on each
// axis, bounds included.
struct ToolReach {
  Vec2 anchor;
  Vec2 handOffset;
  Vec2 probeOffset;
  float reach;
  Vec2 targetOffset;
};

inline constexpr std::array<ToolReach, 6> kStation2Tools{{
    {},
    {{0.92f, 0}, {0, 0}, {-135, 125}, 10, {0, 0}},        // hammer: dents
    {{0.5f, 0.5f}, {0, 0}, {0, 0}, 30, {-15, -15}},       // sponge: dirt marks
    {{0.5f, 0.5f}, {-50, 75}, {-105, 80}, 80, {-40, 0}},  // welding torch: weld spots
    {{0.1f, 0.45f}, {0, 0}, {-15, -160}, 20, {0, 0}},     // air pump: the valves
    {{0.72f, 0.8f}, {0, 0}, {-130, -160}, 20, {0, 0}},    // fuel nozzle: the fuel cap
}};

// The torch's flame and the nozzle's fuel flow, in their tool's own coordinates.
inline constexpr Vec2 kWeldFlameAt{41, 66};
inline constexpr Vec2 kFuelFlowAt{6, 4};

// ---- station 3: 1 screw tool, 2 spray, 3 wiper, 4 x-ray lens (entries 0-3), all held at their
// centre.

// The tool is drawn this far from the finger.
inline constexpr Vec2 kStation3ToolOffset{0, 50};

// The probe sits at the finger plus offset, at its own scale.
struct ProbeRule {
  Vec2 offset;
  float scale;
};
inline constexpr std::array<ProbeRule, 4> kStation3Probes{{
    {{-15, 0}, 0.5f},     // screw tool
    {{-100, 140}, 1.0f},  // spray
    {{-50, 75}, 1.0f},    // wiper
    {{0, 50}, 0.5f},      // x-ray lens
}};

// The spray's cloud, in the spray's own coordinates.
inline constexpr Vec2 kSprayCloudPos{-32, 213};

}  // namespace gamedata
