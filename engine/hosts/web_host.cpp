#include "engine/hosts/web_host.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/hosts/gpu_pictures.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"

// The page's side (web/garagepals_lib.js, forwarding to web/page.js).
extern "C" {
void gp_web_present(const std::uint8_t* rgba, int width, int height, int outputW, int outputH, int boxX, int boxY,
                    int boxW, int boxH);
void gp_web_fresh_canvas();
void gp_web_frame_time(double ms);
void gp_web_when_idle();
int gp_web_take_back_presses();
void gp_web_guard_back(int on);
void gp_web_leave();
int gp_web_picture_density();
int gp_web_is_away();
}

namespace eng {

namespace {

// The one host of the page, for the page's calls below.
WebHost* pageHost = nullptr;

bool isBackKey(const EmscriptenKeyboardEvent* e) {
  return std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "Backspace") == 0 ||
         std::strcmp(e->key, "GoBack") == 0 || std::strcmp(e->key, "BrowserBack") == 0;
}

}  // namespace

WebHost::WebHost(EngineOptions options) : Host(std::move(options)), presenter_(*engine_, *this, "WebGL") {
  pageHost = this;
  // The page chose the pictures' density (below); the presenter leaves it as it is.
  presenter_.setsPictureDensity = false;
}

void WebHost::open(const std::string& canvasSelector, Renderer renderer) {
  canvas_ = canvasSelector;
  double cssW = 0, cssH = 0;
  int w = 0, h = 0;
  canvasSize(cssW, cssH, w, h);
  // The game is played in landscape; a page opened upright is asked to turn, and then fits.
  if (h > w) std::swap(w, h);
  setFrameSize({static_cast<float>(w), static_cast<float>(h)});

  // The page fetched the pictures of one density for this device (web/page.js): the 2x set where
  // WebGL draws them at 1.5 device pixels a unit or more. They stay the set used, also in software.
  engine_->textures().setPixelsPerUnit([] { return gp_web_picture_density() >= 2 ? 2.0 : 1.0; });

  std::string why = "software drawing was asked for";
  if (renderer == Renderer::gl) openGpu(why);
  presenter_.announce(why);
  listen();
  // No threads in the page: a photo is encoded and written just after its frame is shown.
  engine_->pictureSaves().setAfterFrame(true);
  engine_->textures().setDecoder(std::make_unique<PictureDecoder>(0));  // no threads in the page
}

void WebHost::listen() {
  // Pointers come from the page (gp_web_pointer), which follows them with pointer capture, so a
  // drag that leaves the canvas still ends; so does the page going away (gp_web_set_away).
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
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
  } else if (presenter_.tryGpu(api, GlExecutor::Dialect::es)) {
    emscripten_set_webglcontextlost_callback(canvas_.c_str(), this, EM_TRUE, onContextLost);
    return true;
  } else {
    why = presenter_.whyNotGpu();
  }
  destroyContext();
  return false;
}

void WebHost::destroyContext() {
  emscripten_webgl_destroy_context(glContext_);
  glContext_ = 0;
  // A canvas that had WebGL cannot draw in 2D.
  gp_web_fresh_canvas();
}

void WebHost::leaveGpu() { destroyContext(); }

void WebHost::canvasSize(double& cssW, double& cssH, int& deviceW, int& deviceH) const {
  cssW = cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  double ratio = emscripten_get_device_pixel_ratio();
  if (!(ratio > 0)) ratio = 1;
  deviceW = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  deviceH = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
}

void WebHost::outputPixels(int& width, int& height) const {
  double cssW = 0, cssH = 0;
  canvasSize(cssW, cssH, width, height);
}

void WebHost::run() {
  if (running_) return;
  running_ = true;
  gp_web_guard_back(1);
  setAway(gp_web_is_away() != 0);  // opened upright, or in a tab not shown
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
  int dw = 0, dh = 0;
  canvasSize(cssW, cssH, dw, dh);
  if (cssW <= 0 || cssH <= 0) return {static_cast<float>(x), static_cast<float>(y)};
  // page pixels -> device pixels, then through the letterbox of the drawing
  return presenter_.toView({static_cast<float>(x * dw / cssW), static_cast<float>(y * dh / cssH)});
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
    presenter_.leaveGpu("the browser took WebGL away");
  }
  double elapsed = (lastTime_ < 0 ? kFrameSeconds : (timeMs - lastTime_) / 1000.0) * timeScale;
  lastTime_ = timeMs;
  if (away_) return;
  if (!loop_.draw) {
    loop_.draw = [this] {
      // What is left of the frame's first few milliseconds decodes pictures of the screens to
      // come and sends them to the GPU, before drawing; a long frame (a screen built) does neither.
      const double left = TextureCache::decodeAheadMsLeft(emscripten_get_now() - frameStart_);
      engine_->textures().pump(left);
      presenter_.present(std::clamp(left, 0.0, kSendAheadFrameMs));
    };
  }
  frameStart_ = emscripten_get_now();
  takeCanvasSize();
  // Input first: the pointers and keys since the last frame. A touch's work (a photo taken, a
  // screen built) runs here, in the frame, never inside the browser's event.
  deliverInput();
  if (loop_.frame(elapsed) > 0) gp_web_frame_time(emscripten_get_now() - frameStart_);
  if (!savesAsked_ && engine_->pictureSaves().waiting() > 0) {
    savesAsked_ = true;
    emscripten_async_call(runSaves, this, 0);  // once this frame is on the screen
  }
  auto& textures = engine_->textures();
  if ((textures.decoder() && textures.decoder()->outstanding() > 0) || !textures.decodedAhead().empty())
    gp_web_when_idle();
}

