/*
 * Fits the 1136 x 640 design rectangle into a frame and keeps the result in globals.
 * computeMetrics writes only the values its case needs, so resetMetrics has to clear the old ones
 * before a second computation. takeHostFrameSize runs both in that order and then hands the chosen
 * policy to the view.
 */
#include "app/metrics.h"

#include "engine/core/context.h"
#include "engine/core/director.h"

const eng::Size designSize{1136, 640};
eng::Size screenSize{0, 0};
eng::Size ViewResolutionSize{1136, 640};
float GameLayerPositionX = 0;
float GameLayerPositionY = 0;
float LongdeviceScaleXDiff = 0;
eng::Size CurscreenSize{0, 0};
eng::Size deviceResolutionSize{1136, 640};
float designResolutionScale = 0;
float deviceResolutionScale = 0;

namespace game {

Fit computeMetrics(float w, float h) {
  CurscreenSize = {w, h};
  deviceResolutionSize = CurscreenSize;
  designResolutionScale = 1136.0f / 640.0f;
  deviceResolutionScale = w / h;

  bool noWiderThanDesign = designResolutionScale >= deviceResolutionScale;
  // A 1024 x 768 frame gives a height of 852, and so a layer offset of 106 in y.
  if (noWiderThanDesign) ViewResolutionSize.height = (1136.0f / w) * h;
  else ViewResolutionSize.width = (640.0f / h) * w;

  bool landscape = h <= w;
  if (landscape && noWiderThanDesign) {
    screenSize = {1136, 640};
    GameLayerPositionY = (ViewResolutionSize.height - 640.0f) * 0.5f;
    ViewResolutionSize.width = 1136;
    return Fit::fixedWidth;
  }
  if (landscape) {
    screenSize = {1136, 640};
    GameLayerPositionX = (ViewResolutionSize.width - 1136.0f) * 0.5f;
    ViewResolutionSize.height = 640;
    // A 1280 x 640 frame gives a width of 1280: the layer moves 72 in x, and 1280 exceeds 1171, so
    // the extra 35 applies.
    if (ViewResolutionSize.width > 1136.0f + 35.0f) LongdeviceScaleXDiff = 35;
    return Fit::fixedHeight;
  }
  // Portrait has a ratio below 1, so the height was already set above.
  screenSize = {640, 1136};
  GameLayerPositionY = (ViewResolutionSize.height - 640.0f) * 0.5f;
  ViewResolutionSize.width = 1136;
  return Fit::fixedWidth;
}

// Leaves screenSize at zero, by which viewPosition divides, so computeMetrics must follow before
// positions are converted.
void resetMetrics() {
  screenSize = {0, 0};
  ViewResolutionSize = {1136, 640};
  GameLayerPositionX = GameLayerPositionY = LongdeviceScaleXDiff = 0;
  CurscreenSize = {0, 0};
  deviceResolutionSize = {1136, 640};
  designResolutionScale = deviceResolutionScale = 0;
}

}  // namespace game

namespace game {

bool takeHostFrameSize() {
  if (!eng::CoreContext::exists()) return false;
  eng::Director& director = eng::core().director();
  eng::View* view = director.getOpenGLView();
  eng::Size frame = director.getHostFrameSize();
  if (!view || !view->hasDesignResolution() || frame == view->getFrameSize()) return false;
  // computeMetrics divides by both sides; written this way, the test turns away NaN as well as
  // zero.
  if (!(frame.width > 0 && frame.height > 0)) return false;
  resetMetrics();
  Fit fit = computeMetrics(frame.width, frame.height);
  view->setFrameSize(frame);
  view->setDesignResolutionSize(
      1136, 640, fit == Fit::fixedWidth ? eng::ResolutionPolicy::FIXED_WIDTH : eng::ResolutionPolicy::FIXED_HEIGHT);
  return true;
}

}  // namespace game
