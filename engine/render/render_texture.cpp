/*
 * Records a node tree as a draw list and runs it at once into a texture that the canvas, itself a
 * sprite, then shows. The list goes to the GPU surface while one is attached, otherwise to the
 * software rasterizer, which writes the texture's own pixels. Drawing and clearing both update the
 * texture's content box and end in changed(), which marks the pixels in memory stale when the GPU
 * holds newer ones. Saving reads through image(), which fetches those first.
 */
#include "engine/render/render_texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/render/quad_geometry.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {
// Clamping comes before the cast, so 1.2 gives 255 instead of wrapping round.
uint8_t unitToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

std::shared_ptr<RenderTexture> RenderTexture::create(int w, int h, bool withStencil) {
  if (w <= 0 || h <= 0) {
    log::error("canvas of " + std::to_string(w) + " x " + std::to_string(h) + " pixels refused: both sides must be at least 1");
    return nullptr;
  }
  if (w > kMaxImageSide || h > kMaxImageSide) {
    log::error("canvas of " + std::to_string(w) + " x " + std::to_string(h) + " pixels refused: at most " +
               std::to_string(kMaxImageSide) + " a side");
    return nullptr;
  }
  return std::make_shared<RenderTexture>(w, h, withStencil);
}

RenderTexture::RenderTexture(int w, int h, bool) {
  auto tex = std::make_shared<Texture>(Image(w, h), "");
  // Keeps the rasterizer from holding a summary of clear and opaque stretches that the next
  // drawing would make wrong.
  tex->changing = true;
  setTexture(tex);
  // What is drawn into a canvas keeps its exact place (the brush's dabs move by quarter pixels).
  raster_.setWholePixelPlacement(false);
  if (CoreContext::exists())
    if (CanvasDevice* device = core().find<CanvasDevice>()) {
      surface_ = device->makeSurface(tex);
      // Drawn in software beside the GPU, it needs the pictures' own pixels.
      if (!surface_) core().service<TextureCache>().keepPixels();
    }
}

void RenderTexture::changed() {
  ++texture_->version;
  if (onGpu()) stale_ = true;
}

const Image& RenderTexture::image() const {
  // Reads back only after a change, so repeated calls between drawings cost no further transfer.
  if (stale_ && onGpu()) surface_->readBack();
  stale_ = false;
  return *texture_;
}

void RenderTexture::begin() {
  raster_.reset();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
  begin();
  clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
  // The components count as already premultiplied: half-transparent white is 0.5 in all four,
  // stored as 128 each.
  const Color4B c{unitToByte(r), unitToByte(g), unitToByte(b), unitToByte(a)};
  // Cleared to nothing, the canvas shows nothing (and is not drawn) until something is drawn in.
  texture_->content = c == Color4B{0, 0, 0, 0} ? TexelBox{} : texture_->whole();
  if (onGpu()) {
    surface_->clear(c);
  } else {
    Rasterizer::clear(*texture_, c);
    texture_->markRowsChanged(0, texture_->height);
  }
  changed();
}

void RenderTexture::drawNode(Node* node) {
  // Drawn into itself, the canvas would be read while it is written.
  if (!node || node == this) return;
  list_.clear();
  Renderer renderer(list_);
  node->visit(renderer, Affine::identity());
  reportRefusedGeometry(renderer, reportedRefusal_);
  // Quads are visited only inside their texture's content box, so without this the new pixels
  // could be left out when the canvas is shown.
  texture_->content.add(drawnBox(list_, texture_->width, texture_->height));
  if (onGpu()) {
    surface_->draw(list_);
  } else {
    if (stale_) image();  // the GPU left: its picture came home
    raster_.execute(list_, *texture_);
    int top = 0, bottom = 0;
    // Taking the rows also resets them, so the next drawing reports only its own.
    raster_.takeDrawnRows(top, bottom);
    texture_->markRowsChanged(top, bottom);
  }
  list_.clear();  // let go of the textures
  changed();
}

// Nothing is left to flush: each drawNode has already run its list.
void RenderTexture::end() {}

std::string RenderTexture::savePathFor(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  // The name is appended as it is, so the writable path must end in its separator.
  return core().service<Paths>().writablePath() + name;
}

bool RenderTexture::saveToFile(const std::string& name, bool withAlpha) {
  if (name.empty()) {
    log::error("canvas not saved: no file name given");
    return false;
  }
  std::string path = savePathFor(name);
  bool ok;
  const Image& picture = image();
  if (withAlpha) {
    ok = savePng(picture, path);
  } else {
    ok = savePng(opaqueCopy(picture), path);
  }
  tellSaved(name, texture_->width, texture_->height, ok);
  return ok;
}

std::shared_ptr<const PictureSaves::Ticket> RenderTexture::saveToFileAhead(const std::string& name, bool withAlpha,
                                                                           PictureSaves::Done done) {
  PictureSaves* saves = CoreContext::exists() ? core().find<PictureSaves>() : nullptr;
  // Without a PictureSaves the save happens here, and done is called before the finished ticket is
  // returned.
  if (name.empty() || !saves) {
    bool ok = saveToFile(name, withAlpha);
    if (done) done(ok);
    return std::make_shared<const PictureSaves::Ticket>(PictureSaves::Ticket{true, ok});
  }
  // The pixels are copied now, so later drawing into the canvas does not reach the file.
  Image picture = withAlpha ? Image(image()) : opaqueCopy(image());
  // The callback holds the name and size by value and not the canvas, which may be gone by the
  // time it runs.
  return saves->save(std::move(picture), savePathFor(name),
                     [name, w = texture_->width, h = texture_->height, done = std::move(done)](bool ok) {
                       tellSaved(name, w, h, ok);
                       if (done) done(ok);
                     });
}

Image RenderTexture::opaqueCopy(const Image& picture) {
  Image opaque = picture;
  // Colours stay premultiplied, so the result looks as if laid over black: 128, 0, 0, 128 becomes
  // 128, 0, 0, 255.
  for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
  return opaque;
}

void RenderTexture::tellSaved(const std::string& name, int w, int h, bool ok) {
  // Whoever watches the engine's saves (the headless runner's event log) hears of it.
  if (CoreContext::exists())
    if (PictureSaves* saves = core().find<PictureSaves>()) saves->tellSaved(name, w, h, ok);
}

}  // namespace eng
