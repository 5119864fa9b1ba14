/*
 * Processes runs of 32-bit pixels and stencil bytes for drawing: sampling a texture, tinting,
 * blending, copying, and marking or searching a stencil. The plain code uses SSE2 where the build
 * has it and finishes with scalar loops; on x86 a second set uses AVX2. The public blendOver,
 * copy, swapRedBlue, applyColor and sampleBilinear choose between the two by a flag set once at
 * startup, while the other functions have one version. Both sets keep the same integer rounding,
 * so a picture does not depend on the processor; a change to one must be matched in the other.
 */
#include "engine/render/raster_spans.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// The AVX2 functions carry their own target attribute, so the build need not enable AVX2 for the
// whole file.
#define GP_X86 1
#endif

namespace eng::spans {
namespace {

// Rounds x / 255 to the nearest integer without dividing, for products of two bytes: 100 * 200 =
// 20000 gives 78 (78.43 exactly). The largest product, 65025, reaches 65407 on the way, which
// still fits 16 bits, so the vector code can do the same steps in 16-bit lanes.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// One bilinear sample with clamped neighbours; the reference for the vector versions. Weights have
// 6 bits; each row pair is rounded to 8 bits before the columns are mixed.
inline uint32_t bilinearOne(const u32a* texels, int stride, const TexelBounds& bd, int32_t fx, int32_t fy) {
  // Coordinates are 16.16 fixed point, and the shift rounds down for negative ones too. A value of
  // 2.5 (163840) gives texel 2 and weight 32 of 64, an even mix of texels 2 and 3; a whole value
  // shows its texel alone.
  int x0 = fx >> 16, y0 = fy >> 16;
  int wx = (fx >> 10) & 63, wy = (fy >> 10) & 63;
  // Both neighbours are clamped on their own, so a sample at or beyond the border repeats the
  // border texel and nothing outside the bounds is read.
  int xa = std::clamp(x0, bd.xmin, bd.xmax), xb = std::clamp(x0 + 1, bd.xmin, bd.xmax);
  int ya = std::clamp(y0, bd.ymin, bd.ymax), yb = std::clamp(y0 + 1, bd.ymin, bd.ymax);
  const u32a* r0 = texels + static_cast<std::ptrdiff_t>(ya) * stride;
  const u32a* r1 = texels + static_cast<std::ptrdiff_t>(yb) * stride;
  uint32_t p00 = r0[xa], p01 = r0[xb], p10 = r1[xa], p11 = r1[xb];
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    int a = (p00 >> sh) & 255, b = (p01 >> sh) & 255, c = (p10 >> sh) & 255, d = (p11 >> sh) & 255;
    // The weights add up to 64 and 32 rounds to nearest: 255 over 0 at wy 32 gives (8160 + 32) >>
    // 6 = 128. Mixing columns before rows would round differently and no longer match the vector
    // code.
    int l = (a * (64 - wy) + c * wy + 32) >> 6;
    int r = (b * (64 - wy) + d * wy + 32) >> 6;
    out |= static_cast<uint32_t>((l * (64 - wx) + r * wx + 32) >> 6) << sh;
  }
  return out;
}

// Integer division in C++ drops towards zero, so negatives take the second form: -7 over 2 gives
// -4, not -3.
int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [k0, k1) to the k with lo <= (f + k * df) >> 16 <= hi - 1.
void interiorRange(int64_t f, int64_t df, int lo, int hi, int& k0, int& k1) {
  // hi itself is left out because each sample also reads the texel after its own. With f 0.5, df
  // 1, lo 0 and hi 3, k runs over 0, 1 and 2, and the last sample at 2.5 reads texels 2 and 3. The
  // 64-bit type leaves room for the differences.
  const int64_t L = int64_t(lo) << 16, H = int64_t(hi) << 16;  // L <= f + k df < H
  int64_t a, b;
  if (df == 0) {
    // A coordinate that never moves is inside for every k or for none.
    if (f < L || f >= H) k1 = k0;
    return;
  }
  if (df > 0) {
    a = -floorDiv(f - L, df);        // ceil((L - f) / df)
    b = -floorDiv(f - H, df);        // ceil((H - f) / df)
  } else {
    // Going down, the upper limit decides the start and the lower one the end. From 5 in steps of
    // -1 with lo 1 and hi 4, a is 2 (value 3, the first below 4) and b is 5, one past the value 1.
    a = floorDiv(f - H, -df) + 1;
    b = floorDiv(f - L, -df) + 1;
  }
  // k0 is clamped first and then bounds k1, so a range with no match ends as k0 == k1 and never
  // inverted. The incoming k0 must not exceed k1.
  k0 = static_cast<int>(std::clamp<int64_t>(a, k0, k1));
  k1 = static_cast<int>(std::clamp<int64_t>(b, k0, k1));
}

}  // namespace

