#pragma once
// The software rasterizer: executes a draw list into a premultiplied RGBA8 picture.
//
//   Rasterizer raster;                                  // keep one: it keeps what it learnt of textures
//   raster.drawFrame(list, FrameTarget::whole(w, h));   // a frame into raster.picture()
//   raster.execute(list, canvasPicture);                // or over a picture of one's own
//
// Geometry: world coordinates are design units with the origin at the picture's bottom-left and y
// up; one pixel per unit (a frame: the target's scale, from its box's bottom-left); row 0 of the
// picture is its top. A pixel is drawn when its centre lies inside the quad (left and bottom edges
// in, right and top edges out, so quads that share an edge never both draw a pixel).
//
// Sampling: a quad that is neither scaled nor rotated is placed on whole pixels (moved by less than
// half a pixel, see placeOnWholePixels) and copied texel for texel (exact, so tests can compare
// pixels); any other quad is sampled bilinearly, clamped to its source rectangle.
//
// Blending: premultiplied source-over or additive. The tint multiplies r, g, b; the opacity all
// four channels.
//
// Clipping: an 8-bit stencil, one bit per nesting level. A level's bit is set inside its
// stencil's quads; its content shows where the bit is set (or, inverted, clear). With threshold 1 every pixel a
// stencil quad covers counts, transparent ones too; below 1 only those whose drawn alpha is above
// the threshold. Content draws where the bits of its level and of every enclosing level are set.
//
// Less drawn, same pixels: a quad is visited only where it can show its texture's non-clear
// texels (Texture::content, quad_geometry.h's shownPart), and clipped content only inside the box
// of each enclosing stencil that is not inverted; a texture that holds nothing is not drawn; a
// level whose stencil is one upright quad at threshold 1 is that rectangle of pixels, and writes
// no stencil at all.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/executor.h"

namespace eng {

struct TextureRuns;

class Rasterizer : public Executor {
 public:
  static constexpr int kMaxClipLevels = 8;

  Rasterizer();
  ~Rasterizer() override;
  Rasterizer(Rasterizer&&) noexcept;
  Rasterizer& operator=(Rasterizer&&) noexcept;

  // A frame into picture(), sized to the target: black, and the list drawn into the box.
  bool drawFrame(const DrawList& list, const FrameTarget& target) override;
  // The same into a picture of the caller's.
  void drawFrame(const DrawList& list, const FrameTarget& target, Image& out);
  // Rows [rowBegin, rowEnd) of that frame, into `out` already of the target's size: bands drawn
  // so, by as many rasterizers at once as there are bands, make the same bytes as drawFrame.
  void drawFrameRows(const DrawList& list, const FrameTarget& target, Image& out, int rowBegin, int rowEnd);
  // From now on what this rasterizer learns of textures is what `other` learns, and the other
  // way round (the rasterizers of one frame's bands; safe from their threads).
  void shareTexturesWith(const Rasterizer& other);
  const Image& picture() const { return picture_; }
  const std::string& failure() const override;  // the rasterizer always draws: empty
  std::string description() const override { return "software"; }

  // Runs every command of the list into target, one pixel a unit from its bottom-left.
  void execute(const DrawList& list, Image& target);
  // One command (the clip state carries over between calls on the same target).
  void execute(const DrawCommand& command, Image& target);
  // Forgets any clip levels left open (a new frame).
  void reset() {
    depth_ = 0;
    writing_ = pendingRect_ = contentBoxed_ = false;
    testMask_ = testExpect_ = invertedBits_ = rectBits_ = 0;
  }

  // Fills the picture with one premultiplied colour.
  static void clear(Image& target, Color4B premultiplied);

  // The rows drawn into (not the stencil's) since the last call, [top, bottom); empty: top >= bottom.
  void takeDrawnRows(int& top, int& bottom) {
    top = drawnTop_;
    bottom = drawnBottom_;
    drawnTop_ = drawnBottom_ = 0;
  }

  // Textures it keeps a summary of (those gone are swept out as the table grows).
  std::size_t texturesKnown() const;

  // The pixels quads have been drawn over (the stencil's too) since the last call: what an
  // executor pays for, as screens of fragments when divided by the picture's pixels.
  std::uint64_t takeFragments() { return std::exchange(fragments_, 0); }

  // Whether translated quads are moved onto whole pixels (on by default; benchmarks compare).
  void setWholePixelPlacement(bool on) { wholePixels_ = on; }

 private:
  void drawQuad(const DrawCommand& c, Image& target);
  void ensureStencil(const Image& target);
  void beginClip(const DrawCommand& c, Image& target);

  void updateTest();
  // The level being written stops being one rectangle: its rectangle goes into the stencil.
  void writeRect();
  // The summary of a texture's clear and opaque stretches, made on first use (none for a
  // texture that changes).
  const TextureRuns* runsOf(const std::shared_ptr<const Texture>& texture);

  // Where each bit may be set (pixels), so starting a level clears only that.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(int ax0, int ay0, int ax1, int ay1);
  };
  std::vector<uint8_t> stencil_;  // rows [stencilTop_, stencilTop_ + stencilH_) of the target
  int stencilW_ = 0, stencilH_ = 0, stencilTop_ = 0;
  uint8_t* stencilRow(int y) { return stencil_.data() + static_cast<std::size_t>(y - stencilTop_) * stencilW_; }
  Box dirty_[kMaxClipLevels];
  int depth_ = 0;              // open clip levels
  bool writing_ = false;       // drawing a stencil
  float threshold_ = 1;        // of the level being written
  uint8_t writeBit_ = 0;       // the bit being written (0 when past kMaxClipLevels)
  uint8_t invertedBits_ = 0;   // open levels that show outside their stencil
  uint8_t testMask_ = 0;       // the bits content is tested against
  uint8_t testExpect_ = 0;     // their values where content shows
  // Levels whose stencil is one rectangle of pixels (one quad, neither turned nor alpha-tested,
  // not inverted) write no bits: their content is only kept inside the rectangle. The level
  // being written is one until a second quad, or a row that does not continue the rectangle.
  uint8_t rectBits_ = 0;
  Box rect_[kMaxClipLevels];
  bool pendingRect_ = false;
  int rectQuads_ = 0;
  Box contentBox_;             // where content can show, when
  bool contentBoxed_ = false;  // a level that is not inverted is open
  std::vector<uint32_t> scratch_;
  bool wholePixels_ = true;
  int drawnTop_ = 0, drawnBottom_ = 0;
  // Where world coordinates land: the frame's scale and its box's bottom-left (pixels from the
  // picture's bottom-left), and the box drawing stays in; the whole picture outside drawFrame.
  double scale_ = 1, originX_ = 0, originY_ = 0;
  bool boxed_ = false;
  int boxX0_ = 0, boxY0_ = 0, boxX1_ = 0, boxY1_ = 0;
  Image picture_;

  struct RunsCache;
  std::shared_ptr<RunsCache> runs_;
  std::uint64_t fragments_ = 0;
};

}  // namespace eng
