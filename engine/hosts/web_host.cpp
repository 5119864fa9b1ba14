#include "engine/hosts/web_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/events.h"
#include "engine/core/log.h"

// The page's side (web/garagepals_lib.js, forwarding to web/page.js).
extern "C" {
void gp_web_present(const std::uint8_t* rgba, int width, int height);
int gp_web_take_back_presses();
void gp_web_guard_back(int on);
void gp_web_leave();
}

namespace eng {

namespace {

// The canvas fills the page from its top-left corner (web/index.html), so page coordinates
// (clientX, clientY) are canvas coordinates.
bool isBackKey(const EmscriptenKeyboardEvent* e) {
  return std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "Backspace") == 0 ||
         std::strcmp(e->key, "GoBack") == 0 || std::strcmp(e->key, "BrowserBack") == 0;
}

}  // namespace

WebHost::WebHost(EngineOptions options) : engine_(std::make_unique<Engine>(std::move(options))), loop_(*engine_) {}

void WebHost::open(const std::string& canvasSelector) {
  canvas_ = canvasSelector;
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio > 0)) ratio = 1;
  int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  // The game is played in landscape; a page opened upright is asked to turn, and then fits.
  if (h > w) std::swap(w, h);
  frame_ = {static_cast<float>(w), static_cast<float>(h)};
  engine_->director().setHostFrameSize(frame_);

  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouse);
  // Moves and the release are followed outside the canvas too, so a drag that leaves it ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
}

void WebHost::run() {
  if (running_) return;
  running_ = true;
  gp_web_guard_back(1);
  emscripten_request_animation_frame_loop(animationFrame, this);
}

void WebHost::quit() {
  loop_.requestStop();
  running_ = false;
  gp_web_guard_back(0);
  gp_web_leave();
}

Vec2 WebHost::canvasToView(double x, double y) const {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  int pw = picture_.width > 0 ? picture_.width : SceneRenderer::frameWidth(engine_->director());
  int ph = picture_.height > 0 ? picture_.height : SceneRenderer::frameHeight(engine_->director());
  if (cssW <= 0 || cssH <= 0 || pw <= 0 || ph <= 0) return {static_cast<float>(x), static_cast<float>(y)};
  // The same letterbox as the page draws: the picture scaled by k, centred.
  double k = std::min(cssW / pw, cssH / ph);
  double left = (cssW - pw * k) / 2, top = (cssH - ph * k) / 2;
  double px = (x - left) / k, py = (y - top) / k;
  Vec2 gl{static_cast<float>(px), static_cast<float>(ph - py)};
  if (View* v = engine_->director().getOpenGLView()) return v->glToView(gl);
  return {gl.x, frame_.height - gl.y};
}

EM_BOOL WebHost::animationFrame(double time, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (!host->running_) return EM_FALSE;
  host->frame(time);
  return host->running_ ? EM_TRUE : EM_FALSE;
}

void WebHost::frame(double timeMs) {
  // The browser's back gesture, caught by the page's own history entry.
  for (int n = gp_web_take_back_presses(); n > 0; --n) {
    engine_->input().keyPressed(keys::back);
    engine_->input().keyReleased(keys::back);
  }
  double elapsed = lastTime_ < 0 ? kFrameSeconds : (timeMs - lastTime_) / 1000.0;
  lastTime_ = timeMs;
  if (hidden_) return;
  if (!loop_.draw) loop_.draw = [this] { present(); };
  loop_.frame(elapsed);
}

void WebHost::present() {
  renderer_.render(engine_->director(), picture_);
  if (picture_.empty()) return;
  gp_web_present(picture_.rgba.data(), picture_.width, picture_.height);
}

EM_BOOL WebHost::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* host = static_cast<WebHost*>(self);
  auto& input = host->engine_->input();
  if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
    // The system took the touches over (a gesture, an incoming call): every finger ends.
    for (int i = 0; i < e->numTouches; ++i)
      if (e->touches[i].isChanged) host->fingers_.up(e->touches[i].identifier);
    input.touchCancelAll();
    return EM_TRUE;
  }
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Vec2 at = host->canvasToView(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      input.touchDown(host->fingers_.down(t.identifier), at);
    } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      int id = host->fingers_.find(t.identifier);
      if (id >= 0) input.touchMove(id, at);
    } else {
      int id = host->fingers_.up(t.identifier);
      if (id >= 0) input.touchUp(id, at);
    }
  }
  return EM_TRUE;  // no mouse events made up from the touches, no scrolling or zooming
}

EM_BOOL WebHost::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* host = static_cast<WebHost*>(self);
  auto& input = host->engine_->input();
  Vec2 at = host->canvasToView(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0 || host->mouseDown_) return EM_FALSE;
      host->mouseDown_ = true;
      input.touchDown(0, at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (!host->mouseDown_) return EM_FALSE;
      input.touchMove(0, at);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0 || !host->mouseDown_) return EM_FALSE;
      host->mouseDown_ = false;
      input.touchUp(0, at);
      return EM_TRUE;
    default:
      return EM_FALSE;
  }
}

EM_BOOL WebHost::onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (!isBackKey(e)) return EM_FALSE;  // every other key keeps its browser meaning
  if (e->repeat) return EM_TRUE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) host->engine_->input().keyPressed(keys::back);
  else host->engine_->input().keyReleased(keys::back);
  return EM_TRUE;  // Backspace does not also go back a page
}

EM_BOOL WebHost::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  auto* host = static_cast<WebHost*>(self);
  bool hidden = e->hidden != 0;
  if (hidden == host->hidden_) return EM_FALSE;
  host->hidden_ = hidden;
  if (hidden) {
    if (host->onBackground) host->onBackground();
  } else {
    host->lastTime_ = -1;  // the time away is not made up
    if (host->onForeground) host->onForeground();
  }
  return EM_FALSE;
}

}  // namespace eng