// ---------------------------------------------------------------- plain versions

namespace plain {

// Source-over blending for colours already multiplied by their alpha: each channel becomes s + d *
// (255 - alpha) / 255. Half-transparent white, 128 in every channel, over 255 gives 128 + 127 =
// 255.
void blendOver(u32a* dst, const u32a* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Four opaque pixels replace the target without reading it, and the test below skips four that
    // are entirely zero. That second test takes the whole pixel, not just alpha, because a pixel
    // with alpha 0 but some colour still adds light.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), amask)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    // The shuffles copy each pixel's alpha word over its four channels, so one multiply scales all
    // of them by 255 - alpha.
    __m128i ialo = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff));
    __m128i iahi = _mm_sub_epi16(c255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff));
    __m128i dlo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ialo), c128);
    __m128i dhi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iahi), c128);
    dlo = _mm_srli_epi16(_mm_add_epi16(dlo, _mm_srli_epi16(dlo, 8)), 8);
    dhi = _mm_srli_epi16(_mm_add_epi16(dhi, _mm_srli_epi16(dhi, 8)), 8);
    // The saturating add does the job of the std::min in the scalar loop.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(_mm_packus_epi16(dlo, dhi), s));
  }
#endif
  // Takes the last pixels, up to three after the SSE2 loop, or the whole run without SSE2.
  for (; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t sa = s >> 24;
    if (sa == 255) {
      dst[i] = s;
      continue;
    }
    if (s == 0) continue;
    uint32_t d = dst[i], ia = 255 - sa, out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      // A colour larger than its own alpha can pass 255: 200 with alpha 100 over 255 gives 200 +
      // 155. The cap keeps the excess from spilling into the next channel.
      uint32_t v = ((s >> sh) & 255) + div255(((d >> sh) & 255) * ia);
      out |= std::min<uint32_t>(v, 255) << sh;
    }
    dst[i] = out;
  }
}

// Multiplies each channel by its own factor over 255, m[0] for the lowest byte up to m[3] for
// alpha. A factor of 255 leaves the channel as it was, and 200 with factor 128 gives 100. Every
// pixel is read before its place is written, so out and in may be the same run.
void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), c128 = _mm_set1_epi16(128);
  // _mm_set_epi16 lists the highest lane first, so m[0] ends up in the lowest lane, beside the
  // lowest byte of a pixel.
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
    out[i] = div255((s & 255) * m[0]) | (div255(((s >> 8) & 255) * m[1]) << 8) |
             (div255(((s >> 16) & 255) * m[2]) << 16) | (div255((s >> 24) * m[3]) << 24);
  }
}

// Defines the result that the AVX2 samplers must reproduce. Adding the step each time gives the
// same coordinates as their fx + k * dfx, since fixed-point steps gather no rounding error.
void sampleBilinear(u32a* out, int n, const u32a* texels, int stride, const TexelBounds& bd, int32_t fx,
                    int32_t fy, int32_t dfx, int32_t dfy) {
  for (int k = 0; k < n; ++k, fx += dfx, fy += dfy) out[k] = bilinearOne(texels, stride, bd, fx, fy);
}

}  // namespace plain

// Adds all four channels, alpha included, and stops each at 255: 200 + 100 gives 255. Source alpha
// does not scale the target, so a zero pixel changes nothing.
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
    for (int sh = 0; sh < 32; sh += 8) out |= std::min<uint32_t>(((s >> sh) & 255) + ((d >> sh) & 255), 255) << sh;
    dst[i] = out;
  }
}

// Stores sixteen pixels per turn with unaligned writes, so dst needs no particular alignment; the
// scalar loop writes the last ones, at most fifteen after the SSE2 loop.
void fill(u32a* dst, int n, uint32_t v) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
  for (; i + 16 <= n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), vv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), vv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), vv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), vv);
  }
#endif
  for (; i < n; ++i) dst[i] = v;
}

