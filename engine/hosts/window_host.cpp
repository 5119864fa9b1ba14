#include "engine/hosts/window_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace eng {

WindowHost::WindowHost(EngineOptions options)
    : engine_(std::make_unique<Engine>(std::move(options))), loop_(*engine_) {}

WindowHost::~WindowHost() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  // The scenes go before the video system does (a scene may hold nothing of SDL, but its
  // destructors may log, and the log is ours).
  engine_.reset();
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowHost::open(const WindowOptions& options) {
  if (window_) return true;
  // Mouse and touch stay apart: each is translated here once.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Closing the window is a window event only, so that onCloseRequested can say no to it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (!options.renderDriver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.renderDriver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error(std::string("cannot open the game window: ") + SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    log::error(std::string("cannot open the game window: there is no display (SDL found only its \"") + driver +
               "\" video driver)");
    return false;
  }
  kiosk_ = options.kiosk;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen || options.kiosk) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) {
    log::error(std::string("cannot open the game window: ") + SDL_GetError());
    return false;
  }
  Uint32 rflags = options.renderDriver == "software" ? SDL_RENDERER_SOFTWARE
                                                     : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, rflags);
  if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) {
    log::error(std::string("cannot draw into the game window: ") + SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  int dw = 0, dh = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
  frame_ = {static_cast<float>(dw), static_cast<float>(dh)};
  engine_->director().setHostFrameSize(frame_);
  return true;
}

void WindowHost::closeRequested() {
  if (!onCloseRequested || onCloseRequested()) quit();
}

void WindowHost::toggleFullscreen() {
  if (!window_ || kiosk_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

SDL_Rect WindowHost::pictureRect() const {
  int dw = 0, dh = 0;
  if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
  int pw = picture_.width > 0 ? picture_.width : SceneRenderer::frameWidth(engine_->director());
  int ph = picture_.height > 0 ? picture_.height : SceneRenderer::frameHeight(engine_->director());
  if (dw <= 0 || dh <= 0 || pw <= 0 || ph <= 0) return {0, 0, dw, dh};
  double k = std::min(static_cast<double>(dw) / pw, static_cast<double>(dh) / ph);
  int w = static_cast<int>(std::lround(pw * k)), h = static_cast<int>(std::lround(ph * k));
  return {(dw - w) / 2, (dh - h) / 2, w, h};
}

Vec2 WindowHost::windowToView(Vec2 p) const {
  if (!window_) return p;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
  double sx = ww > 0 ? static_cast<double>(dw) / ww : 1, sy = wh > 0 ? static_cast<double>(dh) / wh : 1;
  SDL_Rect r = pictureRect();
  int pw = picture_.width > 0 ? picture_.width : SceneRenderer::frameWidth(engine_->director());
  int ph = picture_.height > 0 ? picture_.height : SceneRenderer::frameHeight(engine_->director());
  // drawable pixels -> picture pixels (design units from the top-left) -> GL -> view
  double px = (p.x * sx - r.x) * pw / std::max(1, r.w);
  double py = (p.y * sy - r.y) * ph / std::max(1, r.h);
  Vec2 gl{static_cast<float>(px), static_cast<float>(ph - py)};
  if (View* v = engine_->director().getOpenGLView()) return v->glToView(gl);
  return {gl.x, frame_.height - gl.y};
}

int WindowHost::touchIdFor(SDL_FingerID finger, bool create) {
  auto it = fingers_.find(finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  if (fingers_.empty()) nextFinger_ = 1;
  int id = nextFinger_++;
  fingers_[finger] = id;
  return id;
}

void WindowHost::handleEvent(const SDL_Event& e) {
  auto& input = engine_->input();
  switch (e.type) {
    case SDL_QUIT:  // a signal or the session ending: no question asked
      quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          if (!minimized_) {
            minimized_ = true;
            if (onBackground) onBackground();
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimized_) {
            minimized_ = false;
            if (onForeground) onForeground();
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (onFocusLost) onFocusLost();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (onFocusGained) onFocusGained();
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      if (!minimized_) {
        minimized_ = true;
        if (onBackground) onBackground();
      }
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (minimized_) {
        minimized_ = false;
        if (onForeground) onForeground();
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      input.touchDown(0, windowToView({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      input.touchMove(0, windowToView({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      input.touchUp(0, windowToView({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      Vec2 at = windowToView({e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)});
      int id = touchIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) {
        input.touchDown(id, at);
      } else if (e.type == SDL_FINGERMOTION) {
        input.touchMove(id, at);
      } else {
        input.touchUp(id, at);
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_F11) {
        if (e.type == SDL_KEYDOWN) toggleFullscreen();
      } else if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) {
        if (e.type == SDL_KEYDOWN) input.keyPressed(keys::back);
        else input.keyReleased(keys::back);
      }
      break;
    }
    default:
      break;
  }
}

void WindowHost::present() {
  if (!sdlRenderer_) return;
  renderer_.render(engine_->director(), picture_);
  ++framesDrawn_;
  if (!texture_ || textureW_ != picture_.width || textureH_ != picture_.height) {
    if (texture_) SDL_DestroyTexture(texture_);
    // ABGR8888 is R, G, B, A in memory on a little-endian machine: our byte order.
    texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                 picture_.width, picture_.height);
    if (!texture_) {
      log::error(std::string("cannot draw into the game window: ") + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureW_ = picture_.width;
    textureH_ = picture_.height;
  }
  SDL_UpdateTexture(texture_, nullptr, picture_.rgba.data(), picture_.width * 4);
  SDL_SetRenderDrawColor(sdlRenderer_, 0, 0, 0, 255);
  SDL_RenderClear(sdlRenderer_);
  SDL_Rect dst = pictureRect();
  SDL_RenderCopy(sdlRenderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(sdlRenderer_);
}

void WindowHost::run(std::function<void()> perFrame) {
  if (!window_) return;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double elapsed = kFrameSeconds;  // the first frame runs at once
  loop_.resume();
  loop_.afterStep = std::move(perFrame);
  loop_.draw = [this] {
    if (!minimized_) present();
  };
  while (!loop_.stopRequested()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (loop_.stopRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    elapsed += static_cast<double>(now - last) / freq;
    last = now;
    int ran = loop_.frame(elapsed);
    elapsed = 0;
    if (ran > 0 && !minimized_) continue;
    // Nothing due yet: wait for input or the next frame's time.
    int ms = minimized_ ? 16 : static_cast<int>(loop_.secondsUntilNextStep() * 1000.0);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  }
  loop_.afterStep = nullptr;
  loop_.draw = nullptr;
}

}  // namespace eng
