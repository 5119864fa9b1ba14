#pragma once
// The paint shop's brush: the dabs of one finger movement, drawn into the paint canvas in a single
// pass. Each dab is the brush template's picture with the template's tint, opacity, scale and
// anchor at one point of the stroke, exactly as a sprite made from the template would draw it.
//
// Speed: a dab at a fractional position would be resampled and tinted pixel by pixel. Instead the
// tinted picture is resampled once per quarter-pixel offset (4 x 4 prepared copies, made again
// only when the brush's look changes), and every dab copies the prepared picture for its offset at
// a whole pixel. A dab lands at most 1/8 pixel from its exact place.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/draw_list.h"

namespace eng {
class Sprite;
struct Texture;
}  // namespace eng

namespace level4 {

class BrushDabs : public eng::Node {
 public:
  static constexpr int kPhases = 4;  // prepared offsets per pixel and axis

  const char* className() const override { return "BrushDabs"; }

  // Takes the brush's look from the template sprite (prepares the offsets when it changed).
  void takeLook(const eng::Sprite& brush);
  // Where the dabs go: each point is where the template's anchor point would sit.
  std::vector<eng::Vec2>& points() { return points_; }

  void draw(eng::Renderer& renderer, const eng::Affine& nodeToWorld) override;

 private:
  struct Look {
    const eng::Texture* texture = nullptr;
    eng::Rect rect;
    eng::Vec2 anchor;
    float sx = 1, sy = 1;
    eng::Color3B tint;
    std::uint8_t opacity = 255;
    bool flipX = false, flipY = false;
    bool operator==(const Look&) const = default;
  };
  void prepare(const eng::Sprite& brush);

  Look look_;
  eng::BlendMode blend_ = eng::BlendMode::normal;
  std::shared_ptr<eng::Texture> source_;  // keeps the template's picture while prepared from it
  std::array<std::shared_ptr<eng::Texture>, kPhases * kPhases> phases_;
  int phaseW_ = 0, phaseH_ = 0;
  eng::Vec2 corner_;  // from the anchor point to the dab's bottom-left corner
  std::vector<eng::Vec2> points_;
};

}  // namespace level4
