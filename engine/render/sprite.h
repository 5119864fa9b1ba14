#pragma once
// A picture on screen. The content size is the texture rectangle's size (the whole picture by
// default); the anchor is the picture's centre by default. The node's colour tints the picture
// (multiplies r, g, b) and its opacity fades it; neither passes on to children.
//
// A missing or damaged picture file logs one message naming it; the sprite then draws nothing and
// has a content size of 0 x 0, and the game goes on.

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/media/texture.h"
#include "engine/render/draw_list.h"

namespace eng {

class Sprite : public Node {
 public:
  // A sprite of a picture file, through the engine's texture cache.
  static std::shared_ptr<Sprite> create(const std::string& file);
  static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);
  // An empty sprite: draws nothing until it gets a texture.
  static std::shared_ptr<Sprite> create();
  Sprite();
  const char* className() const override { return "Sprite"; }

  // A new picture: the position and anchor stay, the content size becomes the new picture's.
  void setTexture(const std::string& file);
  void setTexture(std::shared_ptr<Texture> texture);
  const std::shared_ptr<Texture>& getTexture() const { return texture_; }
  // The picture's file name as it was given ("" without a picture).
  std::string textureName() const { return texture_ ? texture_->name : std::string(); }

  // The part of the picture shown, in design units from its top-left corner (pixels of a 1x
  // picture); the content size follows.
  void setTextureRect(const Rect& rect);
  const Rect& getTextureRect() const { return rect_; }
  // The same part in the texture's own pixels (twice as many in a picture of the 2x set).
  Rect textureSource() const;

  void setFlippedX(bool f) { flipX_ = f; }
  void setFlippedY(bool f) { flipY_ = f; }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }

  void setBlendMode(BlendMode b) { blend_ = b; }
  BlendMode getBlendMode() const { return blend_; }

  void draw(Renderer& renderer, const Affine& nodeToWorld) override;

 protected:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  bool flipX_ = false, flipY_ = false;
  BlendMode blend_ = BlendMode::normal;
};

}  // namespace eng
