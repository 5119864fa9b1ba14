#include "engine/render/rasterizer.h"

#include "engine/render/quad_geometry.h"
#include "engine/render/raster_spans.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace eng {
namespace {

// Pixels are read and written as 32-bit words (r in the low byte on this little-endian machine).
using spans::u32a;

// round(x / 255) for x = a product of two bytes.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline uint32_t packPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

using spans::TexelBounds;

}  // namespace

// Which stretches of each texture row are clear, opaque or mixed, in whole blocks of 8 pixels,
// so that copying a picture 1:1 can skip its clear parts and copy its opaque ones outright.
struct TextureRuns {
  enum Kind : uint8_t { clear, opaque, mixed };
  struct Run {
    int x, end;
    Kind kind;
  };
  std::vector<uint32_t> rowStart;  // runs of row y: [rowStart[y], rowStart[y + 1])
  std::vector<Run> runs;

  explicit TextureRuns(const Texture& t) {
    rowStart.reserve(static_cast<std::size_t>(t.height) + 1);
    const u32a* px = reinterpret_cast<const u32a*>(t.rgba.data());
    for (int y = 0; y < t.height; ++y) {
      rowStart.push_back(static_cast<uint32_t>(runs.size()));
      const u32a* row = px + static_cast<std::size_t>(y) * t.width;
      for (int x = 0; x < t.width; x += 8) {
        int end = std::min(x + 8, t.width);
        uint32_t andA = 0xffffffffu, orAll = 0;
        for (int i = x; i < end; ++i) {
          andA &= row[i];
          orAll |= row[i];
        }
        Kind k = orAll == 0 ? clear : (andA >> 24) == 255 ? opaque : mixed;
        if (!runs.empty() && runs.size() > rowStart.back() && runs.back().kind == k)
          runs.back().end = end;
        else
          runs.push_back({x, end, k});
      }
    }
    rowStart.push_back(static_cast<uint32_t>(runs.size()));
  }
};

// What rasterizers know of textures, found by address: shared by the rasterizers that draw the
// bands of one frame, so a summary is made once whichever draws first.
struct Rasterizer::RunsCache {
  // An entry whose texture has gone is made anew if another texture takes the address, and swept
  // as the table grows.
  struct Entry {
    std::weak_ptr<const Texture> texture;
    std::shared_ptr<const TextureRuns> runs;
  };
  std::mutex lock;
  std::unordered_map<const Texture*, Entry> entries;
  std::size_t sweepAt = 64;
};

const TextureRuns* Rasterizer::runsOf(const std::shared_ptr<const Texture>& t) {
  if (t->changing) return nullptr;
  RunsCache& cache = *runs_;
  std::lock_guard<std::mutex> held(cache.lock);
  auto& entries = cache.entries;
  auto it = entries.find(t.get());
  if (it != entries.end() && !it->second.texture.expired()) return it->second.runs.get();
  if (it == entries.end() && entries.size() >= cache.sweepAt) {
    std::erase_if(entries, [](const auto& e) { return e.second.texture.expired(); });
    cache.sweepAt = std::max<std::size_t>(64, entries.size() * 2);
  }
  RunsCache::Entry& e = entries[t.get()];
  e = {t, std::make_shared<const TextureRuns>(*t)};
  return e.runs.get();
}

Rasterizer::Rasterizer() : runs_(std::make_shared<RunsCache>()) {}
Rasterizer::~Rasterizer() = default;
Rasterizer::Rasterizer(Rasterizer&&) noexcept = default;
Rasterizer& Rasterizer::operator=(Rasterizer&&) noexcept = default;

void Rasterizer::shareTexturesWith(const Rasterizer& other) { runs_ = other.runs_; }

std::size_t Rasterizer::texturesKnown() const {
  std::lock_guard<std::mutex> held(runs_->lock);
  return runs_->entries.size();
}

namespace {

// Source-over of texels [x, x + n) of one row, skipping clear stretches and copying opaque ones.
void overWithRuns(u32a* dst, const u32a* row, int x, int n, const TextureRuns& tr, int y) {
  const TextureRuns::Run* r = tr.runs.data() + tr.rowStart[y];
  const TextureRuns::Run* rend = tr.runs.data() + tr.rowStart[y + 1];
  r = std::upper_bound(r, rend, x, [](int v, const TextureRuns::Run& run) { return v < run.end; });
  const int end = x + n;
  for (; r != rend && r->x < end; ++r) {
    int a = std::max(r->x, x), b = std::min(r->end, end);
    if (a >= b || r->kind == TextureRuns::clear) continue;
    if (r->kind == TextureRuns::opaque)
      spans::copy(dst + (a - x), row + a, b - a);
    else
      spans::blendOver(dst + (a - x), row + a, b - a);
  }
}

}  // namespace

