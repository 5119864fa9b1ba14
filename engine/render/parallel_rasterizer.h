#pragma once
// The software rasterizer on a few threads, for frames at a window's own pixel size: the frame's
// rows are cut into bands and each band is drawn by one thread with the whole draw list (a
// rasterizer of its own: its own stencil and clip state). Bands share no pixel, and a band holds
// exactly the pixels one rasterizer would draw there, so the frame is the same, byte for byte,
// whatever the number of threads.
//
//   ParallelRasterizer raster;                  // defaultThreads(), the calling thread among them
//   raster.drawFrame(list, FrameTarget::letterboxed(w, h, unitsW, unitsH));
//   show(raster.picture());
//   raster.forEachBand(h, [&](int top, int bottom) { ... rows [top, bottom) ... });  // other row work
//
// Threads: the calling thread draws bands too; the others wait between frames and end with the
// rasterizer. A thread that cannot be started is named in one message, and the frames are drawn
// by the threads there are (the calling thread alone at worst). Every thread reads the list's
// textures at once, so none may change during a frame: canvases are drawn between frames, on the
// main thread, as the game does. What the rasterizers learn of textures (their clear and opaque
// stretches) is learnt once for all of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/rasterizer.h"

namespace eng {

class ParallelRasterizer : public Executor {
 public:
  // Threads to draw with, the calling one included (0: defaultThreads()).
  explicit ParallelRasterizer(int threads = 0);
  ~ParallelRasterizer() override;
  ParallelRasterizer(const ParallelRasterizer&) = delete;
  ParallelRasterizer& operator=(const ParallelRasterizer&) = delete;

  // Four, or as many as the machine has processors when that is fewer.
  static int defaultThreads();
  int threads() const;

  // A frame into picture(), sized to the target: black, and the list drawn into the box.
  bool drawFrame(const DrawList& list, const FrameTarget& target) override;
  // The same into a picture of the caller's.
  void drawFrame(const DrawList& list, const FrameTarget& target, Image& out);
  const Image& picture() const { return picture_; }
  const std::string& failure() const override;  // it always draws: empty
  std::string description() const override;

  // Runs work(top, bottom) for bands of rows [0, rows) on the threads, and returns when all are
  // done (what a host does to every row of a frame: convert it for the screen).
  void forEachBand(int rows, const std::function<void(int top, int bottom)>& work);

  // The pixels quads were drawn over since the last call, on every thread (Rasterizer's).
  std::uint64_t takeFragments();

 private:
  struct Pool;
  // Bands of `rows` rows for `threads` threads: enough that a busy band does not hold the others up.
  int bandsFor(int rows) const;

  std::vector<Rasterizer> rasters_;  // one per thread, the calling thread's first
  std::unique_ptr<Pool> pool_;
  Image picture_;
};

}  // namespace eng
