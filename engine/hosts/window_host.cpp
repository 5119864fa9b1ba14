#include "engine/hosts/window_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/render/raster_spans.h"

namespace eng {

WindowHost::WindowHost(EngineOptions options) : Host(std::move(options)), presenter_(*engine_, *this, "the GPU") {}

WindowHost::~WindowHost() {
  if (glContext_) {
    beginGpuFrame({});
    presenter_.closeGpu();
    destroyContext();
  }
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
  // On a scaled Windows screen the window keeps its size in points and draws at the screen's own
  // pixels (the manifest makes the game per-monitor DPI aware); other systems ignore the hint.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
  // The software picture goes to the window system as it is (X11's shared memory), not through a
  // texture that SDL would draw with GL: where the GL draws on the processor, that alone would cost
  // more than the whole frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Closing the window is a window event only, so that onCloseRequested can say no to it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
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
  presenter_.drawSoftwareAtOutputSize();
  presenter_.takesProcessorGl = options.renderer == WindowOptions::Renderer::gl;
  if (options.renderer == WindowOptions::Renderer::software || !openGpu(sized, flags, why)) {
    if (!openSoftware(sized, flags)) return false;
  }
  presenter_.announce(why);
  int dw = 0, dh = 0;
  outputPixels(dw, dh);
  setFrameSize({static_cast<float>(dw), static_cast<float>(dh)});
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
      } else if (presenter_.tryGpu(api, a.dialect, options.gl)) {
        return true;
      } else {
        why = presenter_.whyNotGpu();
      }
      destroyContext();
      // A GL on the processor: no other context would be better, and the window serves software.
      if (presenter_.leftProcessorGl()) return false;
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  return false;
}

bool WindowHost::openSoftware(const WindowOptions& options, Uint32 flags) {
  if (!window_)
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
  // The software picture goes straight into the window's own surface.
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    log::error(std::string(window_ ? "cannot draw into the game window: " : "cannot open the game window: ") +
               SDL_GetError());
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  return true;
}

void WindowHost::closeRequested() {
  // An unset callback counts as a yes. quit only raises a stop request, which run notices after it
  // has handled the waiting events.
  if (!onCloseRequested || onCloseRequested()) quit();
}

void WindowHost::destroyContext() {
  if (!glContext_) return;
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(glContext_);
  glContext_ = nullptr;
}

void WindowHost::leaveGpu() {
  destroyContext();
  if (!SDL_GetWindowSurface(window_)) log::error(std::string("cannot draw into the game window: ") + SDL_GetError());
}

void WindowHost::toggleFullscreen() {
  if (!window_ || kiosk_) return;
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presenter_.redrawNext();
}

void WindowHost::outputPixels(int& width, int& height) const {
  width = height = 0;
  if (!window_) return;
  if (glContext_) {
    SDL_GL_GetDrawableSize(window_, &width, &height);
  } else if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
    // The software picture fills the window's surface, whatever its size in points.
    width = surface->w;
    height = surface->h;
  }
}

SDL_Rect WindowHost::pictureRect() const {
  const FrameTarget t = presenter_.target();
  return {t.x, t.y, t.w, t.h};
}

Vec2 WindowHost::windowToView(Vec2 p) const {
  if (!window_) return p;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  outputPixels(dw, dh);
  // window points -> drawable pixels
  const double sx = ww > 0 ? static_cast<double>(dw) / ww : 1, sy = wh > 0 ? static_cast<double>(dh) / wh : 1;
  return presenter_.toView({static_cast<float>(p.x * sx), static_cast<float>(p.y * sy)});
}

void WindowHost::toBackground() {
  if (minimized_) return;
  minimized_ = true;
  background();
}

void WindowHost::toForeground() {
  if (!minimized_) return;
  minimized_ = false;
  foreground();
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
          toBackground();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          presenter_.redrawNext();
          toForeground();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_.redrawNext();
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
      toBackground();
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      toForeground();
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
      if (e.type == SDL_FINGERDOWN) {
        input.touchDown(fingers_.down(e.tfinger.fingerId), at);
      } else if (e.type == SDL_FINGERMOTION) {
        if (int id = fingers_.find(e.tfinger.fingerId); id >= 0) input.touchMove(id, at);
      } else {
        if (int id = fingers_.up(e.tfinger.fingerId); id >= 0) input.touchUp(id, at);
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

void WindowHost::present() { presenter_.present(); }

void WindowHost::beginGpuFrame(const FrameTarget&) { SDL_GL_MakeCurrent(window_, glContext_); }

void WindowHost::endGpuFrame() { SDL_GL_SwapWindow(window_); }

bool WindowHost::showPicture(const Image& picture, const FrameTarget& box) {
  // The presenter draws the window's own pixels: the picture is the whole surface, shown as it is.
  (void)box;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) {
    log::error(std::string("cannot draw into the game window: ") + SDL_GetError());
    return false;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const int w = std::min(surface->w, picture.width), h = std::min(surface->h, picture.height);
  const Uint32 format = surface->format->format;
  // 32-bit surfaces take the picture row by row, on the rasterizer's threads: as it is where
  // their bytes are red first (ABGR, XBGR), red and blue swapped where blue is (ARGB, XRGB, the
  // usual kind); any other kind through SDL's own conversion.
  const bool redFirst = format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_XBGR8888;
  const bool blueFirst = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
  if (w != surface->w || h != surface->h) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  if (redFirst || blueFirst) {
    presenter_.forEachRowBand(h, [&](int top, int bottom) {
      for (int y = top; y < bottom; ++y) {
        auto* to = reinterpret_cast<spans::u32a*>(pixels + static_cast<std::size_t>(y) * surface->pitch);
        const auto* from = reinterpret_cast<const spans::u32a*>(picture.row(y));
        if (blueFirst) spans::swapRedBlue(to, from, w);
        else spans::copy(to, from, w);
      }
    });
  } else {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ABGR8888, picture.rgba.data(), picture.width * 4, format, pixels,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return SDL_UpdateWindowSurface(window_) == 0;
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