void Rasterizer::clear(Image& target, Color4B c) {
  uint32_t v = packPixel(c.r, c.g, c.b, c.a);
  if (v == 0) {
    std::memset(target.rgba.data(), 0, target.rgba.size());
    return;
  }
  spans::fill(reinterpret_cast<u32a*>(target.rgba.data()), static_cast<int>(target.rgba.size() / 4), v);
}

const std::string& Rasterizer::failure() const {
  static const std::string none;
  return none;
}

bool Rasterizer::drawFrame(const DrawList& list, const FrameTarget& target) {
  drawFrame(list, target, picture_);
  return true;
}

void Rasterizer::drawFrame(const DrawList& list, const FrameTarget& f, Image& out) {
  const int w = std::max(1, f.width), h = std::max(1, f.height);
  if (out.width != w || out.height != h) out = Image(w, h);
  drawFrameRows(list, f, out, 0, h);
}

void Rasterizer::drawFrameRows(const DrawList& list, const FrameTarget& f, Image& out, int rowBegin, int rowEnd) {
  const int w = out.width, h = out.height;
  rowBegin = std::clamp(rowBegin, 0, h);
  rowEnd = std::clamp(rowEnd, rowBegin, h);
  if (rowBegin >= rowEnd || w <= 0) return;
  spans::fill(reinterpret_cast<u32a*>(out.row(rowBegin)), (rowEnd - rowBegin) * w, packPixel(0, 0, 0, 255));
  reset();
  scale_ = f.scale;
  originX_ = f.x;
  originY_ = h - (f.y + f.h);
  boxed_ = true;
  boxX0_ = std::clamp(f.x, 0, w);
  boxY0_ = std::clamp(f.y, rowBegin, rowEnd);
  boxX1_ = std::clamp(f.x + f.w, boxX0_, w);
  boxY1_ = std::clamp(f.y + f.h, boxY0_, rowEnd);
  execute(list, out);
  scale_ = 1;
  originX_ = originY_ = 0;
  boxed_ = false;
}

void Rasterizer::execute(const DrawList& list, Image& target) {
  for (const DrawCommand& c : list) execute(c, target);
}

void Rasterizer::Box::add(int ax0, int ay0, int ax1, int ay1) {
  if (x0 >= x1 || y0 >= y1) {
    *this = {ax0, ay0, ax1, ay1};
    return;
  }
  x0 = std::min(x0, ax0); y0 = std::min(y0, ay0);
  x1 = std::max(x1, ax1); y1 = std::max(y1, ay1);
}

void Rasterizer::ensureStencil(const Image& target) {
  // Drawing stays inside the box's rows: the stencil holds only those.
  const int top = boxed_ ? boxY0_ : 0, rows = boxed_ ? boxY1_ - boxY0_ : target.height;
  if (stencilW_ != target.width || stencilH_ != rows || stencilTop_ != top) {
    stencilW_ = target.width;
    stencilH_ = rows;
    stencilTop_ = top;
    stencil_.assign(static_cast<std::size_t>(stencilW_) * stencilH_, 0);
    for (auto& d : dirty_) d = {};
  }
}

void Rasterizer::updateTest() {
  int levels = std::min(depth_, kMaxClipLevels);
  // A level that is a rectangle has no bits: it is tested by the box below alone.
  testMask_ = static_cast<uint8_t>(((1u << levels) - 1) & ~rectBits_);
  testExpect_ = static_cast<uint8_t>(testMask_ & ~invertedBits_);
  // Content shows only where every level that is not inverted has its bit set: inside the box of
  // each one's stencil.
  contentBoxed_ = false;
  for (int l = 0; l < levels; ++l) {
    if (invertedBits_ & (1u << l)) continue;
    const Box& d = (rectBits_ & (1u << l)) ? rect_[l] : dirty_[l];
    if (!contentBoxed_) {
      contentBox_ = d;
      contentBoxed_ = true;
    } else {
      contentBox_ = {std::max(contentBox_.x0, d.x0), std::max(contentBox_.y0, d.y0), std::min(contentBox_.x1, d.x1),
                     std::min(contentBox_.y1, d.y1)};
    }
  }
}