// Serves as copy wherever AVX2 is not used. Each turn loads all sixteen pixels before it stores
// any.
void plainCopy(u32a* dst, const u32a* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), d);
  }
#endif
  for (; i < n; ++i) dst[i] = src[i];
}

// Bytes 1 and 3 stay put while bytes 0 and 2 change places: 0xAABBCCDD becomes 0xAADDCCBB. A
// second pass restores the original. The AVX2 version also calls this for its last pixels.
void plainSwapRedBlue(u32a* dst, const u32a* src, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = src[i];
    dst[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
  }
}

// Sets the given bits in n bytes and leaves their other bits alone, so several masks can share one
// stencil byte.
void orBytes(uint8_t* p, int n, uint8_t bit) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i b = _mm_set1_epi8(static_cast<char>(bit));
  for (; i + 16 <= n; i += 16) {
    __m128i* q = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(q, _mm_or_si128(_mm_loadu_si128(q), b));
  }
#endif
  for (; i < n; ++i) p[i] |= bit;
}

// The counterpart of orBytes: clears the bits that are 0 in keep. A keep of 0xfe clears bit 0 and
// preserves the other seven.
void andBytes(uint8_t* p, int n, uint8_t keep) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi8(static_cast<char>(keep));
  for (; i + 16 <= n; i += 16) {
    __m128i* q = reinterpret_cast<__m128i*>(p + i);
    _mm_storeu_si128(q, _mm_and_si128(_mm_loadu_si128(q), k));
  }
#endif
  for (; i < n; ++i) p[i] &= keep;
}

// Sets bit in the stencil byte of each pixel whose alpha is strictly above limit; bytes of other
// pixels are not cleared, so old marks must be removed beforehand. A limit of 0 marks every pixel
// that is not fully transparent, and 255 marks none.
void markAlphaAbove(uint8_t* stencil, const u32a* px, int n, int limit, uint8_t bit) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i lim = _mm_set1_epi32(limit), b = _mm_set1_epi8(static_cast<char>(bit));
  for (; i + 16 <= n; i += 16) {
    // After the shift alpha lies in 0 to 255, so the signed compare is correct.
    __m128i a0 = _mm_cmpgt_epi32(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i)), 24), lim);
    __m128i a1 = _mm_cmpgt_epi32(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 4)), 24), lim);
    __m128i a2 = _mm_cmpgt_epi32(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 8)), 24), lim);
    __m128i a3 = _mm_cmpgt_epi32(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 12)), 24), lim);
    // Compare results are 0 or -1, which signed saturation keeps as they are, so sixteen 32-bit
    // masks shrink to sixteen byte masks in pixel order.
    __m128i m = _mm_packs_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    __m128i* q = reinterpret_cast<__m128i*>(stencil + i);
    _mm_storeu_si128(q, _mm_or_si128(_mm_loadu_si128(q), _mm_and_si128(m, b)));
  }
#endif
  for (; i < n; ++i)
    if (static_cast<int>(px[i] >> 24) > limit) stencil[i] |= bit;
}

// Returns the first index in [from, end) whose test result equals passing, or end if there is
// none. With mask 3 and expect 1, byte 5 passes because 5 & 3 is 1. Calling it with passing true,
// then from that index with passing false, gives the start and end of a run.
int findStencil(const uint8_t* s, int from, int end, uint8_t mask, uint8_t expect, bool passing) {
  int i = from;
#if defined(__SSE2__)
  const __m128i mv = _mm_set1_epi8(static_cast<char>(mask)), ev = _mm_set1_epi8(static_cast<char>(expect));
  for (; i + 16 <= end; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    unsigned pass = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mv), ev)));
    // Inverting also sets the upper bits, which stand for no byte, so they are cut off before the
    // test for zero.
    unsigned want = passing ? pass : (~pass & 0xffffu);
    // Bit 0 stands for the first byte, so the lowest set bit is the earliest match. The zero test
    // comes first because __builtin_ctz is undefined for 0.
    if (want) return i + __builtin_ctz(want);
  }
#endif
  for (; i < end; ++i)
    if (((s[i] & mask) == expect) == passing) return i;
  // Also the answer for an empty range, when from is already at or past end.
  return end;
}

// ---------------------------------------------------------------- AVX2 versions

