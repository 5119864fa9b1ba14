/*
 * Turns a draw command into pixel and texel geometry. localTexels gives the straight-line map from
 * local points to texels; shownPart inverts it to trim a quad to its non-clear texels, and
 * placeOnWholePixels combines it with the inverse pixel transform to shift one-to-one quads onto
 * the pixel grid. drawnBox collects the pixel bounds of a whole draw list, and sourceBounds the
 * texel limits of one quad.
 */
#include "engine/render/quad_geometry.h"

#include <algorithm>
#include <cmath>

namespace eng {

// The local rectangle's width and height are divisors here. Source x 10 to 30 over local x 0 to 40
// gives ku 0.5 and ku0 10; flipped, ku is -0.5 and ku0 30, so local 0 shows texel 30. Local y runs
// up and v down, so the unflipped kv is negative.
LocalTexels localTexels(const DrawCommand& c) {
  const Rect &S = c.source, &L = c.local;
  const double sxs = S.size.width / L.size.width, sys = S.size.height / L.size.height;
  LocalTexels t{};
  if (!c.flipX) { t.ku = sxs; t.ku0 = S.origin.x - L.getMinX() * sxs; }
  else { t.ku = -sxs; t.ku0 = S.origin.x + S.size.width + L.getMinX() * sxs; }
  if (!c.flipY) { t.kv = -sys; t.kv0 = S.origin.y + L.getMaxY() * sys; }
  else { t.kv = sys; t.kv0 = S.origin.y - L.getMinY() * sys; }
  return t;
}

spans::TexelBounds sourceBounds(const DrawCommand& c) {
  const Rect& S = c.source;
  const int w = c.texture->width, h = c.texture->height;
  spans::TexelBounds bd{};
  // The 1e-6 absorbs rounding noise: edges at 9.9999999 and 20.0000001 give texels 10 to 19, not 9
  // to 20. Each maximum is held at or above its minimum, so at least one texel remains.
  bd.xmin = toIntWithin(std::floor(S.origin.x + 1e-6), 0, w - 1);
  bd.xmax = toIntWithin(std::ceil(S.getMaxX() - 1e-6) - 1, bd.xmin, w - 1);
  bd.ymin = toIntWithin(std::floor(S.origin.y + 1e-6), 0, h - 1);
  bd.ymax = toIntWithin(std::ceil(S.getMaxY() - 1e-6) - 1, bd.ymin, h - 1);
  return bd;
}

ShownPart shownPart(const DrawCommand& c) {
  ShownPart p;
  if (c.kind != DrawCommand::Kind::quad || !c.texture) return p;
  const Texture& t = *c.texture;
  const TexelBox& box = t.content;
  if (box.empty()) {
    p.nothing = true;
    return p;
  }
  if (box == t.whole()) return p;
  p.trimmed = true;
  p.u0 = box.x0 - 1.0;
  p.u1 = box.x1 + 1.0;
  p.v0 = box.y0 - 1.0;
  p.v1 = box.y1 + 1.0;
  // u = ku x + ku0 and v = kv y + kv0 solved for the local x and y of the window's edges.
  const LocalTexels lt = localTexels(c);
  const Rect& L = c.local;
  p.x0 = L.getMinX();
  p.x1 = L.getMaxX();
  p.y0 = L.getMinY();
  p.y1 = L.getMaxY();
  auto narrow = [&](double k, double k0, double w0, double w1, double& lo, double& hi) {
    // The texel coordinate is the same all across, so the span stays whole or collapses to empty.
    if (k == 0) {
      if (!(k0 >= w0 && k0 < w1)) hi = lo;
      return;
    }
    double a = (w0 - k0) / k, b = (w1 - k0) / k;
    // A negative k, as on an unflipped v axis, yields the window's edges in reverse order.
    if (a > b) std::swap(a, b);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
  };
  narrow(lt.ku, lt.ku0, p.u0, p.u1, p.x0, p.x1);
  narrow(lt.kv, lt.kv0, p.v0, p.v1, p.y0, p.y1);
  // Written as a negation so that not-a-number bounds also count as nothing.
  if (!(p.x0 < p.x1 && p.y0 < p.y1)) p.nothing = true;
  return p;
}

TexelBox drawnBox(const DrawList& list, int w, int h) {
  TexelBox box;
  bool stencil = false;
  const DAffine toPix = worldToPixels(h);
  for (const DrawCommand& c : list) {
    switch (c.kind) {
      case DrawCommand::Kind::clipBegin: stencil = true; continue;
      case DrawCommand::Kind::clipContent:
      case DrawCommand::Kind::clipEnd: stencil = false; continue;
      case DrawCommand::Kind::quad:
      case DrawCommand::Kind::fill: break;
    }
    if (stencil || !hasSaneGeometry(c)) continue;
    const DAffine m = toPix * DAffine(c.toWorld);
    const Rect& L = c.local;
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    // The two low bits of k pick the corner; a turned quad can have its extremes at any of the
    // four.
    for (int k = 0; k < 4; ++k) {
      const double lx = (k & 1) ? L.getMaxX() : L.getMinX(), ly = (k & 2) ? L.getMaxY() : L.getMinY();
      const double px = m.a * lx + m.c * ly + m.tx, py = m.b * lx + m.d * ly + m.ty;
      minx = std::min(minx, px); maxx = std::max(maxx, px);
      miny = std::min(miny, py); maxy = std::max(maxy, py);
    }
    box.add({toIntWithin(std::floor(minx) - 1, 0, w), toIntWithin(std::floor(miny) - 1, 0, h),
             toIntWithin(std::ceil(maxx) + 1, 0, w), toIntWithin(std::ceil(maxy) + 1, 0, h)});
  }
  return box;
}

void placeOnWholePixels(const DrawCommand& c, DAffine& toPix) {
  if (c.kind != DrawCommand::Kind::quad || std::fabs(toPix.det()) < 1e-12) return;
  const LocalTexels t = localTexels(c);
  const DAffine inv = toPix.inverse();
  // Texels moved per pixel stepped right (ua, va) or down (uc, vc).
  const double ua = t.ku * inv.a, uc = t.ku * inv.c, va = t.kv * inv.b, vc = t.kv * inv.d;
  constexpr double eps = 1e-4;
  if (!(std::fabs(uc) < eps && std::fabs(va) < eps && std::fabs(std::fabs(ua) - 1) < eps &&
        std::fabs(std::fabs(vc) - 1) < eps))
    return;
  // The texel under the centre of pixel (0, 0), less a half: whole when texels sit on pixels.
  const double ox = ua * 0.5 + t.ku * inv.tx + t.ku0 - 0.5;
  const double oy = vc * 0.5 + t.kv * inv.ty + t.kv0 - 0.5;
  if (!std::isfinite(ox) || !std::isfinite(oy)) return;
  // Moving the quad by s pixels moves the texel under a pixel by -ua * s.
  toPix.tx -= (std::round(ox) - ox) * (ua > 0 ? 1 : -1);
  // With oy 0.3 and vc 1, ty grows by 0.3 and the offset becomes 0.
  toPix.ty -= (std::round(oy) - oy) * (vc > 0 ? 1 : -1);
}

}  // namespace eng