void Rasterizer::beginClip(const DrawCommand& c, Image& target) {
  int level = depth_++;
  writing_ = true;
  threshold_ = c.alphaThreshold;
  if (level >= kMaxClipLevels) {
    writeBit_ = 0;  // too deep: this level clips nothing more than its parents
    return;
  }
  ensureStencil(target);
  writeBit_ = static_cast<uint8_t>(1u << level);
  if (c.inverted) invertedBits_ |= writeBit_;
  else invertedBits_ &= static_cast<uint8_t>(~writeBit_);
  // Nothing is inside the new level until its stencil is drawn.
  Box& d = dirty_[level];
  const uint8_t keep = static_cast<uint8_t>(~writeBit_);
  for (int y = d.y0; y < d.y1; ++y) spans::andBytes(stencilRow(y) + d.x0, d.x1 - d.x0, keep);
  d = {};
  // Until its stencil shows otherwise, a level that counts whole quads may be one rectangle.
  rectBits_ &= keep;
  rect_[level] = {};
  pendingRect_ = !c.inverted && !(threshold_ < 1);
  rectQuads_ = 0;
}

void Rasterizer::writeRect() {
  pendingRect_ = false;
  const int level = std::countr_zero(writeBit_);
  const Box& r = rect_[level];
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  for (int y = r.y0; y < r.y1; ++y) spans::orBytes(stencilRow(y) + r.x0, r.x1 - r.x0, writeBit_);
  dirty_[level].add(r.x0, r.y0, r.x1, r.y1);
  fragments_ += static_cast<std::uint64_t>(r.x1 - r.x0) * static_cast<std::uint64_t>(r.y1 - r.y0);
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
      if (writing_ && pendingRect_ && writeBit_) {
        const Box& r = rect_[std::countr_zero(writeBit_)];
        if (r.x0 < r.x1 && r.y0 < r.y1) rectBits_ |= writeBit_;
      }
      pendingRect_ = false;
      writing_ = false;
      updateTest();
      break;
    case DrawCommand::Kind::clipEnd:
      if (depth_ > 0) --depth_;
      writing_ = false;
      updateTest();
      break;
  }
}

