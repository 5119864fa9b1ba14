#pragma once
// What turns a draw list into pixels: the software rasterizer (rasterizer.h) and the GL ES 2
// executor (gl_executor.h) stand behind this one interface, so a host draws its frames through
// whichever it has and turns from one to the other in one place (engine/hosts/presenter.h).
//
//   Executor& drawer = ...;                         // the host's current executor
//   if (!drawer.drawFrame(list, FrameTarget::letterboxed(outW, outH, unitsW, unitsH)))
//     ... drawer.failure() says why: the host turns to software
//
// Per-texture state: an executor keeps what it needs of a texture beside it (the rasterizer its
// summary of clear and opaque stretches, the GL executor the GPU's copy), found by the texture and
// let go once the texture is gone. A Texture holds its picture and nothing of any executor.

#include <string>

#include "engine/render/draw_list.h"

namespace eng {

// Where a frame goes: an output of width x height pixels (a window's drawable, a canvas, a
// picture in memory) and the box inside it that shows the draw list, `scale` pixels a design unit,
// the list's origin at the box's bottom-left. Outside the box the output is black.
struct FrameTarget {
  int width = 0, height = 0;       // the output
  int x = 0, y = 0, w = 0, h = 0;  // the box, in pixels from the output's top-left corner
  double scale = 1;                // pixels per design unit

  // The whole output is the box.
  static FrameTarget whole(int width, int height, double scale = 1) {
    return {width, height, 0, 0, width, height, scale};
  }
  // The picture of unitsW x unitsH design units as large as it fits in the output, its aspect
  // kept, centred (black bands on two sides when the shapes differ). Its size is rounded to whole
  // pixels; `scale` is the box's height over unitsH. An output or picture with no area gives the
  // whole output at one pixel a unit.
  static FrameTarget letterboxed(int width, int height, double unitsW, double unitsH);

  bool operator==(const FrameTarget&) const = default;
};

class Executor {
 public:
  virtual ~Executor() = default;

  // Clears the whole output to opaque black and draws the list into the box. False when the
  // frame could not be drawn whole; failure() then says why.
  virtual bool drawFrame(const DrawList& list, const FrameTarget& target) = 0;
  // Why the executor cannot do its work; empty while all is well. Once set it stays.
  virtual const std::string& failure() const = 0;
  // What draws, for the one line a host logs at start ("software", "Mesa Intel(R) ..., OpenGL ES 3.2").
  virtual std::string description() const = 0;
};

}  // namespace eng
