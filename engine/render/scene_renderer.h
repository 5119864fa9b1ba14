#pragma once
// Renders what the director shows into a picture of the visible area, one pixel per design unit
// (View::pixelWidth() x pixelHeight()), row 0 at the top. The picture starts black; the running
// scene is drawn into it. During a fade through black the outgoing scene shows for the first half
// and the incoming one for the second, under the black cover of Director::fadeCover().
//
// The director tells only how black the cover is, not which half of the fade it is in; a kept
// SceneRenderer tells the halves apart by watching the cover rise and fall between frames, so a
// renderer that sees the fade first in its second half (a single screenshot then) shows the old
// scene. Should the director offer fadeProgress() (0 to 1 over the fade), it is used instead.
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
  // Draws any node tree (with its own transform) into a picture of the given size.
  void renderNode(Node& node, Image& out);

  // The picture's size for the director's view (the host frame when there is no view yet).
  static int frameWidth(const Director& director);
  static int frameHeight(const Director& director);

 private:
  DrawList list_;
  Rasterizer raster_;
  // Which half of a fade we are in: the cover rises while the old scene shows.
  const Scene* fadeFrom_ = nullptr;
  float lastCover_ = 0;
  bool secondHalf_ = false;
};

// One frame into `out` (a convenience that keeps no buffers between calls).
void renderScene(Director& director, Image& out);

}  // namespace eng
