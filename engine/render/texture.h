#pragma once
// A picture in memory that sprites draw: premultiplied RGBA8, row 0 at the top. Textures are
// shared (std::shared_ptr): a texture stays alive while any sprite, canvas or cache holds it.

#include <string>

#include "engine/media/image_codec.h"

namespace eng {

struct Texture : Image {
  std::string name;  // the file name as the game gave it (scene dumps show it)

  Texture() = default;
  Texture(Image img, std::string n) : Image(std::move(img)), name(std::move(n)) {}
};

}  // namespace eng
