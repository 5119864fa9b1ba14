#include "engine/media/texture.h"

#include <cstring>

namespace eng {

void TexelBox::add(const TexelBox& o) {
  if (o.empty()) return;
  if (empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

namespace {

bool rowClear(const uint8_t* row, int from, int to) {
  for (int x = from; x < to; ++x) {
    uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    if (v) return false;
  }
  return true;
}

}  // namespace

TexelBox nonClearBox(const Image& image) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || image.rgba.size() < static_cast<std::size_t>(w) * h * 4) return {};
  // The first and last rows with anything in them; then, row by row, only the columns outside
  // the box found so far are looked at, so an opaque picture costs one pass over its edges.
  int top = 0, bottom = h;
  while (top < h && rowClear(image.row(top), 0, w)) ++top;
  if (top == h) return {};
  while (bottom > top + 1 && rowClear(image.row(bottom - 1), 0, w)) --bottom;
  int left = w, right = 0;
  for (int y = top; y < bottom; ++y) {
    const uint8_t* row = image.row(y);
    for (int x = 0; x < left; ++x)
      if (!rowClear(row, x, x + 1)) {
        left = x;
        break;
      }
    for (int x = w - 1; x >= right; --x)
      if (!rowClear(row, x, x + 1)) {
        right = x + 1;
        break;
      }
  }
  return {left, top, right, bottom};
}

}  // namespace eng
