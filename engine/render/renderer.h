#pragma once
// The Renderer is what nodes draw through: Node::visit / Node::draw record commands into a draw
// list, in visit order. Nothing is drawn until an executor runs the list (see Rasterizer,
// renderScene and RenderTexture, which do so at once).
//
// This is where commands enter the list, and where geometry no executor can draw is refused: a
// quad or fill with a non-finite or absurd transform, rectangle or source (hasSaneGeometry in
// draw_list.h) is left out and counted; a clip threshold that is not a number counts as 1.

#include <memory>

#include "engine/render/draw_list.h"

namespace eng {

class Renderer {
 public:
  explicit Renderer(DrawList& list) : list_(list) {}

  // A texture's source texels (x, y from its top-left corner) shown on the rectangle `local`
  // (in the node's space, y up) under toWorld. The tint multiplies the colour, the opacity
  // everything; flips mirror the picture inside the rectangle.
  void drawTexture(std::shared_ptr<const Texture> texture, const Rect& source, const Rect& local,
                   const Affine& toWorld, Color3B tint = Color3B::white(), uint8_t opacity = 255,
                   BlendMode blend = BlendMode::normal, bool flipX = false, bool flipY = false);
  // A rectangle of one premultiplied colour.
  void fillRect(const Rect& local, const Affine& toWorld, Color4B premultiplied,
                BlendMode blend = BlendMode::normal);

  // Clipping: beginClip, then the stencil's drawing, then beginClipContent, then the clipped
  // drawing, then endClip. Levels nest (up to 8: one stencil bit each).
  void beginClip(float alphaThreshold, bool inverted);
  void beginClipContent();
  void endClip();
  // True between beginClip and beginClipContent: draws shape the stencil instead of the picture.
  bool isDrawingStencil() const { return drawingStencil_; }

  DrawList& list() { return list_; }
  // Commands left out for their geometry since this renderer was made.
  int refused() const { return refused_; }

 private:
  DrawList& list_;
  int refused_ = 0;
  int depth_ = 0;
  bool drawingStencil_ = false;
};

// After a drawing: one message, the first time `reported` sees refused commands, naming why.
void reportRefusedGeometry(const Renderer& renderer, bool& reported);

}  // namespace eng
