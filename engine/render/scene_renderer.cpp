#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace eng {

namespace {

// Rounded up as the view rounds its visible area (a thousandth of a unit is float noise).
int roundUp(float v) { return std::max(1, static_cast<int>(std::ceil(v - 0.001f))); }

// A scene laid out for another visible area, scaled to fit the one there is now and centred.
Affine fitted(const Scene& scene, Size visible) {
  Size laid = scene.layoutSize();
  if (!(laid.width > 0 && laid.height > 0) || !(visible.width > 0 && visible.height > 0)) return Affine::identity();
  if (std::fabs(laid.width - visible.width) < 0.01f && std::fabs(laid.height - visible.height) < 0.01f)
    return Affine::identity();
  float k = std::min(visible.width / laid.width, visible.height / laid.height);
  return {k, 0, 0, k, (visible.width - laid.width * k) / 2, (visible.height - laid.height * k) / 2};
}
}  // namespace

int SceneRenderer::frameWidth(const Director& director) {
  View* v = director.getOpenGLView();
  if (v && v->hasDesignResolution()) return std::max(1, v->pixelWidth());
  return roundUp(director.getVisibleSize().width);
}

int SceneRenderer::frameHeight(const Director& director) {
  View* v = director.getOpenGLView();
  if (v && v->hasDesignResolution()) return std::max(1, v->pixelHeight());
  return roundUp(director.getVisibleSize().height);
}

void SceneRenderer::renderNode(Node& node, Image& out) {
  list_.clear();
  Renderer renderer(list_);
  node.visit(renderer, Affine::identity());
  reportRefusedGeometry(renderer, reportedRefusal_);
  raster_.reset();
  raster_.execute(list_, out);
  list_.clear();
}

void SceneRenderer::buildFrame(Director& director, DrawList& out) {
  out.clear();
  // During a fade the old scene shows for its first half, the new one for the second.
  Scene* shown = director.getRunningScene();
  if (director.getOutgoingScene() && director.fadeProgress() < 0.5f) shown = director.getOutgoingScene();
  float cover = director.fadeCover();

  Renderer renderer(out);
  if (shown) shown->visit(renderer, fitted(*shown, director.getVisibleSize()));
  if (cover > 0) {
    uint8_t a = static_cast<uint8_t>(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255.0f));
    renderer.fillRect({0, 0, static_cast<float>(frameWidth(director)), static_cast<float>(frameHeight(director))},
                      Affine::identity(), {0, 0, 0, a});
  }
}

void SceneRenderer::rasterize(const Director& director, const DrawList& list, Image& out) {
  raster_.drawFrame(list, FrameTarget::whole(frameWidth(director), frameHeight(director)), out);
}

void SceneRenderer::render(Director& director, Image& out) {
  buildFrame(director, list_);
  rasterize(director, list_, out);
  list_.clear();  // let go of the textures
}

void renderScene(Director& director, Image& out) {
  SceneRenderer r;
  r.render(director, out);
}

}  // namespace eng
