/*
 * Works out the box in which an output shows a design-unit picture.
 */
#include "engine/render/executor.h"

#include <algorithm>
#include <cmath>

namespace eng {

FrameTarget FrameTarget::letterboxed(int width, int height, double unitsW, double unitsH) {
  if (width <= 0 || height <= 0 || !(unitsW > 0) || !(unitsH > 0)) return whole(width, height);
  // 400 x 300 units in 1000 x 600 pixels give k 2.
  const double k = std::min(width / unitsW, height / unitsH);
  const int w = static_cast<int>(std::lround(unitsW * k)), h = static_cast<int>(std::lround(unitsH * k));
  return {width, height, (width - w) / 2, (height - h) / 2, w, h, h / unitsH};
}

}  // namespace eng
