#pragma once
// Textures by path. The same file asked for twice gives the same texture. Clearing the cache drops
// its references only: textures still in use stay alive in their sprites, and the next request for
// any file reads the file again (so a picture rewritten on disk is seen fresh).
//
// Every picture the cache decodes counts against one memory budget for the whole game, weighed
// from its header before its pixels are set aside: a picture that would take the live pictures
// past the budget first lets go of cached pictures nothing else uses, and if that is not enough it
// is refused with one message and stays missing (as a picture that cannot be read).

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace eng {

class TextureCache {
 public:
  // A whole visit holds at most about 96 MB of decoded 1x pictures at once (all of the 1x set is
  // about 270 MB); the 2x set has four times the pixels, about 390 MB at once. The default leaves
  // more than twice that.
  static constexpr std::size_t kDefaultBudgetBytes = std::size_t(1) << 30;

  // resolve turns a file name as the game gives it into the path to read (the engine passes the
  // asset lookup of its Paths; tests may pass the identity).
  explicit TextureCache(std::function<std::string(const std::string&)> resolve,
                        std::size_t budgetBytes = kDefaultBudgetBytes);

  // The texture of a file, loaded on first use. A missing, damaged or over-budget file logs one
  // message naming it and gives nullptr.
  std::shared_ptr<Texture> addImage(const std::string& fileOrPath);
  // A texture from PNG bytes in memory (a picture inside a particle file), kept under name.
  std::shared_ptr<Texture> addImageFromMemory(std::span<const std::uint8_t> png, const std::string& name);
  // The cached texture of a file, without loading; nullptr when it is not cached.
  std::shared_ptr<Texture> getTextureForKey(const std::string& fileOrPath) const;
  void removeAllTextures();
  std::size_t size() const { return textures_.size(); }

  // The budget, and the bytes of the decoded pictures made here that are still alive (in the cache
  // or anywhere else), and the most they ever were.
  std::size_t budgetBytes() const { return budget_; }
  void setBudgetBytes(std::size_t bytes) { budget_ = bytes; }
  std::size_t liveBytes();
  std::size_t peakBytes() const { return peak_; }

 private:
  std::shared_ptr<Texture> decode(const std::string& key, const std::string& messageName,
                                  const std::function<std::optional<Image>(const PictureAdmission&)>& load,
                                  const std::string& name);
  bool admit(const std::string& messageName, const PictureSize& size);

  std::function<std::string(const std::string&)> resolve_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
  std::vector<std::weak_ptr<Texture>> made_;  // every texture made here, to weigh the live ones
  std::size_t budget_;
  std::size_t peak_ = 0;
};

}  // namespace eng