#if GP_X86
namespace avx2 {

// Blends eight pixels with the arithmetic of plain::blendOver. It needs no shortcut cases to be
// right: alpha 255 multiplies the target by 0, and a zero pixel multiplies it by 255 / 255.
// Unpacking and packing both work within each 128-bit half, so the pixels come out in their
// original order.
__attribute__((target("avx2"), always_inline)) inline __m256i overEight(__m256i s, __m256i d) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255), c128 = _mm256_set1_epi16(128);
  __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
  __m256i ialo = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff));
  __m256i iahi = _mm256_sub_epi16(c255, _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff));
  __m256i dlo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), ialo), c128);
  __m256i dhi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), iahi), c128);
  dlo = _mm256_srli_epi16(_mm256_add_epi16(dlo, _mm256_srli_epi16(dlo, 8)), 8);
  dhi = _mm256_srli_epi16(_mm256_add_epi16(dhi, _mm256_srli_epi16(dhi, 8)), 8);
  return _mm256_adds_epu8(_mm256_packus_epi16(dlo, dhi), s);
}

// Lanes 0 .. n-1 of eight.
__attribute__((target("avx2"), always_inline)) inline __m256i firstLanes(int n) {
  // For n 3, lanes 0 to 2 are all ones and the rest zero. Masked loads give 0 for the unset lanes
  // and masked stores leave their memory untouched, so a run's tail never reaches past its end.
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Moves 32 pixels per turn, then eight, then the last one to seven through a mask. sampleScaledRow
// also uses it to fill its scratch row.
__attribute__((target("avx2"))) void copy(u32a* dst, const u32a* src, int n) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
    __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 16));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 24));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 16), c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 24), d);
  }
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
  if (i < n) {
    __m256i m = firstLanes(n - i);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m));
  }
}

__attribute__((target("avx2"))) void blendOver(u32a* dst, const u32a* src, int n) {
  int i = 0;
  const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i sa = _mm256_and_si256(s, amask);
    // The mask has one bit for each of the 32 bytes, so -1 means that all eight pixels are opaque.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, amask)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
      continue;
    }
    if (_mm256_testz_si256(s, s)) continue;
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), overEight(s, d));
  }
  // The tail goes straight through overEight without the shortcuts; its unused lanes are computed
  // from zeros and never stored.
  if (i < n) {
    __m256i m = firstLanes(n - i);
    __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), m);
    __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), m, overEight(s, d));
  }
}

__attribute__((target("avx2"))) void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]) {
  const __m256i zero = _mm256_setzero_si256(), c128 = _mm256_set1_epi16(128);
  const __m256i mv = _mm256_set_epi16(m[3], m[2], m[1], m[0], m[3], m[2], m[1], m[0], m[3], m[2], m[1], m[0],
                                      m[3], m[2], m[1], m[0]);
  // A lambda is a function of its own, so it repeats the target attribute to be allowed AVX2
  // instructions.
  auto eight = [&](__m256i s) __attribute__((target("avx2"))) {
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), mv), c128);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), mv), c128);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    return _mm256_packus_epi16(lo, hi);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))));
  // The last one to seven pixels go through the same arithmetic under a mask, so no scalar loop is
  // needed here.
  if (i < n) {
    __m256i mk = firstLanes(n - i);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mk,
                           eight(_mm256_maskload_epi32(reinterpret_cast<const int*>(in + i), mk)));
  }
}

// The byte shuffle works within each 128-bit half, so the order lists the indexes 0 to 15 twice,
// swapping bytes 0 and 2 of each pixel.
__attribute__((target("avx2"))) void swapRedBlue(u32a* dst, const u32a* src, int n) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                         10, 9, 8, 11, 14, 13, 12, 15);
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)), order));
  plainSwapRedBlue(dst + i, src + i, n - i);
}

// Byte pairs (64 - w, w) of 6-bit weights, one per channel, for samples [0 1 | 2 3].
__attribute__((target("avx2"), always_inline)) inline __m256i pairWeights(__m128i v) {
  // Takes the top six bits of each fraction, as bilinearOne does.
  __m128i w = _mm_and_si128(_mm_srli_epi32(v, 10), _mm_set1_epi32(63));
  // One addition builds both bytes: for w 16, 64 + 4096 - 16 = 0x1030, which is 48 in the low byte
  // and 16 in the high one.
  __m128i pair = _mm_add_epi32(_mm_set1_epi32(64), _mm_sub_epi32(_mm_slli_epi32(w, 8), w));  // (64 - w) | w << 8
  __m256i q = _mm256_cvtepu32_epi64(pair);
  // Each pair now sits in a 64-bit lane of its own; the shuffles repeat it four times there, once
  // per channel.
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(q, 0), 0);
}

