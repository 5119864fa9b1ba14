#pragma once
// Screen metrics, worked out at start-up from the frame size and read by every screen. All
// screens are laid out in a landscape design rectangle of 1136 x 640 units. When the host's frame
// size changes (a page resized, a device turned) the running screen keeps them; the next screen
// built takes the new size first (takeHostFrameSize, from ScreenLayer::makeScene).

#include "engine/core/math.h"

extern const eng::Size designSize;
extern eng::Size screenSize;
extern eng::Size ViewResolutionSize;
extern float GameLayerPositionX;
extern float GameLayerPositionY;
extern float LongdeviceScaleXDiff;
extern eng::Size CurscreenSize;
extern eng::Size deviceResolutionSize;
extern float designResolutionScale;
extern float deviceResolutionScale;

namespace game {

// Which design resolution policy the metrics chose.
enum class Fit { fixedWidth, fixedHeight };

// The metrics of a frame of w x h pixels, computed in 32-bit floats; writes the globals above.
Fit computeMetrics(float w, float h);

// A view position: (x, y) keeps its relative place in the whole visible area.
inline eng::Vec2 viewPosition(float x, float y) {
  return {x * ViewResolutionSize.width / screenSize.width, y * ViewResolutionSize.height / screenSize.height};
}

// The game layer's place: the design rectangle centred in the visible area.
inline eng::Vec2 gameLayerPosition() { return {GameLayerPositionX, GameLayerPositionY}; }

void resetMetrics();

// Applies a frame size the host has reported since the metrics were worked out: the metrics
// afresh, the view's frame and design resolution. True when it changed anything.
bool takeHostFrameSize();

}  // namespace game
