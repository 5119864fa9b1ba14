#include "engine/render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {
namespace {

// Pixels are read and written as 32-bit words (r in the low byte on this little-endian machine).
using u32a = uint32_t __attribute__((may_alias));

// round(x / 255) for x = a product of two bytes.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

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

// Narrows [i0, i1) to the integers i with lo <= f0 + df * i < hi.
void clipSpan(double f0, double df, double lo, double hi, int& i0, int& i1) {
  if (i0 >= i1) return;
  double from, to;  // real bounds, [from, to)
  if (std::fabs(df) < 1e-12) {
    if (!(f0 >= lo && f0 < hi)) i1 = i0;
    return;
  }
  if (df > 0) {
    from = std::ceil((lo - f0) / df);
    to = std::ceil((hi - f0) / df);
  } else {
    from = std::floor((hi - f0) / df) + 1;
    to = std::floor((lo - f0) / df) + 1;
  }
  from = std::max(from, static_cast<double>(i0));
  to = std::min(to, static_cast<double>(i1));
  if (from >= to) {
    i1 = i0;
    return;
  }
  i0 = static_cast<int>(from);
  i1 = static_cast<int>(to);
}

// --- span operations ---

void blendOver(u32a* dst, const u32a* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), amask)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i ialo = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff));
    __m128i iahi = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff));
    __m128i dlo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ialo), c128);
    __m128i dhi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iahi), c128);
    dlo = _mm_srli_epi16(_mm_add_epi16(dlo, _mm_srli_epi16(dlo, 8)), 8);
    dhi = _mm_srli_epi16(_mm_add_epi16(dhi, _mm_srli_epi16(dhi, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(_mm_packus_epi16(dlo, dhi), s));
  }
#endif
  for (; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t sa = s >> 24;
    if (sa == 255) {
      dst[i] = s;
      continue;
    }
    if (s == 0) continue;
    uint32_t d = dst[i], ia = 255 - sa;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t v = ((s >> sh) & 255) + div255(((d >> sh) & 255) * ia);
      out |= std::min<uint32_t>(v, 255) << sh;
    }
    dst[i] = out;
  }
}

void blendAdd(u32a* dst, const u32a* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, s));
  }
#endif
  for (; i < n; ++i) {
    uint32_t s = src[i], d = dst[i], out = 0;
    for (int sh = 0; sh < 32; sh += 8)
      out |= std::min<uint32_t>(((s >> sh) & 255) + ((d >> sh) & 255), 255) << sh;
    dst[i] = out;
  }
}

// out[i] = in[i] * (mr, mg, mb, ma) / 255 per channel (in and out may be the same).
void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  const __m128i mv = _mm_set_epi16(m[3], m[2], m[1], m[0], m[3], m[2], m[1], m[0]);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mv), c128);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mv), c128);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    uint32_t s = in[i];
    out[i] = packPixel(div255((s & 255) * m[0]), div255(((s >> 8) & 255) * m[1]),
                       div255(((s >> 16) & 255) * m[2]), div255((s >> 24) * m[3]));
  }
}

// Where a bilinear sampler may read: the source rectangle's texels, inside the texture.
struct TexelBounds {
  int xmin, xmax, ymin, ymax;
};

// Bilinear samples along a line of pixels. (fx, fy) is the first sample's position in texel
// space, 16.16 fixed point, measured so that texel k's centre is at k; (dfx, dfy) the step.
void sampleBilinear(u32a* out, int n, const Texture& tex, const TexelBounds& bd, int64_t fx, int64_t fy,
                    int64_t dfx, int64_t dfy) {
  const u32a* base = reinterpret_cast<const u32a*>(tex.rgba.data());
  const int stride = tex.width;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128), c256 = _mm_set1_epi16(256);
