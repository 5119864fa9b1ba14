/*
 * Turns drawing calls into commands appended to the caller's list, dropping empty shapes silently
 * and counting those with unusable geometry. The clip calls keep the nesting depth and whether a
 * stencil is being drawn, which decides if fully transparent quads are recorded.
 */
#include "engine/render/renderer.h"

#include <string>

#include "engine/core/log.h"

namespace eng {

void Renderer::drawTexture(std::shared_ptr<const Texture> texture, const Rect& source, const Rect& local,
                           const Affine& toWorld, Color3B tint, uint8_t opacity, BlendMode blend,
                           bool flipX, bool flipY) {
  // A NaN size passes these comparisons, so it reaches the sanity checks below and is counted as
  // refused.
  if (!texture || texture->empty() || local.size.width <= 0 || local.size.height <= 0 ||
      source.size.width <= 0 || source.size.height <= 0)
    return;
  // A fully transparent quad changes no pixel; it still shapes a stencil with threshold 1.
  if (opacity == 0 && !drawingStencil_) return;
  if (!saneAffine(toWorld) || !saneRect(local) || !saneRect(source)) {
    ++refused_;
    return;
  }
  DrawCommand& c = list_.emplace_back();
  c.kind = DrawCommand::Kind::quad;
  c.blend = blend;
  c.flipX = flipX;
  c.flipY = flipY;
  c.color = {tint.r, tint.g, tint.b, opacity};
  c.toWorld = toWorld;
  c.local = local;
  c.source = source;
  // Read before the move on the next line, which leaves the pointer empty.
  c.textureVersion = texture->version;
  c.texture = std::move(texture);
}

void Renderer::fillRect(const Rect& local, const Affine& toWorld, Color4B premultiplied, BlendMode blend) {
  if (local.size.width <= 0 || local.size.height <= 0) return;
  if (!saneAffine(toWorld) || !saneRect(local)) {
    ++refused_;
    return;
  }
  DrawCommand& c = list_.emplace_back();
  c.kind = DrawCommand::Kind::fill;
  c.blend = blend;
  c.color = premultiplied;
  c.toWorld = toWorld;
  c.local = local;
}

void Renderer::beginClip(float alphaThreshold, bool inverted) {
  DrawCommand& c = list_.emplace_back();
  c.kind = DrawCommand::Kind::clipBegin;
  c.alphaThreshold = alphaThreshold == alphaThreshold ? alphaThreshold : 1;  // NaN: every pixel counts
  c.inverted = inverted;
  ++depth_;
  drawingStencil_ = true;
}

void Renderer::beginClipContent() {
  list_.emplace_back().kind = DrawCommand::Kind::clipContent;
  drawingStencil_ = false;
}

// An end without an open level is ignored, so the list never holds more ends than begins.
void Renderer::endClip() {
  if (depth_ == 0) return;
  list_.emplace_back().kind = DrawCommand::Kind::clipEnd;
  --depth_;
  drawingStencil_ = false;
}

// The flag belongs to the caller because renderers are short-lived: a canvas makes one per
// drawNode, and the count covers that one alone.
void reportRefusedGeometry(const Renderer& renderer, bool& reported) {
  if (reported || renderer.refused() == 0) return;
  reported = true;
  log::error(std::to_string(renderer.refused()) +
             " picture(s) not drawn: a position, size, scale or source rectangle is not a finite number or lies "
             "beyond 1000000 units");
}

}  // namespace eng
