#pragma once
// Where a draw command's quad lands in a target's pixels and which texels it shows: the one home
// of this arithmetic, shared by the software rasterizer and the GL ES 2 executor so that both
// place and sample every quad alike.
//
// Pixel space: x right, y down, row 0 at the top, pixel (i, j) covering [i, i + 1) x [j, j + 1).
// Texel space: u across, v down from the texture's top-left, texel k spanning [k, k + 1).

#include <algorithm>
#include <cmath>

#include "engine/render/draw_list.h"
#include "engine/render/raster_spans.h"

namespace eng {

// An affine transform in double precision (x' = a x + c y + tx, y' = b x + d y + ty).
struct DAffine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  DAffine() = default;
  DAffine(double a_, double b_, double c_, double d_, double tx_, double ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
  explicit DAffine(const Affine& m) : a(m.a), b(m.b), c(m.c), d(m.d), tx(m.tx), ty(m.ty) {}
  DAffine operator*(const DAffine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  double det() const { return a * d - b * c; }
  DAffine inverse() const {
    double id = 1.0 / det();
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
  }
};

// A double as an int within [lo, hi]; not-a-number gives lo. Every float-to-int step of quad
// placement goes through here, so geometry far off the picture never overflows a conversion.
inline int toIntWithin(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// Narrows [i0, i1) to the integers i with lo <= f0 + df * i < hi, for one edge pair of a quad
// (df is the same on every row, so its reciprocal is taken once): the pixels of a row (or the
// rows) whose centres fall between two edges, left and bottom edges in, right and top ones out.
struct SpanClip {
  double df, rdf, lo, hi;
  SpanClip(double df_, double lo_, double hi_) : df(df_), rdf(std::fabs(df_) < 1e-12 ? 0 : 1 / df_), lo(lo_), hi(hi_) {}
  void apply(double f0, int& i0, int& i1) const {
    if (i0 >= i1) return;
    double from, to;  // real bounds, [from, to)
    if (rdf == 0) {
      if (!(f0 >= lo && f0 < hi)) i1 = i0;
      return;
    }
    if (df > 0) {
      from = std::ceil((lo - f0) * rdf);
      to = std::ceil((hi - f0) * rdf);
    } else {
      from = std::floor((hi - f0) * rdf) + 1;
      to = std::floor((lo - f0) * rdf) + 1;
    }
    from = std::max(from, static_cast<double>(i0));
    to = std::min(to, static_cast<double>(i1));
    if (!(from < to)) {  // also when either is not a number
      i1 = i0;
      return;
    }
    i0 = toIntWithin(from, i0, i1);
    i1 = toIntWithin(to, i0, i1);
  }
};

// World (design units, y up, origin at the bottom-left of the drawn area) to the pixels of a
// target `height` pixels high at `scale` pixels per unit, the area's bottom-left corner at pixel
// (originX, height - originY).
inline DAffine worldToPixels(int height, double scale = 1, double originX = 0, double originY = 0) {
  return {scale, 0, 0, -scale, originX, height - originY};
}

// A quad's texels as a function of its local point: u = ku x + ku0, v = kv y + kv0 (flips
// included).
struct LocalTexels {
  double ku, ku0, kv, kv0;
};
LocalTexels localTexels(const DrawCommand& c);

// The texels a quad may read: its source rectangle, clamped to the texture.
spans::TexelBounds sourceBounds(const DrawCommand& c);

// Where a quad can show anything, from its texture's non-clear box (Texture::content): the texel
// window [u0, u1) x [v0, v1) outside which every sample of the quad is clear, and the part of its
// local rectangle that maps into that window. The box is grown by a texel on each side: a
// bilinear sample reads the texels up to a texel beyond its own place, and the samplers' fixed
// point strays by far less than the rest. Drawing only that part gives the same pixels as drawing
// the whole quad. `trimmed` is false when the texture's box is the whole picture (nothing to
// trim); `nothing` when the picture is entirely clear.
struct ShownPart {
  bool trimmed = false, nothing = false;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // texel space
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // local space, inside the quad's rectangle
};
ShownPart shownPart(const DrawCommand& c);

// The pixels of a w x h target that a list may draw into (one pixel per unit, as a canvas),
// grown by a pixel each side; what shapes a stencil draws nothing.
TexelBox drawnBox(const DrawList& list, int w, int h);

// A textured quad whose texels land one to one on pixels (neither scaled nor turned; mirrored
// is fine) is moved by less than half a pixel so that they land on whole pixels: the picture is
// copied, not resampled. Anything else is left as it is. toPix: local to pixel space.
void placeOnWholePixels(const DrawCommand& c, DAffine& toPix);

}  // namespace eng