void WebHost::idle(double spareMilliseconds) {
  if (!running_ || away_) return;
  workAhead(spareMilliseconds <= 0 ? kIdleWorkMs : std::min(spareMilliseconds, kIdleWorkMs));
}

bool WebHost::workAhead(double milliseconds) {
  if (!(milliseconds > 0)) return false;
  const double start = emscripten_get_now();
  const bool unsent = presenter_.sendPicturesAhead(milliseconds / 2);  // what is decoded makes room for more
  engine_->textures().pump(milliseconds - (emscripten_get_now() - start));
  return unsent;
}

void WebHost::runSaves(void* self) {
  auto* host = static_cast<WebHost*>(self);
  host->savesAsked_ = false;
  host->engine_->pictureSaves().runWaiting();
}

void WebHost::takeCanvasSize() {
  // Full screen entered or left, the device turned, the address bar shown or hidden: the game
  // lays out its next screen for the new size, and the presenter keeps the running one whole
  // and centred in the canvas until then.
  double cssW = 0, cssH = 0;
  int w = 0, h = 0;
  canvasSize(cssW, cssH, w, h);
  if (h > w) std::swap(w, h);
  Size now{static_cast<float>(w), static_cast<float>(h)};
  if (!(now == frameSize())) setFrameSize(now);
}

void WebHost::beginGpuFrame(const FrameTarget& target) {
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(canvas_.c_str(), &cw, &ch);
  if (target.width > 0 && target.height > 0 && (cw != target.width || ch != target.height))
    emscripten_set_canvas_element_size(canvas_.c_str(), target.width, target.height);
  emscripten_webgl_make_context_current(glContext_);
}

void WebHost::endGpuFrame() {
  gp_web_present(nullptr, 0, 0, 0, 0, 0, 0, 0, 0);  // tells the page a frame is up
}

bool WebHost::showPicture(const Image& picture, const FrameTarget& box) {
  if (picture.empty()) return false;
  gp_web_present(picture.rgba.data(), picture.width, picture.height, box.width, box.height, box.x, box.y, box.w,
                 box.h);
  return true;
}

void WebHost::pointer(PointerKind kind, int pointerId, bool mouse, double x, double y) {
  pending_.push_back({kind, pointerId, mouse, x, y});
}

void WebHost::deliverInput() {
  auto& input = engine_->input();
  std::vector<PointerEvent> events;
  std::swap(events, pending_);
  for (const PointerEvent& e : events) {
    Vec2 at = canvasToView(e.x, e.y);
    if (e.kind == PointerKind::cancel) {
      // The system took the pointers over (a gesture, an incoming call): every touch ends.
      fingers_ = FingerIds();
      mouseDown_ = false;
      input.touchCancelAll();
      continue;
    }
    if (e.mouse) {
      if (e.kind == PointerKind::down && !mouseDown_) {
        mouseDown_ = true;
        input.touchDown(0, at);
      } else if (e.kind == PointerKind::move && mouseDown_) {
        input.touchMove(0, at);
      } else if (e.kind == PointerKind::up && mouseDown_) {
        mouseDown_ = false;
        input.touchUp(0, at);
      }
      continue;
    }
    if (e.kind == PointerKind::down) {
      input.touchDown(fingers_.down(e.id), at);
    } else if (e.kind == PointerKind::move) {
      int id = fingers_.find(e.id);
      if (id >= 0) input.touchMove(id, at);
    } else {
      int id = fingers_.up(e.id);
      if (id >= 0) input.touchUp(id, at);
    }
  }
  for (const KeyEvent& k : keys_) {
    if (k.down) input.keyPressed(keys::back);
    else input.keyReleased(keys::back);
  }
  keys_.clear();
}

EM_BOOL WebHost::onKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (!isBackKey(e)) return EM_FALSE;  // every other key keeps its browser meaning
  if (e->repeat) return EM_TRUE;
  host->keys_.push_back({type == EMSCRIPTEN_EVENT_KEYDOWN});
  return EM_TRUE;  // Backspace does not also go back a page
}

void WebHost::setAway(bool away) {
  if (away == away_) return;
  away_ = away;
  if (away) {
    // What was under a finger is let go; nothing reaches the game while it is away.
    pending_.clear();
    keys_.clear();
    fingers_ = FingerIds();
    mouseDown_ = false;
    engine_->input().touchCancelAll();
    background();
  } else {
    lastTime_ = -1;  // the time away is not made up
    foreground();
  }
}

}  // namespace eng

// The page's calls (web/page.js): the pointers on the canvas, in CSS pixels from its top-left
// corner, the time to spare between frames, and the page hidden or turned upright (away) and back.
extern "C" {
EMSCRIPTEN_KEEPALIVE void gp_web_pointer(int kind, int pointerId, int mouse, double x, double y) {
  if (eng::pageHost && kind >= 0 && kind <= 3)
    eng::pageHost->pointer(static_cast<eng::WebHost::PointerKind>(kind), pointerId, mouse != 0, x, y);
}
EMSCRIPTEN_KEEPALIVE void gp_web_idle(double milliseconds) {
  if (eng::pageHost) eng::pageHost->idle(milliseconds);
}
EMSCRIPTEN_KEEPALIVE void gp_web_set_away(int away) {
  if (eng::pageHost) eng::pageHost->setAway(away != 0);
}
}