#endif
  for (int k = 0; k < n; ++k, fx += dfx, fy += dfy) {
    int x0 = static_cast<int>(fx >> 16), y0 = static_cast<int>(fy >> 16);
    int wx = static_cast<int>((fx >> 8) & 255), wy = static_cast<int>((fy >> 8) & 255);
    int xa = std::clamp(x0, bd.xmin, bd.xmax), xb = std::clamp(x0 + 1, bd.xmin, bd.xmax);
    int ya = std::clamp(y0, bd.ymin, bd.ymax), yb = std::clamp(y0 + 1, bd.ymin, bd.ymax);
    const u32a* r0 = base + static_cast<std::ptrdiff_t>(ya) * stride;
    const u32a* r1 = base + static_cast<std::ptrdiff_t>(yb) * stride;
    uint32_t p00 = r0[xa], p01 = r0[xb], p10 = r1[xa], p11 = r1[xb];
#if defined(__SSE2__)
    __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(p00 | (uint64_t(p01) << 32))), zero);
    __m128i bot = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(p10 | (uint64_t(p11) << 32))), zero);
    __m128i wyv = _mm_set1_epi16(static_cast<short>(wy));
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(c256, wyv)), _mm_mullo_epi16(bot, wyv));
    v = _mm_srli_epi16(_mm_add_epi16(v, c128), 8);
    __m128i wxv = _mm_set_epi16(static_cast<short>(wx), static_cast<short>(wx), static_cast<short>(wx),
                                static_cast<short>(wx), static_cast<short>(256 - wx),
                                static_cast<short>(256 - wx), static_cast<short>(256 - wx),
                                static_cast<short>(256 - wx));
    __m128i h = _mm_mullo_epi16(v, wxv);
    h = _mm_add_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 8)), c128);
    h = _mm_srli_epi16(h, 8);
    out[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
#else
    uint32_t res = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t t = (((p00 >> sh) & 255) * (256 - wy) + ((p10 >> sh) & 255) * wy + 128) >> 8;
      uint32_t b = (((p01 >> sh) & 255) * (256 - wy) + ((p11 >> sh) & 255) * wy + 128) >> 8;
      res |= ((t * (256 - wx) + b * wx + 128) >> 8) << sh;
    }
    out[k] = res;
#endif
  }
}

}  // namespace

void Rasterizer::clear(Image& target, Color4B c) {
  uint32_t v = packPixel(c.r, c.g, c.b, c.a);
  u32a* p = reinterpret_cast<u32a*>(target.rgba.data());
  std::size_t n = target.rgba.size() / 4;
  if (v == 0) {
    std::memset(target.rgba.data(), 0, target.rgba.size());
    return;
  }
  std::fill(p, p + n, v);
}

void Rasterizer::execute(const DrawList& list, Image& target) {
  for (const DrawCommand& c : list) execute(c, target);
}

void Rasterizer::ensureStencil(const Image& target) {
  if (stencilW_ != target.width || stencilH_ != target.height) {
    stencilW_ = target.width;
    stencilH_ = target.height;
    stencil_.assign(static_cast<std::size_t>(stencilW_) * stencilH_, 0);
  }
}

void Rasterizer::beginClip(const DrawCommand& c, Image& target) {
  int level = depth_++;
  writing_ = true;
  inverted_ = c.inverted;
  threshold_ = c.alphaThreshold;
  if (level >= kMaxClipLevels) {
    writeBit_ = 0;  // too deep: this level clips nothing more than its parents
    return;
  }
  ensureStencil(target);
  writeBit_ = static_cast<uint8_t>(1u << level);
  // Inverted: everything shows until the stencil takes it away; otherwise nothing shows until
  // the stencil lets it.
  uint8_t bit = writeBit_;
  uint8_t* s = stencil_.data();
  std::size_t n = stencil_.size();
  if (inverted_) {
    for (std::size_t i = 0; i < n; ++i) s[i] |= bit;
  } else {
    uint8_t keep = static_cast<uint8_t>(~bit);
    for (std::size_t i = 0; i < n; ++i) s[i] &= keep;
  }
}

void Rasterizer::execute(const DrawCommand& c, Image& target) {
  switch (c.kind) {
    case DrawCommand::Kind::quad:
    case DrawCommand::Kind::fill:
      drawQuad(c, target);
      break;
    case DrawCommand::Kind::clipBegin:
      beginClip(c, target);
      break;
    case DrawCommand::Kind::clipContent:
      writing_ = false;
      if (depth_ > 0 && depth_ <= kMaxClipLevels) testMask_ = static_cast<uint8_t>((1u << depth_) - 1);
      break;
    case DrawCommand::Kind::clipEnd:
      if (depth_ > 0) --depth_;
      writing_ = false;
      testMask_ = static_cast<uint8_t>((1u << std::min(depth_, kMaxClipLevels)) - 1);
      break;
  }
}