// A run of samples one texel apart along a row (a sprite moved by a fraction of a pixel, neither
// scaled nor turned): the weights are the same for every sample, so eight go at a time from plain
// loads. Same arithmetic as bilinearOne.
__attribute__((target("avx2"))) void sampleAlongRow(u32a* out, int n, const u32a* texels, int stride,
                                                    const TexelBounds& bd, int32_t fx, int32_t fy) {
  // Only x needs an interior range: y is the same for the whole run, so its two rows are clamped
  // once below.
  int ks = 0, ke = n;
  interiorRange(fx, 1 << 16, bd.xmin, bd.xmax, ks, ke);
  int k = 0;
  // Samples before the interior need their neighbours clamped, and so does the loop at the end for
  // those after it.
  for (; k < ks; ++k) out[k] = bilinearOne(texels, stride, bd, fx + (k << 16), fy);
  const int y0 = fy >> 16, wy = (fy >> 10) & 63, wx = (fx >> 10) & 63;
  const u32a* r0 = texels + static_cast<std::ptrdiff_t>(std::clamp(y0, bd.ymin, bd.ymax)) * stride;
  const u32a* r1 = texels + static_cast<std::ptrdiff_t>(std::clamp(y0 + 1, bd.ymin, bd.ymax)) * stride;
  // Each 16-bit lane holds the upper row's weight in its low byte and the lower row's in its high
  // byte, matching texel bytes interleaved upper first. A sum is at most 255 * 64 = 16320, so the
  // signed 16-bit multiply-add never saturates.
  const __m256i vy = _mm256_set1_epi16(static_cast<short>((64 - wy) | (wy << 8)));
  const __m256i vx = _mm256_set1_epi16(static_cast<short>((64 - wx) | (wx << 8)));
  const __m256i c32 = _mm256_set1_epi16(32);
  const int x0 = fx >> 16;
  auto rows = [&](__m256i t, __m256i b) __attribute__((target("avx2"))) {
    __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(t, b), vy), c32), 6);
    __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(t, b), vy), c32), 6);
    return _mm256_packus_epi16(lo, hi);
  };
  // The loads from a + 1 and c + 1 end at column x0 + k + 8, the right neighbour of the block's
  // last sample. That sample is interior, so the column is at most xmax and no texel outside the
  // bounds is read.
  for (; k + 8 <= ke; k += 8) {
    const u32a* a = r0 + x0 + k;
    const u32a* c = r1 + x0 + k;
    __m256i left = rows(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)));
    __m256i right = rows(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 1)),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 1)));
    // The two intermediate results are already rounded to bytes, the order of rounding that
    // bilinearOne sets.
    __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(left, right), vx), c32), 6);
    __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(left, right), vx), c32), 6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
  }
  for (; k < n; ++k) out[k] = bilinearOne(texels, stride, bd, fx + (k << 16), fy);
}

