/*
 * Holds a texture and the rectangle of it to show, takes the node's content size from that
 * rectangle, and passes both to the renderer when drawn.
 */
#include "engine/render/sprite.h"

#include "engine/core/context.h"
#include "engine/media/texture_cache.h"
#include "engine/render/renderer.h"

namespace eng {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
  auto s = std::make_shared<Sprite>();
  s->setTexture(file);
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
  auto s = std::make_shared<Sprite>();
  s->setTexture(std::move(texture));
  return s;
}

void Sprite::setTexture(const std::string& file) { setTexture(core().service<TextureCache>().addImage(file)); }

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
  texture_ = std::move(texture);
  // Any rectangle set earlier is replaced, so choose a part after the texture. A picture 200
  // pixels wide at density 2 measures 100 units.
  if (texture_)
    setTextureRect({0, 0, texture_->width / texture_->density, texture_->height / texture_->density});
  else
    setTextureRect({0, 0, 0, 0});
}

void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

Rect Sprite::textureSource() const {
  // Goes back from units to texels: at density 2, an x of 10 becomes 20.
  const float k = texture_ ? texture_->density : 1;
  if (k == 1) return rect_;
  return {rect_.origin.x * k, rect_.origin.y * k, rect_.size.width * k, rect_.size.height * k};
}

void Sprite::draw(Renderer& renderer, const Affine& nodeToWorld) {
  if (!texture_) return;
  Size s = getContentSize();
  // The target is the content size, not rect_, so resizing the node stretches the picture.
  renderer.drawTexture(texture_, textureSource(), {0, 0, s.width, s.height}, nodeToWorld, getColor(), getOpacity(),
                       blend_, flipX_, flipY_);
}

}  // namespace eng
