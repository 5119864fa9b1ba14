#pragma once
// The scrolling road of the two driving stations: four background tiles side by side (pictures
// 1, 2, 1, 2), left edges abutting, moved left a fixed number of units every frame. A tile that has
// gone past x -1400 is put back at the right end of the strip, behind the tile before it, before
// that frame's step, so the strip never opens a gap. The step is per frame, not per second: the
// frame rate is fixed at 60 a second.

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "app/car_assembly.h"
#include "engine/core/node.h"

namespace eng {
class Sprite;
}

namespace game {

constexpr int kRoadTiles = 4;
// A tile whose x is below this is moved to the right end of the strip.
constexpr float kRoadWrapX = -1400.0f;

// Lays the tiles out as one strip: tile 1 at (0, y), each next one at the previous tile's x plus
// that tile's content width, all at the same y.
void layRoad(std::span<eng::Node* const> tiles, float y);

// One frame of scrolling: first, tile by tile in order, a tile below kRoadWrapX goes to the x of
// the tile before it (the last tile for the first one) plus that tile's content width; then every
// tile's x decreases by step.
void scrollRoad(std::span<eng::Node* const> tiles, float step);

// The same for a station's own tile array (its sprites).
template <class T, std::size_t N>
void scrollRoad(T (&tiles)[N], float step) {
  std::array<eng::Node*, N> nodes;
  for (std::size_t i = 0; i < N; ++i) nodes[i] = tiles[i];
  scrollRoad(std::span<eng::Node* const>(nodes), step);
}

// Makes the four tiles of a station's road from its two pictures, prefix + "1.png" and
// prefix + "2.png" (e.g. "Level_1_Bg_"), each anchored at (0, 0.5), added to parent at z 0 in
// order, and lays them out vertically centred on the visible area.
std::array<eng::Sprite*, kRoadTiles> addRoadTiles(eng::Node* parent, const std::string& prefix);

// How a car drives along the road: in to its stop, a stand, and off beyond the right edge, its
// wheels turning all the while (degrees clockwise for each of the three legs).
struct Drive {
  float driveIn, stand, driveOff;
  float turnIn, turnStanding, turnOff;
};
inline constexpr float kDriveStartX = -400, kDriveOffX = 2000;

// Puts the body at its start, left of the screen at the stop's height, and starts the drive.
void startDrive(const CarLayers& car, eng::Vec2 stop, const Drive& drive);

}  // namespace game