void Rasterizer::drawQuad(const DrawCommand& c, Image& t) {
  const bool isFill = c.kind == DrawCommand::Kind::fill;
  if (!isFill && (!c.texture || c.texture->empty())) return;
  if (writing_ && writeBit_ == 0) return;
  const int W = t.width, H = t.height;
  if (W <= 0 || H <= 0) return;
  const Rect& L = c.local;
  if (L.size.width <= 0 || L.size.height <= 0) return;

  // local -> pixel (x right, y down, row 0 at the top)
  DAffine toPix = DAffine(1, 0, 0, -1, 0, H) * DAffine(c.toWorld);
  if (std::fabs(toPix.det()) < 1e-12) return;
  DAffine inv = toPix.inverse();

  double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
  for (int k = 0; k < 4; ++k) {
    double lx = (k & 1) ? L.getMaxX() : L.getMinX(), ly = (k & 2) ? L.getMaxY() : L.getMinY();
    double px = toPix.a * lx + toPix.c * ly + toPix.tx, py = toPix.b * lx + toPix.d * ly + toPix.ty;
    minx = std::min(minx, px); maxx = std::max(maxx, px);
    miny = std::min(miny, py); maxy = std::max(maxy, py);
  }
  int px0 = static_cast<int>(std::max(0.0, std::floor(minx))), px1 = static_cast<int>(std::min<double>(W, std::ceil(maxx)));
  int py0 = static_cast<int>(std::max(0.0, std::floor(miny))), py1 = static_cast<int>(std::min<double>(H, std::ceil(maxy)));
  if (px0 >= px1 || py0 >= py1) return;

  // Colour factors (premultiplied): tint times opacity for r, g, b; opacity for alpha.
  uint8_t m[4] = {255, 255, 255, 255};
  bool colored = false;
  uint32_t fillColor = 0;
  if (isFill) {
    fillColor = packPixel(c.color.r, c.color.g, c.color.b, c.color.a);
  } else {
    uint32_t op = c.color.a;
    m[0] = static_cast<uint8_t>(div255(c.color.r * op));
    m[1] = static_cast<uint8_t>(div255(c.color.g * op));
    m[2] = static_cast<uint8_t>(div255(c.color.b * op));
    m[3] = static_cast<uint8_t>(op);
    colored = (m[0] & m[1] & m[2] & m[3]) != 255;
  }

  // pixel -> texel: u across, v down, texel k spanning [k, k + 1)
  double ua = 0, uc = 0, ut = 0, va = 0, vc = 0, vt = 0;
  bool exact = false;
  int exA = 1, exC = 1, exOx = 0, exOy = 0;
  TexelBounds bd{0, 0, 0, 0};
  const Texture* tex = c.texture.get();
  if (!isFill) {
    const Rect& S = c.source;
    double sxs = S.size.width / L.size.width, sys = S.size.height / L.size.height;
    double ku, ku0, kv, kv0;
    if (!c.flipX) { ku = sxs; ku0 = S.origin.x - L.getMinX() * sxs; }
    else { ku = -sxs; ku0 = S.origin.x + S.size.width + L.getMinX() * sxs; }
    if (!c.flipY) { kv = -sys; kv0 = S.origin.y + L.getMaxY() * sys; }
    else { kv = sys; kv0 = S.origin.y - L.getMinY() * sys; }
    ua = ku * inv.a; uc = ku * inv.c; ut = ku * inv.tx + ku0;
    va = kv * inv.b; vc = kv * inv.d; vt = kv * inv.ty + kv0;
    bd.xmin = std::clamp(static_cast<int>(std::floor(S.origin.x + 1e-6)), 0, tex->width - 1);
    bd.xmax = std::clamp(static_cast<int>(std::ceil(S.getMaxX() - 1e-6)) - 1, bd.xmin, tex->width - 1);
    bd.ymin = std::clamp(static_cast<int>(std::floor(S.origin.y + 1e-6)), 0, tex->height - 1);
    bd.ymax = std::clamp(static_cast<int>(std::ceil(S.getMaxY() - 1e-6)) - 1, bd.ymin, tex->height - 1);
    constexpr double eps = 1e-4;
    if (std::fabs(uc) < eps && std::fabs(va) < eps && std::fabs(std::fabs(ua) - 1) < eps &&
        std::fabs(std::fabs(vc) - 1) < eps) {
      double ox = ua * 0.5 + ut - 0.5, oy = vc * 0.5 + vt - 0.5;
      if (std::fabs(ox - std::round(ox)) < 1e-3 && std::fabs(oy - std::round(oy)) < 1e-3) {
        exact = true;
        exA = ua > 0 ? 1 : -1;
        exC = vc > 0 ? 1 : -1;
        exOx = static_cast<int>(std::lround(ox));
        exOy = static_cast<int>(std::lround(oy));
      }
    }
  }

  if (scratch_.size() < static_cast<std::size_t>(W)) scratch_.resize(W);
  u32a* scratch = reinterpret_cast<u32a*>(scratch_.data());
  const u32a* texels = tex ? reinterpret_cast<const u32a*>(tex->rgba.data()) : nullptr;
  const auto blend = c.blend == BlendMode::additive ? blendAdd : blendOver;

  for (int j = py0; j < py1; ++j) {
    const double pyc = j + 0.5;
    int i0 = px0, i1 = px1;
    clipSpan(inv.a * 0.5 + inv.c * pyc + inv.tx, inv.a, L.getMinX(), L.getMaxX(), i0, i1);
    clipSpan(inv.b * 0.5 + inv.d * pyc + inv.ty, inv.b, L.getMinY(), L.getMaxY(), i0, i1);
    int ey = 0;
    if (exact && i0 < i1) {
      ey = exC * j + exOy;
      if (ey < bd.ymin || ey > bd.ymax) continue;
      // keep the texel column inside the source: ex = exA * i + exOx
      if (exA > 0) {
        i0 = std::max(i0, bd.xmin - exOx);
        i1 = std::min(i1, bd.xmax - exOx + 1);
      } else {
        i0 = std::max(i0, exOx - bd.xmax);
        i1 = std::min(i1, exOx - bd.xmin + 1);
      }
    }
    if (i0 >= i1) continue;

    // Produces the drawn (coloured) pixels of [a, b) of this row; returns where they are.
    auto produce = [&](int a, int b) -> const u32a* {
      int n = b - a;
      if (isFill) {
        std::fill(scratch, scratch + n, fillColor);
        return scratch;
      }
      if (exact) {
        const u32a* row = texels + static_cast<std::ptrdiff_t>(ey) * tex->width;
        int ex = exA * a + exOx;
        if (exA > 0) {
          if (!colored) return row + ex;
          applyColor(scratch, row + ex, n, m);
          return scratch;
        }
        for (int k = 0; k < n; ++k) scratch[k] = row[ex - k];
      } else {
        double u = ua * (a + 0.5) + uc * pyc + ut - 0.5, v = va * (a + 0.5) + vc * pyc + vt - 0.5;
        sampleBilinear(scratch, n, *tex, bd, std::llround(u * 65536.0), std::llround(v * 65536.0),
                       std::llround(ua * 65536.0), std::llround(va * 65536.0));
      }
      if (colored) applyColor(scratch, scratch, n, m);
      return scratch;
    };

    if (writing_) {
      uint8_t* srow = stencil_.data() + static_cast<std::size_t>(j) * W;
      const uint8_t bit = writeBit_;
      const bool set = !inverted_;
      if (threshold_ >= 1) {
        for (int i = i0; i < i1; ++i) srow[i] = set ? (srow[i] | bit) : (srow[i] & ~bit);
      } else {
        const u32a* px = produce(i0, i1);
        // alpha strictly above the threshold counts
        const float limit = threshold_ * 255.0f;
        for (int i = i0; i < i1; ++i)
          if (static_cast<float>(px[i - i0] >> 24) > limit) srow[i] = set ? (srow[i] | bit) : (srow[i] & ~bit);
      }
      continue;
    }

    u32a* drow = reinterpret_cast<u32a*>(t.row(j));
    if (testMask_ == 0) {
      blend(drow + i0, produce(i0, i1), i1 - i0);
      continue;
    }
    const uint8_t* srow = stencil_.data() + static_cast<std::size_t>(j) * W;
    const uint8_t mask = testMask_;
    int i = i0;
    while (i < i1) {
      while (i < i1 && (srow[i] & mask) != mask) ++i;
      int a = i;
      while (i < i1 && (srow[i] & mask) == mask) ++i;
      if (i > a) blend(drow + a, produce(a, i), i - a);
    }
  }
}

}  // namespace eng
