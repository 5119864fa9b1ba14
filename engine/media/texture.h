#pragma once
// A picture in memory that sprites draw: premultiplied RGBA8, row 0 at the top. Textures are
// shared (std::shared_ptr): a texture stays alive while any sprite, canvas or cache holds it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/media/image_codec.h"

namespace eng {

// A box of texels, [x0, x1) x [y0, y1) from the top-left; empty when x0 >= x1 or y0 >= y1.
struct TexelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  // The smallest box holding both (an empty box adds nothing).
  void add(const TexelBox& o);
  bool operator==(const TexelBox&) const = default;
};

// The box of an image's texels that are not clear (a texel is clear when all four of its
// channels are 0: premultiplied, it adds nothing to what it is drawn over). Empty when every
// texel is clear.
TexelBox nonClearBox(const Image& image);

// The pixels of a texture do not change after it is made, except for a canvas's, which says so
// and counts its changes in `version` (an executor keeps what it learnt of a texture, the
// rasterizer its clear and opaque stretches, the GPU its copy, and must know when to learn again).
//
// Density: pixels per design unit (2 for a picture of the 2x set). Sprites measure themselves in
// design units, width / density; draw commands name texels.
struct Texture : Image {
  std::string name;      // the file name as the game gave it (scene dumps show it)
  bool changing = false; // its pixels are drawn into (an off-screen canvas)
  float density = 1;
  std::uint64_t version = 0;  // a changing texture's count of changes
  // The rows [changedTop, changedBottom) a canvas drawn in software changed since the GL
  // executor last sent its picture (it sends only those, and empties the range).
  mutable int changedTop = 0, changedBottom = 0;
  void markRowsChanged(int top, int bottom) const {
    if (top >= bottom) return;
    if (changedTop >= changedBottom) changedTop = top, changedBottom = bottom;
    else changedTop = std::min(changedTop, top), changedBottom = std::max(changedBottom, bottom);
  }
  // Where the picture is not clear: executors draw only the part of a quad that shows these
  // texels, and nothing of a texture whose box is empty. Measured when a texture is made from a
  // picture; a canvas keeps it itself as it is cleared and drawn into.
  TexelBox content;

  Texture() = default;
  Texture(Image img, std::string n) : Image(std::move(img)), name(std::move(n)), content(nonClearBox(*this)) {}
  // With the box measured already (on the thread that decoded the picture).
  Texture(Image img, std::string n, TexelBox box) : Image(std::move(img)), name(std::move(n)), content(box) {}
  // The whole picture as a box.
  TexelBox whole() const { return {0, 0, width, height}; }
};

}  // namespace eng
