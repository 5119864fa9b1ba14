#include "engine/hosts/window_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"

namespace eng {

WindowHost::WindowHost(EngineOptions options)
    : engine_(std::make_unique<Engine>(std::move(options))), loop_(*engine_) {}

WindowHost::~WindowHost() {
  closeGpu();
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
  // Made at the screen's size: where no window manager makes it full screen (a kiosk's bare X
  // session), a window keeps the size it was made with.
  WindowOptions sized = options;
  if (SDL_DisplayMode m; (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) && SDL_GetDesktopDisplayMode(0, &m) == 0)
    sized.width = m.w, sized.height = m.h;
  std::string why = "software drawing was asked for";
  if (options.renderer == WindowOptions::Renderer::gl && options.renderDriver.empty() && openGpu(sized, flags, why)) {
    log::info("drawing with the GPU (" + gl_.description() + ")");
  } else {
    if (!openSoftware(sized, flags)) return false;
    log::info("drawing in software: " + why);
  }
  int dw = 0, dh = 0;
  Layout l = layout();
  dw = l.dw;
  dh = l.dh;
  frame_ = {static_cast<float>(dw), static_cast<float>(dh)};
  engine_->director().setHostFrameSize(frame_);
  engine_->textures().setDecoder(std::make_unique<PictureDecoder>(PictureDecoder::workersForThisMachine()));
  return true;
}

bool WindowHost::openGpu(const WindowOptions& options, Uint32 flags, std::string& why) {
  // OpenGL ES 2.0 first (what the browser has too), then desktop GL 2.1, which has every call
  // the executor makes.
  struct Attempt {
    int profile, major, minor;
    GlExecutor::Dialect dialect;
  };
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_ES, 2, 0, GlExecutor::Dialect::es},
                              {0, 2, 1, GlExecutor::Dialect::desktop}};
  for (const Attempt& a : attempts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags | SDL_WINDOW_OPENGL);
    if (!window_) {
      why = std::string("no GL window: ") + SDL_GetError();
      continue;
    }
    glContext_ = SDL_GL_CreateContext(window_);
    if (!glContext_) {
      why = std::string("no GL ES 2 or GL 2.1 context: ") + SDL_GetError();
    } else {
      SDL_GL_MakeCurrent(window_, glContext_);
      SDL_GL_SetSwapInterval(1);
      GlApi api;
      if (!api.load([](const char* name) { return SDL_GL_GetProcAddress(name); })) {
        why = "the GL library has no " + api.missing;
      } else if (gl_.init(api, a.dialect, options.gl)) {
        engine_->canvasDevice = &gl_;
        engine_->textures().setPixelsPerUnit([this] { return pixelsPerUnit(); });
        return true;
      } else {
        why = gl_.failure();
      }
      closeGpu();
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  return false;
}

bool WindowHost::openSoftware(const WindowOptions& options, Uint32 flags) {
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
  return true;
}

void WindowHost::closeRequested() {
  if (!onCloseRequested || onCloseRequested()) quit();
}

void WindowHost::closeGpu() {
  if (!glContext_) return;
  engine_->canvasDevice = nullptr;
  engine_->textures().setPixelsPerUnit(nullptr);  // one pixel a unit: the 1x set
  SDL_GL_MakeCurrent(window_, glContext_);
  gl_.release();  // canvases come home into their textures
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(glContext_);
  glContext_ = nullptr;
  shown_.clear();
  redraw_ = true;
}

void WindowHost::fallBackToSoftware(const std::string& why) {
  log::error("the GPU cannot draw the game (" + why + "); drawing in software from now on");
  closeGpu();
  sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer_) log::error(std::string("cannot draw into the game window: ") + SDL_GetError());
}