// A run of samples along one texel row, scaled but not turned (dfy = 0, dfx > 0): the two rows are
// mixed once per texel column into a scratch row, then every sample mixes two neighbours of it,
// four at a time from one 8-byte gather. Same arithmetic as bilinearOne (rows first, then columns).
__attribute__((target("avx2"))) void sampleScaledRow(u32a* out, int n, const u32a* texels, int stride,
                                                     const TexelBounds& bd, int32_t fx, int32_t fy, int32_t dfx) {
  int ks = 0, ke = n;
  interiorRange(fx, dfx, bd.xmin, bd.xmax, ks, ke);
  int k = 0;
  for (; k < ks; ++k) out[k] = bilinearOne(texels, stride, bd, fx + k * dfx, fy);
  // With fewer than eight interior samples the scratch row is not built, and the last loop takes
  // everything from k on.
  if (ke - ks >= 8) {
    const int y0 = fy >> 16, wy = (fy >> 10) & 63;
    const u32a* r0 = texels + static_cast<std::ptrdiff_t>(std::clamp(y0, bd.ymin, bd.ymax)) * stride;
    const u32a* r1 = texels + static_cast<std::ptrdiff_t>(std::clamp(y0 + 1, bd.ymin, bd.ymax)) * stride;
    // Texel columns c0 .. c1 (inclusive) are all the interior samples read.
    const int c0 = (fx + ks * dfx) >> 16, c1 = ((fx + (ke - 1) * dfx) >> 16) + 1;
    // With fx 0.5, dfx 0.5 and samples 0 to 7, the last sample lies at 4.0, so columns 0 to 5 are
    // needed and cols is 6. The extra column is that sample's right neighbour.
    const int cols = c1 - c0 + 1;
    // The mixed row, with room past its end for the loads of the last eight samples.
    thread_local std::vector<uint32_t> mixed;
    // The buffer is kept per thread between calls and only grows, so rows after the widest one
    // need no allocation. Its old contents do not matter, as the columns in use are rewritten each
    // time.
    if (mixed.size() < static_cast<std::size_t>(cols) + 16) mixed.resize(static_cast<std::size_t>(cols) + 16);
    u32a* row = reinterpret_cast<u32a*>(mixed.data());
    const u32a* src = row;
    // With weight 0 the lower row adds nothing and (a * 64 + 32) >> 6 is a itself, so a copy gives
    // the same bytes.
    if (wy == 0) {
      copy(row, r0 + c0, cols);
    } else {
      const __m256i vy = _mm256_set1_epi16(static_cast<short>((64 - wy) | (wy << 8)));
      const __m256i c32 = _mm256_set1_epi16(32);
      int c = 0;
      // Whole blocks of eight stay within the needed columns; the scalar loop mixes the remainder,
      // so the texture is not read past column c1.
      for (; c + 8 <= cols; c += 8) {
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + c0 + c));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + c0 + c));
        __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(t, b), vy), c32), 6);
        __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(t, b), vy), c32), 6);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + c), _mm256_packus_epi16(lo, hi));
      }
      for (; c < cols; ++c) {
        uint32_t a = r0[c0 + c], b = r1[c0 + c], v = 0;
        for (int sh = 0; sh < 32; sh += 8)
          v |= static_cast<uint32_t>(((((a >> sh) & 255) * (64 - wy) + ((b >> sh) & 255) * wy + 32) >> 6)) << sh;
        row[c] = v;
      }
    }
    const __m256i c32 = _mm256_set1_epi16(32);
    // At a step of 2 the eight left texels lie at offsets up to 14 and their right neighbours up
    // to 15, which just fits the sixteen texels of two loads. A larger step would run past them
    // and must use the gathers below.
    if (dfx <= (2 << 16)) {
      // Eight samples span at most 15 texels of the mixed row: two loads, and each sample's left
      // and right texel picked from them by a permute, instead of gathers.
      const __m256i steps8 = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dfx));
      const __m256i seven = _mm256_set1_epi32(7), one = _mm256_set1_epi32(1), c64 = _mm256_set1_epi32(64);
      const __m256i low6 = _mm256_set1_epi32(63);
      // A sample's weight pair (64 - w, w), four times: for samples 0, 1 (and 4, 5), then 2, 3 (6, 7).
      const __m256i pairsLo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                               4, 5, 4, 5, 4, 5, 4, 5);
      const __m256i pairsHi = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8,
                                               9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
      for (; k + 8 <= ke; k += 8) {
        const int32_t f0 = fx + k * dfx;
        const int first = f0 >> 16;
        const __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(f0), steps8);
        // Offsets count from the block's first texel, where the two loads start.
        const __m256i d = _mm256_sub_epi32(_mm256_srai_epi32(vx, 16), _mm256_set1_epi32(first));
        const __m256i dr = _mm256_add_epi32(d, one);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + (first - c0)));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + (first - c0) + 8));
        // The permute looks only at the low three bits of an index, so offset 9 picks lane 1 from
        // both loads; the compare with 7 then chooses the one from b, which is texel 9.
        const __m256i left = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a, d), _mm256_permutevar8x32_epi32(b, d),
                                                _mm256_cmpgt_epi32(d, seven));
        const __m256i right = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a, dr),
                                                 _mm256_permutevar8x32_epi32(b, dr), _mm256_cmpgt_epi32(dr, seven));
        const __m256i w = _mm256_and_si256(_mm256_srli_epi32(vx, 10), low6);
        const __m256i pair = _mm256_or_si256(_mm256_sub_epi32(c64, w), _mm256_slli_epi32(w, 8));
        // Unpacking works within 128-bit halves, so lo holds samples 0, 1, 4 and 5 and hi holds 2,
        // 3, 6 and 7. The pack below works the same way and puts them back in order.
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(left, right), _mm256_shuffle_epi8(pair, pairsLo)), c32), 6);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(left, right), _mm256_shuffle_epi8(pair, pairsHi)), c32), 6);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
      }
    }
    // From here on samples go four at a time: the whole interior when the step is above 2,
    // otherwise only what the loop of eight left over.
    const __m128i steps = _mm_mullo_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(dfx));
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2,
                                                6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const long long* base = reinterpret_cast<const long long*>(src);
    const __m128i origin = _mm_set1_epi32(c0);
    for (; k + 4 <= ke; k += 4) {
      __m128i vx = _mm_add_epi32(_mm_set1_epi32(fx + k * dfx), steps);
      // The scratch row starts at texel column c0, so the index is taken relative to it.
      __m128i idx = _mm_sub_epi32(_mm_srai_epi32(vx, 16), origin);
      // The scale of 4 makes the index count texels while each gather loads 8 bytes, so one load
      // brings texel idx and its right neighbour.
      __m256i pairs = _mm256_shuffle_epi8(_mm256_i32gather_epi64(base, idx, 4), interleave);
      __m256i h = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(pairs, pairWeights(vx)), c32), 6);
      // Packing h with itself leaves samples 0 and 1 in 64-bit lane 0 and samples 2 and 3 in lane
      // 2; 0x08 moves those two lanes into the lower half.
      __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(h, h), 0x08);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(packed));
    }
  }
  // Covers samples after the interior, interior ones left over from the blocks, and short runs
  // that skipped the scratch row.
  for (; k < n; ++k) out[k] = bilinearOne(texels, stride, bd, fx + k * dfx, fy);
}

