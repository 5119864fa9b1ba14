#include "engine/media/texture_cache.h"

namespace eng {

TextureCache::TextureCache(std::function<std::string(const std::string&)> resolve)
    : resolve_(std::move(resolve)) {
  if (!resolve_) resolve_ = [](const std::string& s) { return s; };
}

std::shared_ptr<Texture> TextureCache::addImage(const std::string& fileOrPath) {
  std::string path = resolve_(fileOrPath);
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  auto img = loadPng(path);
  if (!img) return nullptr;
  auto tex = std::make_shared<Texture>(std::move(*img), fileOrPath);
  textures_.emplace(path, tex);
  return tex;
}

std::shared_ptr<Texture> TextureCache::getTextureForKey(const std::string& fileOrPath) const {
  auto it = textures_.find(resolve_(fileOrPath));
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace eng
