#pragma once
// An off-screen canvas: a picture of w x h pixels (one per design unit) that nodes are drawn into,
// that can be saved as a PNG file, and that is itself a node showing its current picture.
//
//   auto canvas = RenderTexture::create(w, h);
//   canvas->begin();                 // or beginWithClear(0, 0, 0, 0)
//   canvas->drawNode(dab.get());     // the node's own transform from the canvas's bottom-left
//   canvas->end();
//   canvas->saveToFile("Photo_Car.png");   // a bare name goes to the writable directory
//
// Drawing is immediate: when drawNode returns the pixels are in the canvas, so a canvas shown on
// screen shows them in the next frame and a saved file holds them.
//
// Clipping nodes drawn into a canvas always clip (every canvas can hold a stencil); the flag of
// create() is accepted for callers that state it.
//
// Unlike the screen, a canvas places translated nodes at their exact fractional place (resampled),
// so strokes of dabs stay smooth.
//
// Where a GPU draws (the engine has a canvas device), the canvas is the GPU's framebuffer: its
// picture stays there, and image() and saveToFile() read it back when it changed.

#include <memory>
#include <string>

#include "engine/media/picture_saves.h"
#include "engine/render/canvas_device.h"
#include "engine/render/draw_list.h"
#include "engine/render/rasterizer.h"
#include "engine/render/sprite.h"

namespace eng {

class RenderTexture : public Sprite {
 public:
  // A canvas of w x h pixels, transparent. w or h of 0 or less is refused with a message: nullptr.
  static std::shared_ptr<RenderTexture> create(int w, int h, bool withStencil = false);
  RenderTexture(int w, int h, bool withStencil);
  const char* className() const override { return "Canvas"; }

  // Starts drawing, keeping what is in the canvas.
  void begin();
  // Starts drawing on a cleared canvas; the colour components are 0-1, stored as given.
  void beginWithClear(float r, float g, float b, float a);
  // Draws a node (and its subtree) with its own transform from the canvas's origin at its
  // bottom-left; its parent's transform is not applied.
  void drawNode(Node* node);
  void end();
  // Fills the canvas with a colour (0-1 components), outside begin/end too.
  void clear(float r, float g, float b, float a);

  // Saves the picture as PNG. A bare file name goes to the engine's writable directory; a path
  // with a '/' is used as it is. Without alpha every pixel is written opaque. Logs and returns
  // false on failure; an old file of that name then stays whole. PictureSaves::onSaved hears of
  // every save, failed ones too.
  bool saveToFile(const std::string& name, bool withAlpha = true);
  // The same save through the engine's PictureSaves: where the host lets saves run ahead, the
  // encoding and writing leave the frame, and the ticket is finished (and onSaved told) in a
  // later frame or at PictureSaves::finish(), which whoever reads the file calls first; done (may
  // be empty) then hears whether it worked.
  std::shared_ptr<const PictureSaves::Ticket> saveToFileAhead(const std::string& name, bool withAlpha = true,
                                                              PictureSaves::Done done = {});
  // Where saveToFile(name) writes.
  static std::string savePathFor(const std::string& name);

  const Image& image() const;
  int pixelWidth() const { return texture_->width; }
  int pixelHeight() const { return texture_->height; }

 private:
  bool onGpu() const { return surface_ && surface_->attached(); }
  void changed();
  static Image opaqueCopy(const Image& picture);
  static void tellSaved(const std::string& name, int w, int h, bool ok);

  DrawList list_;
  Rasterizer raster_;
  std::shared_ptr<CanvasSurface> surface_;
  mutable bool stale_ = false;  // the texture's pixels lag behind the GPU's
  bool reportedRefusal_ = false;  // refused geometry is reported once per canvas
};

}  // namespace eng
