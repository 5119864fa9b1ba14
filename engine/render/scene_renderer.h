#pragma once
// Renders what the director shows into a picture of the visible area, one pixel per design unit
// (View::pixelWidth() x pixelHeight()), row 0 at the top. The picture starts black; the running
// scene is drawn into it. During a fade through black the outgoing scene shows for the first half
// and the incoming one for the second (Director::fadeProgress()), under the black cover of
// Director::fadeCover(). A scene is laid out for the visible area of its time (its content
// size); one shown after the frame size has changed (the outgoing screen of the first fade after
// a resize) is drawn whole, scaled to fit and centred in today's visible area.
//
//   SceneRenderer renderer;                 // keep one: it reuses its buffers
//   renderer.render(core().director(), frame);

#include "engine/core/director.h"
#include "engine/render/draw_list.h"
#include "engine/render/rasterizer.h"

namespace eng {

class SceneRenderer {
 public:
  // Resizes `out` to the visible area and draws the current frame into it.
  void render(Director& director, Image& out);
  // The current frame as a draw list over a black picture of frameWidth x frameHeight units
  // (what render() rasterizes; a GPU executor draws the same list).
  void buildFrame(Director& director, DrawList& out);
  // Draws such a list into `out`, sized to the frame and cleared to black first.
  void rasterize(const Director& director, const DrawList& list, Image& out);
  // The rasterizer render() uses (benchmarks switch its whole-pixel placement).
  Rasterizer& rasterizer() { return raster_; }
  // Draws any node tree (with its own transform) into a picture of the given size.
  void renderNode(Node& node, Image& out);

  // The picture's size for the director's view (the host frame when there is no view yet).
  static int frameWidth(const Director& director);
  static int frameHeight(const Director& director);

 private:
  DrawList list_;
  Rasterizer raster_;
  bool reportedRefusal_ = false;  // refused geometry is reported once
};

// One frame into `out` (a convenience that keeps no buffers between calls).
void renderScene(Director& director, Image& out);

}  // namespace eng
