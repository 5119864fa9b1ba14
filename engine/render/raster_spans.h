#pragma once
// The rasterizer's inner loops over a run of pixels, in a plain version and, where the processor
// has them, AVX2 versions chosen once at start-up. Pixels are 32-bit words, r in the low byte,
// premultiplied.

#include <cstdint>

namespace eng::spans {

using u32a = uint32_t __attribute__((may_alias));

// Where a bilinear sampler may read: texel columns xmin..xmax and rows ymin..ymax (inclusive).
struct TexelBounds {
  int xmin, xmax, ymin, ymax;
};

// dst[i] = v
void fill(u32a* dst, int n, uint32_t v);
// dst[i] = src[i] (not the C library's memcpy, whose string-move instruction is slow on some
// processors for the offsets between our rows)
void copy(u32a* dst, const u32a* src, int n);
// dst = src + dst * (1 - src.alpha)
void blendOver(u32a* dst, const u32a* src, int n);
// dst = min(255, dst + src) per channel
void blendAdd(u32a* dst, const u32a* src, int n);
// out = in * m / 255 per channel (in and out may be the same)
void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]);
// n bilinear samples of a texture (`texels`, `stride` texels a row) along a line: the first at
// (fx, fy) in 16.16 fixed point, texel k's centre at k, then a step of (dfx, dfy) each.
// Weights have 7 bits: a sample at a texel centre gives that texel exactly.
void sampleBilinear(u32a* out, int n, const u32a* texels, int stride, const TexelBounds& bounds, int32_t fx,
                    int32_t fy, int32_t dfx, int32_t dfy);

// dst[i] = src[i] with its first and third bytes swapped: our r, g, b, a to b, g, r, a (the
// order of a window system's 32-bit pixels). dst and src may be the same.
void swapRedBlue(u32a* dst, const u32a* src, int n);

// Stencil bytes: p[i] |= bit, p[i] &= keep.
void orBytes(uint8_t* p, int n, uint8_t bit);
void andBytes(uint8_t* p, int n, uint8_t keep);
// stencil[i] |= bit where the alpha of px[i] is above limit (limit -1: everywhere).
void markAlphaAbove(uint8_t* stencil, const u32a* px, int n, int limit, uint8_t bit);
// The first i in [from, end) whose stencil byte passes ((s & mask) == expect) when `passing`,
// or fails when not; end when there is none.
int findStencil(const uint8_t* s, int from, int end, uint8_t mask, uint8_t expect, bool passing);

// The plain versions (tests compare the fast ones against them).
namespace plain {
void blendOver(u32a* dst, const u32a* src, int n);
void applyColor(u32a* out, const u32a* in, int n, const uint8_t m[4]);
void sampleBilinear(u32a* out, int n, const u32a* texels, int stride, const TexelBounds& bounds, int32_t fx,
                    int32_t fy, int32_t dfx, int32_t dfy);
}  // namespace plain

// Whether the AVX2 versions are in use.
bool usingAvx2();

}  // namespace eng::spans
