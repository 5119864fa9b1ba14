#include "engine/core/view.h"

#include <cmath>

namespace eng {

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
  design_ = {w, h};
  policy_ = policy;
  update();
}

void View::update() {
  if (design_.width <= 0 || frame_.width <= 0 || frame_.height <= 0) {
    scale_ = 1;
    visible_ = frame_;
    return;
  }
  if (policy_ == ResolutionPolicy::FIXED_WIDTH) {
    scale_ = frame_.width / design_.width;
    visible_ = {design_.width, frame_.height / scale_};
  } else {
    scale_ = frame_.height / design_.height;
    visible_ = {frame_.width / scale_, design_.height};
  }
}

// Rounded up so that no part of the visible area is cut off; a fraction below 1/1000 of a unit is
// float noise, not a column.
static int roundUp(float v) { return static_cast<int>(std::ceil(v - 0.001f)); }
int View::pixelWidth() const { return roundUp(visible_.width); }
int View::pixelHeight() const { return roundUp(visible_.height); }

Vec2 View::viewToGL(Vec2 view) const {
  return {view.x / scale_, (frame_.height - view.y) / scale_};
}

Vec2 View::glToView(Vec2 gl) const { return {gl.x * scale_, frame_.height - gl.y * scale_}; }

}  // namespace eng