// Four samples at a time, for the samples whose four texels all lie inside the source rectangle:
// the two texels of a sample's upper row come in one 8-byte gather, those of its lower row in
// another; rows are mixed with one multiply-add of byte pairs, then columns with another.
__attribute__((target("avx2"))) void sampleBilinear(u32a* out, int n, const u32a* texels, int stride,
                                                    const TexelBounds& bd, int32_t fx, int32_t fy, int32_t dfx,
                                                    int32_t dfy) {
  // The order of these tests matters: a step of exactly one texel also satisfies the next line,
  // which would send it down the slower scaled path. Mirrored runs (dfx below 0) and turned ones
  // go on to the gathers.
  if (dfx == (1 << 16) && dfy == 0) return sampleAlongRow(out, n, texels, stride, bd, fx, fy);
  if (dfy == 0 && dfx > 0) return sampleScaledRow(out, n, texels, stride, bd, fx, fy, dfx);
  int ks = 0, ke = n;
  interiorRange(fx, dfx, bd.xmin, bd.xmax, ks, ke);
  // Narrows the range already found for x, so the samples left are inside on both axes.
  interiorRange(fy, dfy, bd.ymin, bd.ymax, ks, ke);
  int k = 0;
  for (; k < ks; ++k) out[k] = bilinearOne(texels, stride, bd, fx + k * dfx, fy + k * dfy);

  const __m128i steps = _mm_set_epi32(3, 2, 1, 0);
  // Offsets of four neighbouring samples from the first, worked out once per run since the steps
  // do not change.
  const __m128i offx = _mm_mullo_epi32(steps, _mm_set1_epi32(dfx)), offy = _mm_mullo_epi32(steps, _mm_set1_epi32(dfy));
  const __m128i vstride = _mm_set1_epi32(stride);
  const __m256i c32 = _mm256_set1_epi16(32);
  // per sample of 8 bytes [L.rgba R.rgba]: [L.r R.r L.g R.g L.b R.b L.a R.a]
  const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                                              3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const long long* base = reinterpret_cast<const long long*>(texels);
  for (; k + 4 <= ke; k += 4) {
    __m128i vx = _mm_add_epi32(_mm_set1_epi32(fx + k * dfx), offx);
    __m128i vy = _mm_add_epi32(_mm_set1_epi32(fy + k * dfy), offy);
    // The texel's place in the whole texture, row times stride plus column. No clamping is done
    // here, which is why only interior samples may enter this loop.
    __m128i idx = _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(vy, 16), vstride), _mm_srai_epi32(vx, 16));
    __m256i top = _mm256_i32gather_epi64(base, idx, 4);
    // One stride further is the row below; being interior in y guarantees that it is at most ymax.
    __m256i bot = _mm256_i32gather_epi64(base, _mm_add_epi32(idx, vstride), 4);
    __m256i wx = pairWeights(vx), wy = pairWeights(vy);
    // rows: "lo" samples 0 and 2, "hi" samples 1 and 3, each as 16-bit [L.rgba R.rgba] x 64
    __m256i vlo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(top, bot), _mm256_unpacklo_epi64(wy, wy));
    // Interleaving top with bottom spreads a sample over 16 bytes, so its 8 bytes of row weights
    // are doubled to match, here for samples 1 and 3.
    __m256i vhi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(top, bot), _mm256_unpackhi_epi64(wy, wy));
    vlo = _mm256_srli_epi16(_mm256_add_epi16(vlo, c32), 6);
    vhi = _mm256_srli_epi16(_mm256_add_epi16(vhi, c32), 6);
    // columns
    __m256i lr = _mm256_shuffle_epi8(_mm256_packus_epi16(vlo, vhi), interleave);
    // Packing has put the samples back as 0 1 | 2 3, the layout of wx, so the column weights apply
    // directly.
    __m256i h = _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(lr, wx), c32), 6);
    // Gathers the two useful 64-bit lanes, 0 and 2, into the lower half, as in sampleScaledRow.
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(h, h), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm256_castsi256_si128(packed));
  }
  // Samples past the interior and the up to three left over from the blocks of four take the
  // clamping path.
  for (; k < n; ++k) out[k] = bilinearOne(texels, stride, bd, fx + k * dfx, fy + k * dfy);
}

}  // namespace avx2

