#pragma once
// The draw list: what the scene graph asks to be drawn, in drawing order. Nodes record commands
// through a Renderer; an executor (executor.h: the software Rasterizer or the GlExecutor) turns
// them into pixels. The list knows nothing of nodes or of either executor.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/media/texture.h"

namespace eng {

enum class BlendMode : uint8_t {
  normal,    // premultiplied source-over: dst = src + dst * (1 - src.alpha)
  additive,  // dst = src + dst, saturating
};

struct DrawCommand {
  enum class Kind : uint8_t {
    quad,         // a textured rectangle
    fill,         // a rectangle of one colour
    clipBegin,    // the following commands write the stencil of a new clipping level
    clipContent,  // the following commands draw inside that level's stencil
    clipEnd,      // the level is done; drawing goes on inside the enclosing levels
  };
  Kind kind = Kind::quad;
  BlendMode blend = BlendMode::normal;
  bool flipX = false, flipY = false;
  bool inverted = false;      // clipBegin: show content outside the stencil instead of inside
  float alphaThreshold = 1;   // clipBegin: 1 = every covered pixel counts; below 1, alpha must exceed it
  // quad: tint (r, g, b) and opacity (a), straight; fill: the premultiplied colour.
  Color4B color{255, 255, 255, 255};
  Affine toWorld;             // local coordinates to world (design units, origin bottom-left, y up)
  Rect local;                 // the rectangle in local coordinates
  Rect source;                // quad: the texels it shows, x and y from the texture's top-left
  std::shared_ptr<const Texture> texture;
  std::uint64_t textureVersion = 0;  // the texture's version when recorded (a canvas changes)

  // The same drawing: equal lists give equal pictures.
  bool operator==(const DrawCommand& o) const {
    return kind == o.kind && blend == o.blend && flipX == o.flipX && flipY == o.flipY && inverted == o.inverted &&
           alphaThreshold == o.alphaThreshold && color == o.color && sameAffine(toWorld, o.toWorld) &&
           local == o.local && source == o.source && texture == o.texture && textureVersion == o.textureVersion;
  }

 private:
  static bool sameAffine(const Affine& x, const Affine& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
  }
};

using DrawList = std::vector<DrawCommand>;

// Geometry an executor can draw: every number finite and no larger than kMaxGeometry (design
// units, texels, transform entries). The Renderer refuses any command that fails this before it
// enters the list, so no executor meets a NaN size or an infinite position; executors check it
// again for commands made by hand.
constexpr float kMaxGeometry = 1e6f;

inline bool saneNumber(float v) { return v >= -kMaxGeometry && v <= kMaxGeometry; }  // false for NaN
inline bool saneRect(const Rect& r) {
  return saneNumber(r.origin.x) && saneNumber(r.origin.y) && saneNumber(r.size.width) && saneNumber(r.size.height);
}
inline bool saneAffine(const Affine& m) {
  return saneNumber(m.a) && saneNumber(m.b) && saneNumber(m.c) && saneNumber(m.d) && saneNumber(m.tx) &&
         saneNumber(m.ty);
}
inline bool hasSaneGeometry(const DrawCommand& c) {
  switch (c.kind) {
    case DrawCommand::Kind::quad: return saneAffine(c.toWorld) && saneRect(c.local) && saneRect(c.source);
    case DrawCommand::Kind::fill: return saneAffine(c.toWorld) && saneRect(c.local);
    case DrawCommand::Kind::clipBegin: return c.alphaThreshold == c.alphaThreshold;  // not NaN
    default: return true;
  }
}

}  // namespace eng
