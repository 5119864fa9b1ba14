#pragma once
// A picture in memory that sprites draw: premultiplied RGBA8, row 0 at the top. Textures are
// shared (std::shared_ptr): a texture stays alive while any sprite, canvas or cache holds it.

#include <memory>
#include <string>

#include "engine/media/image_codec.h"

namespace eng {

struct TextureRuns;

// The pixels of a texture do not change after it is made, except for a canvas's, which says so
// (the rasterizer keeps a summary of which stretches of each row are opaque or clear).
struct Texture : Image {
  std::string name;      // the file name as the game gave it (scene dumps show it)
  bool changing = false; // its pixels are drawn into (an off-screen canvas)
  mutable std::shared_ptr<const TextureRuns> runs;  // the rasterizer's summary, made on first use

  Texture() = default;
  Texture(Image img, std::string n) : Image(std::move(img)), name(std::move(n)) {}
};

}  // namespace eng