namespace {
// Runs while static objects are being set up, when the processor data behind
// __builtin_cpu_supports may not be filled in yet, so it is initialised first.
bool detectAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
// Until this is set during startup it reads as false, so an earlier call from another static
// initialiser takes the plain path and gets the same pixels.
const bool kAvx2 = detectAvx2();
}  // namespace
bool usingAvx2() { return kAvx2; }

// The choice is made once per run of pixels, not per pixel, so its cost is spread over the run.
void blendOver(u32a* dst, const u32a* src, int n) { kAvx2 ? avx2::blendOver(dst, src, n) : plain::blendOver(dst, src, n); }
void copy(u32a* dst, const u32a* src, int n) { kAvx2 ? avx2::copy(dst, src, n) : plainCopy(dst, src, n); }
void swapRedBlue(u32a* dst, const u32a* src, int n) {
  kAvx2 ? avx2::swapRedBlue(dst, src, n) : plainSwapRedBlue(dst, src, n);
}
void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]) {
  kAvx2 ? avx2::applyColor(out, in, n, m) : plain::applyColor(out, in, n, m);
}
// The plain version walks every sample one by one, while the AVX2 one splits the run into clamped
// ends and an interior; the results are the same.
void sampleBilinear(u32a* out, int n, const u32a* texels, int stride, const TexelBounds& bd, int32_t fx,
                    int32_t fy, int32_t dfx, int32_t dfy) {
  kAvx2 ? avx2::sampleBilinear(out, n, texels, stride, bd, fx, fy, dfx, dfy)
        : plain::sampleBilinear(out, n, texels, stride, bd, fx, fy, dfx, dfy);
}
#else
// On other processors the public functions go straight to the plain ones, so callers need no
// conditions of their own.
bool usingAvx2() { return false; }
void blendOver(u32a* dst, const u32a* src, int n) { plain::blendOver(dst, src, n); }
void copy(u32a* dst, const u32a* src, int n) { plainCopy(dst, src, n); }
void swapRedBlue(u32a* dst, const u32a* src, int n) { plainSwapRedBlue(dst, src, n); }
void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]) { plain::applyColor(out, in, n, m); }
void sampleBilinear(u32a* out, int n, const u32a* texels, int stride, const TexelBounds& bd, int32_t fx,
                    int32_t fy, int32_t dfx, int32_t dfy) {
  plain::sampleBilinear(out, n, texels, stride, bd, fx, fy, dfx, dfy);
}
#endif

}  // namespace eng::spans
