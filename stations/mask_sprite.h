#pragma once
// The mask that cuts a picture along the car body's silhouette, shared by the paint shop (a copy
// of its background drawn everywhere except on the body, so paint never shows beside the car) and
// by the photo cut-out (the photo kept only on the body).
//
// The mask node is a clipping node whose stencil is the picture itself at the default alpha
// threshold, so it clips to the picture's rectangle. Inside it an inner clipping node draws the
// picture, clipped by the shape node: a plain node holding the body sprite, counted only where its
// alpha is above 0.05. The same picture node is both the mask's stencil and the inner node's child.

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace eng {
class ClippingNode;
class Node;
class Sprite;
}  // namespace eng

namespace game {

struct MaskParts {
  std::shared_ptr<eng::ClippingNode> maskNode;  // kept by the caller; not added anywhere
  eng::ClippingNode* inner = nullptr;
  std::shared_ptr<eng::Node> shapeNode;  // the inner node's stencil, kept by the caller
  eng::Sprite* shapeSprite = nullptr;
  eng::Sprite* picture = nullptr;  // the inner node's child and the mask node's stencil
};

// Where the picture sits in the mask node and how large the mask node is.
struct MaskFrame {
  eng::Vec2 picturePosition;
  eng::Size maskSize;
  bool maskSizeFromPicture = false;  // the picture's own content size instead of maskSize
};

// Below this alpha a pixel of the shape is outside the silhouette.
inline constexpr float kSilhouetteAlpha = 0.05f;

// Builds the mask: the picture shown only inside (inverted false) or only outside (inverted true)
// the silhouette of the shape image placed at shapePosition; the mask node is centred (anchor
// 0.5, 0.5) at maskPosition. Missing pictures give empty sprites (the texture cache names them).
MaskParts buildMask(const std::string& shapeImage, const std::string& pictureImage, eng::Vec2 shapePosition,
                    eng::Vec2 maskPosition, bool inverted, const MaskFrame& frame);

}  // namespace game
