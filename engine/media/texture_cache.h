#pragma once
// Textures by path. The same file asked for twice gives the same texture. Clearing the cache drops
// its references only: textures still in use stay alive in their sprites, and the next request for
// any file reads the file again (so a picture rewritten on disk is seen fresh).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/texture.h"

namespace eng {

class TextureCache {
 public:
  // resolve turns a file name as the game gives it into the path to read (the engine passes the
  // asset lookup of its Paths; tests may pass the identity).
  explicit TextureCache(std::function<std::string(const std::string&)> resolve);

  // The texture of a file, loaded on first use. A missing or damaged file logs one message naming
  // it and gives nullptr.
  std::shared_ptr<Texture> addImage(const std::string& fileOrPath);
  // The cached texture of a file, without loading; nullptr when it is not cached.
  std::shared_ptr<Texture> getTextureForKey(const std::string& fileOrPath) const;
  void removeAllTextures();
  std::size_t size() const { return textures_.size(); }

 private:
  std::function<std::string(const std::string&)> resolve_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace eng
