#include "engine/hosts/headless_host.h"

#include "engine/media/texture_cache.h"

namespace eng {

HeadlessHost::HeadlessHost(EngineOptions options, Size frame) : Host(std::move(options)) { setFrameSize(frame); }

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::step(int n) {
  for (int i = 0; i < n; ++i) {
    ++frames_;
    loop_.frame(kFrameSeconds);
    engine_->textures().pump(0);  // decodes nothing ahead: lets go of the pictures left behind
  }
}

void HeadlessHost::advanceTo(double seconds) {
  // Counted in whole frames so that repeated small waits never drift.
  auto target = framesToReach(seconds);
  while (static_cast<std::int64_t>(frames_) < target) step();
}

Vec2 HeadlessHost::glToView(Vec2 gl) const {
  auto* view = engine_->director().getOpenGLView();
  if (view) return view->glToView(gl);
  // Without a view, one unit is one pixel and only y flips: in a frame 600 high, y 100 becomes
  // 500.
  return {gl.x, frame_.height - gl.y};
}

}  // namespace eng
