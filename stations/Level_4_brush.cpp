#include "stations/Level_4_brush.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace level4 {

void BrushDabs::takeLook(const eng::Sprite& brush) {
  Look look{brush.getTexture().get(), brush.getTextureRect(), brush.getAnchorPoint(), brush.getScaleX(),
            brush.getScaleY(), brush.getColor(), brush.getOpacity(), brush.isFlippedX(), brush.isFlippedY()};
  blend_ = brush.getBlendMode();
  if (look == look_ && (source_ || !look.texture)) return;
  look_ = look;
  prepare(brush);
}

void BrushDabs::prepare(const eng::Sprite& brush) {
  source_ = brush.getTexture();
  for (auto& p : phases_) p.reset();
  phaseW_ = phaseH_ = 0;
  const eng::Size size = brush.getContentSize();
  const float w = size.width * std::fabs(look_.sx), h = size.height * std::fabs(look_.sy);
  if (!source_ || !(w > 0) || !(h > 0)) return;
  // The dab's box, from the anchor point to its bottom-left corner (a mirrored scale turns the box
  // over the anchor); the template is never turned.
  const float ax = look_.anchor.x * size.width, ay = look_.anchor.y * size.height;
  corner_ = {std::min(-look_.sx * ax, look_.sx * (size.width - ax)), std::min(-look_.sy * ay, look_.sy * (size.height - ay))};
  const float x0 = std::min(0.0f, size.width * look_.sx), y0 = std::min(0.0f, size.height * look_.sy);
  phaseW_ = static_cast<int>(std::ceil(w)) + 1;
  phaseH_ = static_cast<int>(std::ceil(h)) + 1;

  // The template drawn over nothing at each quarter-pixel offset: the very pixels a dab there
  // would blend into the canvas.
  auto copy = eng::Sprite::createWithTexture(source_);
  copy->setTextureRect(look_.rect);
  copy->setAnchorPoint({0, 0});
  copy->setScale(look_.sx, look_.sy);
  copy->setColor(look_.tint);
  copy->setOpacity(look_.opacity);
  copy->setFlippedX(look_.flipX);
  copy->setFlippedY(look_.flipY);
  copy->setBlendMode(eng::BlendMode::normal);
  auto canvas = eng::RenderTexture::create(phaseW_, phaseH_);
  if (!canvas) return;
  for (int j = 0; j < kPhases; ++j)
    for (int i = 0; i < kPhases; ++i) {
      const float fx = static_cast<float>(i) / kPhases, fy = static_cast<float>(j) / kPhases;
      copy->setPosition(fx - x0, fy - y0);  // the box's bottom-left corner at (fx, fy)
      canvas->beginWithClear(0, 0, 0, 0);
      canvas->drawNode(copy.get());
      canvas->end();
      phases_[static_cast<std::size_t>(j * kPhases + i)] = std::make_shared<eng::Texture>(canvas->image(), "brush dab");
    }
}

void BrushDabs::draw(eng::Renderer& renderer, const eng::Affine& nodeToWorld) {
  if (phaseW_ == 0) return;
  const float W = static_cast<float>(phaseW_), H = static_cast<float>(phaseH_);
  const eng::Rect whole{0, 0, W, H};
  for (eng::Vec2 p : points_) {
    // The box's bottom-left corner, split into a whole pixel and the nearest prepared offset.
    const float cx = p.x + corner_.x, cy = p.y + corner_.y;
    float px = std::floor(cx), py = std::floor(cy);
    int i = static_cast<int>(std::lround((cx - px) * kPhases)), j = static_cast<int>(std::lround((cy - py) * kPhases));
    if (i == kPhases) i = 0, px += 1;
    if (j == kPhases) j = 0, py += 1;
    renderer.drawTexture(phases_[static_cast<std::size_t>(j * kPhases + i)], whole, whole,
                         nodeToWorld * eng::Affine::translation(px, py), eng::Color3B::white(), 255, blend_);
  }
}

}  // namespace level4