void Rasterizer::drawQuad(const DrawCommand& c, Image& t) {
  const bool isFill = c.kind == DrawCommand::Kind::fill;
  // A texture whose pixels a GPU holds (they were let go here) has nothing to draw.
  if (!isFill && (!c.texture || c.texture->empty() ||
                  c.texture->rgba.size() < static_cast<std::size_t>(c.texture->width) * c.texture->height * 4))
    return;
  if (!hasSaneGeometry(c)) return;  // the Renderer refuses these; a command made by hand too
  if (writing_ && writeBit_ == 0) return;
  if (writing_ && pendingRect_ && rectQuads_++ > 0) writeRect();  // a second quad: not one rectangle
  const int W = t.width, H = t.height;
  if (W <= 0 || H <= 0) return;
  const Rect& L = c.local;
  if (L.size.width <= 0 || L.size.height <= 0) return;

  // local -> pixel (x right, y down, row 0 at the top)
  DAffine toPix = worldToPixels(H, scale_, originX_, originY_) * DAffine(c.toWorld);
  if (std::fabs(toPix.det()) < 1e-12) return;
  if (boxed_) {
    // A quad wholly above or below the box's rows (a band of a frame drawn on several threads)
    // is left at once; placing it on whole pixels moves it by less than a pixel.
    double top = 1e300, bottom = -1e300;
    for (int k = 0; k < 4; ++k) {
      const double py = toPix.b * ((k & 1) ? L.getMaxX() : L.getMinX()) + toPix.d * ((k & 2) ? L.getMaxY() : L.getMinY()) + toPix.ty;
      top = std::min(top, py), bottom = std::max(bottom, py);
    }
    if (!(bottom + 1 > boxY0_ && top - 1 < boxY1_)) return;
  }
  if (wholePixels_ && !isFill) placeOnWholePixels(c, toPix);
  DAffine inv = toPix.inverse();

  // Only the part of a quad that can show its texture's non-clear texels is visited. A stencil
  // drawn at threshold 1 counts every pixel its quads cover, clear ones too, so it keeps them all.
  const int stencilLimit = threshold_ < 1 ? toIntWithin(std::floor(threshold_ * 255.0f), -1, 255) : -1;
  ShownPart shown;
  if (!isFill && (!writing_ || stencilLimit >= 0)) {
    shown = shownPart(c);
    if (shown.nothing) return;
  }
  // The pixel box of the local rectangle, or of its part that can show, inside the frame's box.
  const int bx0 = boxed_ ? boxX0_ : 0, bx1 = boxed_ ? boxX1_ : W, by0 = boxed_ ? boxY0_ : 0, by1 = boxed_ ? boxY1_ : H;
  auto pixelBox = [&](double x0, double y0, double x1, double y1, int box[4]) {
    double minx = 1e300, maxx = -1e300, miny = 1e300, maxy = -1e300;
    for (int k = 0; k < 4; ++k) {
      double lx = (k & 1) ? x1 : x0, ly = (k & 2) ? y1 : y0;
      double px = toPix.a * lx + toPix.c * ly + toPix.tx, py = toPix.b * lx + toPix.d * ly + toPix.ty;
      minx = std::min(minx, px); maxx = std::max(maxx, px);
      miny = std::min(miny, py); maxy = std::max(maxy, py);
    }
    if (!std::isfinite(minx) || !std::isfinite(maxx) || !std::isfinite(miny) || !std::isfinite(maxy)) return false;
    box[0] = toIntWithin(std::floor(minx), bx0, bx1), box[2] = toIntWithin(std::ceil(maxx), bx0, bx1);
    box[1] = toIntWithin(std::floor(miny), by0, by1), box[3] = toIntWithin(std::ceil(maxy), by0, by1);
    return box[0] < box[2] && box[1] < box[3];
  };
  // Rows are visited over the part that shows; each row's run of pixels is first found over the
  // whole quad, as the sampler starts there.
  int whole[4], part[4];
  if (!pixelBox(L.getMinX(), L.getMinY(), L.getMaxX(), L.getMaxY(), whole)) return;
  if (shown.trimmed && !pixelBox(shown.x0, shown.y0, shown.x1, shown.y1, part)) return;
  if (!shown.trimmed) std::copy(whole, whole + 4, part);
  const int px0 = whole[0], px1 = whole[2];
  int py0 = std::max(whole[1], part[1]), py1 = std::min(whole[3], part[3]);
  const bool boxed = !writing_ && contentBoxed_;
  if (boxed) py0 = std::max(py0, contentBox_.y0), py1 = std::min(py1, contentBox_.y1);
  if (py0 >= py1) return;
  if (!writing_) {
    if (drawnTop_ >= drawnBottom_) drawnTop_ = py0, drawnBottom_ = py1;
    else drawnTop_ = std::min(drawnTop_, py0), drawnBottom_ = std::max(drawnBottom_, py1);
  }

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
    const LocalTexels lt = localTexels(c);
    const double ku = lt.ku, ku0 = lt.ku0, kv = lt.kv, kv0 = lt.kv0;
    ua = ku * inv.a; uc = ku * inv.c; ut = ku * inv.tx + ku0;
    va = kv * inv.b; vc = kv * inv.d; vt = kv * inv.ty + kv0;
    bd = sourceBounds(c);
    constexpr double eps = 1e-4;
    if (std::fabs(uc) < eps && std::fabs(va) < eps && std::fabs(std::fabs(ua) - 1) < eps &&
        std::fabs(std::fabs(vc) - 1) < eps) {
      double ox = ua * 0.5 + ut - 0.5, oy = vc * 0.5 + vt - 0.5;
      if (std::fabs(ox - std::round(ox)) < 1e-3 && std::fabs(oy - std::round(oy)) < 1e-3) {
        exact = true;
        exA = ua > 0 ? 1 : -1;
        exC = vc > 0 ? 1 : -1;
        exOx = toIntWithin(std::round(ox), INT_MIN / 2, INT_MAX / 2);
        exOy = toIntWithin(std::round(oy), INT_MIN / 2, INT_MAX / 2);
      }
    }
    // The bilinear sampler steps in 16.16 fixed point, so texture coordinates must stay well
    // inside +-32768 over the pixels drawn. They do for any source rectangle inside its texture;
    // a quad whose coordinates run beyond that (an absurd source rectangle) draws nothing.
    if (!exact) {
      constexpr double kMaxTexel = 30000;
      for (int k = 0; k < 4; ++k) {
        double x = (k & 1) ? part[2] : part[0], y = (k & 2) ? py1 : py0;
        double u = ua * x + uc * y + ut, v = va * x + vc * y + vt;
        if (!(std::fabs(u) < kMaxTexel && std::fabs(v) < kMaxTexel)) return;
      }
    }
  }

  if (scratch_.size() < static_cast<std::size_t>(W)) scratch_.resize(W);
  u32a* scratch = reinterpret_cast<u32a*>(scratch_.data());
  const u32a* texels = tex ? reinterpret_cast<const u32a*>(tex->rgba.data()) : nullptr;
  const auto blend = c.blend == BlendMode::additive ? spans::blendAdd : spans::blendOver;
  // A plain 1:1 copy goes by the texture's clear and opaque stretches.
  const TextureRuns* runs =
      exact && exA > 0 && !colored && c.blend == BlendMode::normal ? runsOf(c.texture) : nullptr;


  const SpanClip clipX(inv.a, L.getMinX(), L.getMaxX()), clipY(inv.b, L.getMinY(), L.getMaxY());
  const SpanClip shownU(ua, shown.u0, shown.u1), shownV(va, shown.v0, shown.v1);
  const int32_t dfx = static_cast<int32_t>(std::llround(ua * 65536.0)), dfy = static_cast<int32_t>(std::llround(va * 65536.0));
  for (int j = py0; j < py1; ++j) {
    const double pyc = j + 0.5;
    int i0 = px0, i1 = px1;
    clipX.apply(inv.a * 0.5 + inv.c * pyc + inv.tx, i0, i1);
    clipY.apply(inv.b * 0.5 + inv.d * pyc + inv.ty, i0, i1);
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
    // [s0, s1): the pixels of [i0, i1) whose samples can be other than clear, and that the clip
    // levels can let through.
    int s0 = i0, s1 = i1;
    if (shown.trimmed) {
      shownU.apply(ua * 0.5 + uc * pyc + ut, s0, s1);
      shownV.apply(va * 0.5 + vc * pyc + vt, s0, s1);
    }
    if (boxed) s0 = std::max(s0, contentBox_.x0), s1 = std::min(s1, contentBox_.x1);
    if (s0 >= s1) continue;
    if (!(writing_ && pendingRect_)) fragments_ += static_cast<std::uint64_t>(s1 - s0);

    // Produces the drawn (coloured) pixels of [a, b) of this row; returns where they are. The
    // sampler steps from `from`, where a run of pixels begins before any are left out as clear,
    // so a trimmed run samples exactly as the whole one would.
    auto produce = [&](int from, int a, int b) -> const u32a* {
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
          spans::applyColor(scratch, row + ex, n, m);
          return scratch;
        }
        for (int k = 0; k < n; ++k) scratch[k] = row[ex - k];
      } else {
        double u = ua * (from + 0.5) + uc * pyc + ut - 0.5, v = va * (from + 0.5) + vc * pyc + vt - 0.5;
        const auto fx = static_cast<int32_t>(std::llround(u * 65536.0) + static_cast<int64_t>(a - from) * dfx);
        const auto fy = static_cast<int32_t>(std::llround(v * 65536.0) + static_cast<int64_t>(a - from) * dfy);
        spans::sampleBilinear(scratch, n, texels, tex->width, bd, fx, fy, dfx, dfy);
      }
      if (colored) spans::applyColor(scratch, scratch, n, m);
      return scratch;
    };

    // Draws the run [from, b) of row j, but for its pixels outside [s0, s1).
    auto draw = [&](u32a* drow, int from, int b) {
      const int a = std::max(from, s0);
      b = std::min(b, s1);
      if (a >= b) return;
      if (runs) {
        int ex = exA * a + exOx;
        overWithRuns(drow + a, texels + static_cast<std::ptrdiff_t>(ey) * tex->width, ex, b - a, *runs, ey);
        return;
      }
      blend(drow + a, produce(from, a, b), b - a);
    };
    if (writing_) {
      uint8_t* srow = stencilRow(j);
      if (pendingRect_) {
        // The same run a row below the last one: still one rectangle, and no bits yet.
        Box& r = rect_[std::countr_zero(writeBit_)];
        if (r.x0 >= r.x1) {
          r = {s0, j, s1, j + 1};
          continue;
        }
        if (s0 == r.x0 && s1 == r.x1 && j == r.y1) {
          ++r.y1;
          continue;
        }
        writeRect();
        fragments_ += static_cast<std::uint64_t>(s1 - s0);
      }
      dirty_[std::countr_zero(writeBit_)].add(s0, j, s1, j + 1);
      if (!(threshold_ < 1)) {  // 1, or not a number: no alpha test (and nothing left out)
        spans::orBytes(srow + s0, s1 - s0, writeBit_);
      } else {
        // alpha strictly above the threshold counts: a > t * 255 for a whole a
        spans::markAlphaAbove(srow + s0, produce(i0, s0, s1), s1 - s0, stencilLimit, writeBit_);
      }
      continue;
    }

    u32a* drow = reinterpret_cast<u32a*>(t.row(j));
    if (testMask_ == 0) {
      draw(drow, i0, i1);
      continue;
    }
    const uint8_t* srow = stencilRow(j);
    int i = i0;
    while (i < s1) {
      int a = spans::findStencil(srow, i, i1, testMask_, testExpect_, true);
      if (a >= s1) break;
      i = spans::findStencil(srow, a, i1, testMask_, testExpect_, false);
      draw(drow, a, i);
    }
  }
}

}  // namespace eng
