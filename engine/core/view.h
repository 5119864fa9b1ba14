#pragma once
// The frame (the window's drawable area in pixels) and the design resolution that maps it to
// design units. Fixed width shows exactly the design width across the frame; fixed height the
// design height. The visible area is measured in design units with its origin at the bottom-left.

#include <string>

#include "engine/core/math.h"

namespace eng {

enum class ResolutionPolicy { FIXED_WIDTH, FIXED_HEIGHT };

class View {
 public:
  View(std::string name, Size frame) : name_(std::move(name)), frame_(frame) {}
  const std::string& getName() const { return name_; }
  Size getFrameSize() const { return frame_; }
  void setFrameSize(Size s) { frame_ = s; update(); }
  void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
  bool hasDesignResolution() const { return design_.width > 0; }
  Size getDesignResolutionSize() const { return design_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // Pixels per design unit.
  float getScale() const { return scale_; }
  Size getVisibleSize() const { return visible_; }
  Vec2 getVisibleOrigin() const { return {0, 0}; }
  // The visible area in whole pixels at one pixel per design unit (each side rounded up).
  int pixelWidth() const;
  int pixelHeight() const;
  // Window pixels (origin top-left) to GL coordinates (design units, origin bottom-left).
  Vec2 viewToGL(Vec2 view) const;
  Vec2 glToView(Vec2 gl) const;

 private:
  void update();
  std::string name_;
  Size frame_;
  Size design_;
  ResolutionPolicy policy_ = ResolutionPolicy::FIXED_WIDTH;
  float scale_ = 1;
  Size visible_;
};

}  // namespace eng
