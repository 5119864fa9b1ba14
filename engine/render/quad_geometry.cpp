/*
 * Maps a quad's local points to texels, bounds the texels it may read, and nudges unscaled quads
 * onto whole pixels. The nudge composes the texel mapping with the inverse of the local-to-pixel
 * transform to find the texel under a pixel. Nothing is kept between calls; only toPix is changed,
 * in place.
 */
#include "engine/render/quad_geometry.h"

#include <algorithm>
#include <cmath>

namespace eng {

LocalTexels localTexels(const DrawCommand& c) {
  const Rect &S = c.source, &L = c.local;
  const double sxs = S.size.width / L.size.width, sys = S.size.height / L.size.height;
  LocalTexels t{};
  if (!c.flipX) { t.ku = sxs; t.ku0 = S.origin.x - L.getMinX() * sxs; }
  else { t.ku = -sxs; t.ku0 = S.origin.x + S.size.width + L.getMinX() * sxs; }
  // Local y runs up and v down, so unflipped the top edge maps to the source's first row.
  if (!c.flipY) { t.kv = -sys; t.kv0 = S.origin.y + L.getMaxY() * sys; }
  else { t.kv = sys; t.kv0 = S.origin.y - L.getMinY() * sys; }
  return t;
}

spans::TexelBounds sourceBounds(const DrawCommand& c) {
  const Rect& S = c.source;
  const int w = c.texture->width, h = c.texture->height;
  spans::TexelBounds bd{};
  // The 1e-6 keeps rounding noise from adding a texel: a source from 10 to 20.0000001 still gives
  // 10 to 19.
  bd.xmin = toIntWithin(std::floor(S.origin.x + 1e-6), 0, w - 1);
  bd.xmax = toIntWithin(std::ceil(S.getMaxX() - 1e-6) - 1, bd.xmin, w - 1);
  bd.ymin = toIntWithin(std::floor(S.origin.y + 1e-6), 0, h - 1);
  bd.ymax = toIntWithin(std::ceil(S.getMaxY() - 1e-6) - 1, bd.ymin, h - 1);
  return bd;
}

void placeOnWholePixels(const DrawCommand& c, DAffine& toPix) {
  if (c.kind != DrawCommand::Kind::quad || std::fabs(toPix.det()) < 1e-12) return;
  const LocalTexels t = localTexels(c);
  const DAffine inv = toPix.inverse();
  const double ua = t.ku * inv.a, uc = t.ku * inv.c, va = t.kv * inv.b, vc = t.kv * inv.d;
  constexpr double eps = 1e-4;
  // Written as a negation so that not-a-number also leaves the quad alone.
  if (!(std::fabs(uc) < eps && std::fabs(va) < eps && std::fabs(std::fabs(ua) - 1) < eps &&
        std::fabs(std::fabs(vc) - 1) < eps))
    return;
  // The texel under the centre of pixel (0, 0), less a half: whole when texels sit on pixels.
  const double ox = ua * 0.5 + t.ku * inv.tx + t.ku0 - 0.5;
  const double oy = vc * 0.5 + t.kv * inv.ty + t.kv0 - 0.5;
  if (!std::isfinite(ox) || !std::isfinite(oy)) return;
  // Moving the quad by s pixels moves the texel under a pixel by -ua * s.
  toPix.tx -= (std::round(ox) - ox) * (ua > 0 ? 1 : -1);
  // With vc 1 and oy 0.3, ty grows by 0.3, which brings oy to 0.
  toPix.ty -= (std::round(oy) - oy) * (vc > 0 ? 1 : -1);
}

}  // namespace eng
