#pragma once
// Where an off-screen canvas keeps its pixels when a GPU draws: a surface the device makes for
// the canvas's texture. Without a device (the headless runner, the software window) a canvas is
// drawn by the software rasterizer into the texture's own pixels.
//
// A surface can be left by its device (the window fell back to software drawing): the device
// first reads its pixels back into the texture, and from then on attached() is false and the
// canvas draws in software again, picture intact.

#include <memory>

#include "engine/render/draw_list.h"

namespace eng {

class CanvasSurface {
 public:
  virtual ~CanvasSurface() = default;
  virtual bool attached() const = 0;
  // Every pixel becomes `stored` (not premultiplied by the surface: stored as given).
  virtual void clear(Color4B stored) = 0;
  // Draws a list (one pixel per design unit, origin at the canvas's bottom-left). False when the
  // device could not draw all of it (it says why in its own message).
  virtual bool draw(const DrawList& list) = 0;
  // The canvas's pixels, row 0 at the top, into its texture's picture.
  virtual void readBack() = 0;
};

class CanvasDevice {
 public:
  virtual ~CanvasDevice() = default;
  // A surface for a canvas's texture; nullptr when the device cannot hold it (too large).
  virtual std::shared_ptr<CanvasSurface> makeSurface(const std::shared_ptr<Texture>& texture) = 0;
};

}  // namespace eng