void WindowHost::toggleFullscreen() {
  if (!window_ || kiosk_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

WindowHost::Layout WindowHost::layout() const {
  Layout l;
  if (!window_) return l;
  if (glContext_) SDL_GL_GetDrawableSize(window_, &l.dw, &l.dh);
  else if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &l.dw, &l.dh);
  const Director& d = engine_->director();
  if (glContext_) {
    // The GPU draws the visible area itself, at whatever scale fits.
    Size v = d.getVisibleSize();
    l.unitsW = v.width > 0 ? v.width : SceneRenderer::frameWidth(d);
    l.unitsH = v.height > 0 ? v.height : SceneRenderer::frameHeight(d);
  } else {
    // The software picture covers whole pixels of one unit (each side rounded up).
    l.unitsW = picture_.width > 0 ? picture_.width : SceneRenderer::frameWidth(d);
    l.unitsH = picture_.height > 0 ? picture_.height : SceneRenderer::frameHeight(d);
  }
  if (l.dw <= 0 || l.dh <= 0 || l.unitsW <= 0 || l.unitsH <= 0) {
    l.rect = {0, 0, l.dw, l.dh};
    return l;
  }
  double k = std::min(l.dw / l.unitsW, l.dh / l.unitsH);
  int w = static_cast<int>(std::lround(l.unitsW * k)), h = static_cast<int>(std::lround(l.unitsH * k));
  l.rect = {(l.dw - w) / 2, (l.dh - h) / 2, w, h};
  return l;
}

SDL_Rect WindowHost::pictureRect() const { return layout().rect; }

double WindowHost::pixelsPerUnit() const {
  Layout l = layout();
  return l.unitsH > 0 ? l.rect.h / l.unitsH : 1;
}

Vec2 WindowHost::windowToView(Vec2 p) const {
  if (!window_) return p;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Layout l = layout();
  double sx = ww > 0 ? static_cast<double>(l.dw) / ww : 1, sy = wh > 0 ? static_cast<double>(l.dh) / wh : 1;
  const SDL_Rect& r = l.rect;
  // drawable pixels -> design units from the picture's top-left -> GL -> view
  double px = (p.x * sx - r.x) * l.unitsW / std::max(1, r.w);
  double py = (p.y * sy - r.y) * l.unitsH / std::max(1, r.h);
  Vec2 gl{static_cast<float>(px), static_cast<float>(l.unitsH - py)};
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
          redraw_ = true;
          if (minimized_) {
            minimized_ = false;
            if (onForeground) onForeground();
          }
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_ = true;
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
  if (glContext_) presentGpu();
  if (!glContext_) presentSoftware();
}

bool WindowHost::buildChangedFrame(const Layout& l) {
  // A window of a pixel (or none) shows nothing; the next real size draws again.
  if (l.rect.w < 2 || l.rect.h < 2) {
    redraw_ = true;
    return false;
  }
  renderer_.buildFrame(engine_->director(), list_);
  if (!redraw_ && l.dw == shownW_ && l.dh == shownH_ && list_ == shown_) {
    ++framesUnchanged_;
    return false;
  }
  return true;
}

void WindowHost::keepAsShown(const Layout& l) {
  std::swap(shown_, list_);
  list_.clear();
  shownW_ = l.dw;
  shownH_ = l.dh;
  redraw_ = false;
}

void WindowHost::presentGpu() {
  Layout l = layout();
  if (!buildChangedFrame(l)) return;
  SDL_GL_MakeCurrent(window_, glContext_);
  double scale = l.rect.h / l.unitsH;
  if (!gl_.drawFrame(list_, FrameTarget{l.dw, l.dh, l.rect.x, l.rect.y, l.rect.w, l.rect.h, scale})) {
    fallBackToSoftware(gl_.failure());
    return;  // the software path draws this frame
  }
  ++framesDrawn_;
  SDL_GL_SwapWindow(window_);
  ++framesPresented_;
  keepAsShown(l);
}

void WindowHost::presentSoftware() {
  if (!sdlRenderer_) return;
  Layout l = layout();
  if (!buildChangedFrame(l)) return;
  renderer_.rasterize(engine_->director(), list_, picture_);
  keepAsShown(l);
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
  ++framesPresented_;
}

bool WindowHost::readWindowPixels(Image& out) {
  if (!glContext_) return false;
  Layout l = layout();
  SDL_GL_MakeCurrent(window_, glContext_);
  // The back buffer holds nothing defined after a swap: the last list is drawn into it again.
  GlTarget t = GlTarget::window({l.dw, l.dh, l.rect.x, l.rect.y, l.rect.w, l.rect.h, l.rect.h / l.unitsH});
  return gl_.drawFrame(shown_, t) && gl_.readPixels(t, out);
}

void WindowHost::run(std::function<void()> perFrame) {
  if (!window_) return;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double elapsed = kFrameSeconds;  // the first frame runs at once
  Uint64 frameStart = last;
  loop_.resume();
  loop_.afterStep = std::move(perFrame);
  // Photos are encoded and written on a worker thread; what finished is told in a later frame.
  engine_->pictureSaves().setRunAhead(true);
  loop_.draw = [this, &frameStart, freq] {
    engine_->pictureSaves().deliverFinished();
    // Pictures decoded ahead come in before the frame is drawn: the swap may wait for the display.
    const double soFarMs = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * 1000.0 / freq;
    engine_->textures().pump(TextureCache::decodeAheadMsLeft(soFarMs));
    if (!minimized_) present();
  };
  while (!loop_.stopRequested()) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    if (loop_.stopRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    elapsed += static_cast<double>(now - last) / freq;
    last = now;
    frameStart = now;
    int ran = loop_.frame(elapsed);
    elapsed = 0;
    if (ran > 0 && !minimized_) continue;
    // Nothing due yet: wait for input or the next frame's time.
    int ms = minimized_ ? 16 : static_cast<int>(loop_.secondsUntilNextStep() * 1000.0);
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
  }
  loop_.afterStep = nullptr;
  loop_.draw = nullptr;
  engine_->pictureSaves().finish();
  engine_->pictureSaves().setRunAhead(false);
}

}  // namespace eng
