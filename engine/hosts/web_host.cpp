#include "engine/hosts/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"

// The page's side (web/garagepals_lib.js, forwarding to web/page.js).
extern "C" {
void gp_web_present(const std::uint8_t* rgba, int width, int height);
void gp_web_fresh_canvas();
void gp_web_frame_time(double ms);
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

void WebHost::open(const std::string& canvasSelector, Renderer renderer) {
  canvas_ = canvasSelector;
  double cssW = 0, cssH = 0;
  int w = 0, h = 0;
  canvasSize(cssW, cssH, w, h);
  // The game is played in landscape; a page opened upright is asked to turn, and then fits.
  if (h > w) std::swap(w, h);
  frame_ = {static_cast<float>(w), static_cast<float>(h)};
  engine_->director().setHostFrameSize(frame_);

  std::string why = "software drawing was asked for";
  if (renderer == Renderer::gl && openGpu(why)) log::info("drawing with WebGL (" + gl_.description() + ")");
  else log::info("drawing in software: " + why);
  listen();
  engine_->textures().decodeAhead(pictureFilesIn(engine_->paths().assetDir()));
}

void WebHost::listenOnCanvas() {
  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(c, this, EM_TRUE, onMouse);
}

void WebHost::listen() {
  listenOnCanvas();
  // Moves and the release are followed outside the canvas too, so a drag that leaves it ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
}

bool WebHost::openGpu(std::string& why) {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.alpha = EM_FALSE;
  a.depth = EM_FALSE;
  a.stencil = EM_TRUE;
  a.antialias = EM_FALSE;
  a.premultipliedAlpha = EM_TRUE;
  a.preserveDrawingBuffer = EM_FALSE;
  a.majorVersion = 1;
  a.minorVersion = 0;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(canvas_.c_str(), &a);
  if (context <= 0) {
    why = "this browser gives no WebGL";
    return false;
  }
  glContext_ = context;
  emscripten_webgl_make_context_current(glContext_);
  GlApi api;
  if (!api.load([](const char* name) { return emscripten_webgl_get_proc_address(name); })) {
    why = "WebGL has no " + api.missing;
  } else if (gl_.init(api, GlExecutor::Dialect::es)) {
    engine_->canvasDevice = &gl_;
    emscripten_set_webglcontextlost_callback(canvas_.c_str(), this, EM_TRUE, onContextLost);
    // Pictures of the 2x set where a design unit covers 1.5 device pixels or more.
    engine_->textures().setPixelsPerUnit([this] { return pixelsPerUnit(); });
    return true;
  } else {
    why = gl_.failure();
  }
  gl_.release();
  emscripten_webgl_destroy_context(glContext_);
  glContext_ = 0;
  // A canvas that had WebGL cannot draw in 2D.
  gp_web_fresh_canvas();
  return false;
}

void WebHost::fallBackToSoftware(const std::string& why) {
  log::error("the GPU cannot draw the game (" + why + "); drawing in software from now on");
  engine_->canvasDevice = nullptr;
  engine_->textures().setPixelsPerUnit(nullptr);  // one pixel a unit: the 1x set
  emscripten_webgl_make_context_current(glContext_);
  gl_.release();  // canvases come home into their textures
  emscripten_webgl_destroy_context(glContext_);
  glContext_ = 0;
  gp_web_fresh_canvas();
  listenOnCanvas();  // the fresh canvas takes the touches
  shownW_ = shownH_ = 0;
}

void WebHost::canvasSize(double& cssW, double& cssH, int& deviceW, int& deviceH) const {
  cssW = cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio > 0)) ratio = 1;
  deviceW = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  deviceH = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
}

double WebHost::pixelsPerUnit() const {
  double cssW = 0, cssH = 0, uw = 0, uh = 0;
  int dw = 0, dh = 0;
  canvasSize(cssW, cssH, dw, dh);
  pictureUnits(uw, uh);
  return uw > 0 && uh > 0 ? std::min(dw / uw, dh / uh) : 1;
}

