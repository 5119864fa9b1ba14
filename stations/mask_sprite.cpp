/*
 * Nests two clipping nodes around one picture sprite and returns handles to the parts. The picture
 * becomes the outer node's stencil first and the inner node's child afterwards; the silhouette
 * sprite goes in last.
 */
#include "stations/mask_sprite.h"

#include "engine/render/clipping_node.h"
#include "engine/render/sprite.h"

namespace game {

MaskParts buildMask(const std::string& shapeImage, const std::string& pictureImage, eng::Vec2 shapePosition,
                    eng::Vec2 maskPosition, bool inverted, const MaskFrame& frame) {
  MaskParts parts;

  auto picture = eng::Sprite::create(pictureImage);
  picture->setAnchorPoint({0.5f, 0.5f});
  picture->setPosition(frame.picturePosition);
  picture->setScale(1);
  parts.picture = picture.get();

  parts.maskNode = eng::ClippingNode::create(picture);
  // The anchor is a fraction of this size, so another size would shift the picture relative to
  // maskPosition.
  parts.maskNode->setContentSize(frame.maskSizeFromPicture ? picture->getContentSize() : frame.maskSize);
  parts.maskNode->setAnchorPoint({0.5f, 0.5f});
  parts.maskNode->setPosition(maskPosition);

  auto inner = eng::ClippingNode::create();
  inner->setInverted(inverted);
  inner->setAlphaThreshold(kSilhouetteAlpha);
  inner->addChild(picture);
  parts.inner = inner.get();

  parts.shapeNode = eng::Node::create();
  inner->setStencil(parts.shapeNode);
  // The move empties this pointer, so parts.inner has to be taken before it.
  parts.maskNode->addChild(std::move(inner));

  auto shape = eng::Sprite::create(shapeImage);
  shape->setScale(1);
  shape->setPosition(shapePosition);
  shape->setRotation(0);
  parts.shapeSprite = parts.shapeNode->addChild(std::move(shape));
  return parts;
}

}  // namespace game