void WebHost::pictureUnits(double& w, double& h) const {
  const Director& d = engine_->director();
  if (glContext_) {
    // The GPU draws the visible area itself, at whatever scale fits.
    Size v = d.getVisibleSize();
    w = v.width > 0 ? v.width : SceneRenderer::frameWidth(d);
    h = v.height > 0 ? v.height : SceneRenderer::frameHeight(d);
  } else {
    // The software picture covers whole pixels of one unit (each side rounded up).
    w = picture_.width > 0 ? picture_.width : SceneRenderer::frameWidth(d);
    h = picture_.height > 0 ? picture_.height : SceneRenderer::frameHeight(d);
  }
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
  double cssW = 0, cssH = 0, pw = 0, ph = 0;
  int dw = 0, dh = 0;
  canvasSize(cssW, cssH, dw, dh);
  pictureUnits(pw, ph);
  if (cssW <= 0 || cssH <= 0 || pw <= 0 || ph <= 0) return {static_cast<float>(x), static_cast<float>(y)};
  // The same letterbox as the drawing: the picture scaled by k, centred.
  double k = std::min(cssW / pw, cssH / ph);
  double left = (cssW - pw * k) / 2, top = (cssH - ph * k) / 2;
  double px = (x - left) / k, py = (y - top) / k;
  Vec2 gl{static_cast<float>(px), static_cast<float>(ph - py)};
  if (View* v = engine_->director().getOpenGLView()) return v->glToView(gl);
  return {gl.x, frame_.height - gl.y};
}

EM_BOOL WebHost::onContextLost(int, const void*, void* self) {
  // The browser took WebGL away (a GPU reset, a tab left long in the background): the next
  // frame turns to software.
  static_cast<WebHost*>(self)->contextLost_ = true;
  return EM_TRUE;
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
  if (contextLost_ && glContext_) {
    contextLost_ = false;
    fallBackToSoftware("the browser took WebGL away");
  }
  double elapsed = lastTime_ < 0 ? kFrameSeconds : (timeMs - lastTime_) / 1000.0;
  lastTime_ = timeMs;
  if (hidden_) return;
  if (!loop_.draw) {
    loop_.draw = [this] {
      present();
      // What is left of the frame decodes pictures of the screens to come.
      engine_->textures().decodeSome(TextureCache::decodeAheadMsLeft(emscripten_get_now() - frameStart_));
    };
  }
  frameStart_ = emscripten_get_now();
  if (loop_.frame(elapsed) > 0) gp_web_frame_time(emscripten_get_now() - frameStart_);
}

void WebHost::present() {
  renderer_.buildFrame(engine_->director(), list_);
  double cssW = 0, cssH = 0;
  int dw = 0, dh = 0;
  canvasSize(cssW, cssH, dw, dh);
  // The same list on a canvas of the same size is on screen already.
  if (dw == shownW_ && dh == shownH_ && list_ == shown_) return;
  if (glContext_) {
    double uw = 0, uh = 0;
    pictureUnits(uw, uh);
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(canvas_.c_str(), &cw, &ch);
    if (cw != dw || ch != dh) emscripten_set_canvas_element_size(canvas_.c_str(), dw, dh);
    double k = std::min(dw / uw, dh / uh);
    int w = static_cast<int>(std::lround(uw * k)), h = static_cast<int>(std::lround(uh * k));
    emscripten_webgl_make_context_current(glContext_);
    if (!gl_.drawFrame(list_, FrameTarget{dw, dh, (dw - w) / 2, (dh - h) / 2, w, h, h / uh})) {
      fallBackToSoftware(gl_.failure());
      return;  // the next frame is drawn in software
    }
    gp_web_present(nullptr, dw, dh);  // tells the page a frame is up
  } else {
    renderer_.rasterize(engine_->director(), list_, picture_);
    if (picture_.empty()) return;
    gp_web_present(picture_.rgba.data(), picture_.width, picture_.height);
  }
  std::swap(shown_, list_);
  list_.clear();
  shownW_ = dw;
  shownH_ = dh;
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
