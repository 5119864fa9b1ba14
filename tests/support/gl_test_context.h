#pragma once
// A GL ES 2 context for tests, on a virtual display of their own (Xvfb with Mesa), with the GL
// executor made in it; and the comparison the GPU tests use against the software rasterizer.
//
//   GlTestContext gl;
//   if (!gl.start()) GTEST_SKIP() << gl.why;      // no Xvfb, no GL: says which
//   Image out = gl.draw(list, w, h);               // the list drawn by the GPU over black
//   Agreement a = compare(gpuPicture, softwarePicture);
//   gl.start({}, gl_calls::wrap);                  // and count the executor's GL calls

#include <SDL.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/render/gl_executor.h"
#include "engine/render/rasterizer.h"
#include "support/virtual_display.h"

namespace testing_support {

class GlTestContext {
 public:
  std::string why;  // why start() failed
  eng::GlExecutor executor;

  // `adjust` may change the calls the executor is given (a test that counts them).
  bool start(eng::GlOptions options = {}, const std::function<void(eng::GlApi&)>& adjust = {}) {
    if (findProgram("Xvfb").empty()) return fail("no Xvfb on this machine");
    if (!display_.start()) return fail("Xvfb did not start");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no video: ") + SDL_GetError());
    sdl_ = true;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow("gl test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return fail(std::string("no GL window: ") + SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail(std::string("no GL ES 2 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, context_);
    eng::GlApi api;
    if (!api.load([](const char* n) { return SDL_GL_GetProcAddress(n); })) return fail("no " + api.missing);
    if (adjust) adjust(api);
    if (!executor.init(api, eng::GlExecutor::Dialect::es, options)) return fail(executor.failure());
    return true;
  }

  ~GlTestContext() {
    if (context_) {
      executor.release();
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The list drawn by the GPU as a frame of the window, w x h pixels over opaque black.
  eng::Image draw(const eng::DrawList& list, int w, int h) {
    eng::Image out;
    executor.drawOffscreen(list, w, h, &out);
    return out;
  }

 private:
  bool fail(const std::string& w) {
    why = w;
    return false;
  }
  VirtualDisplay display_;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// Counts the GL calls an executor makes: gl_calls::wrap(api) puts a counting call in front of each
// entry; gl_calls::count(gl_calls::kUseProgram) is how often it ran since gl_calls::reset().
namespace gl_calls {
enum Call {
#define GP_GL_CALL_ID(upper, name) k##name,
  GP_GL_CALLS(GP_GL_CALL_ID)
#undef GP_GL_CALL_ID
      kCount
};
inline int counts[kCount] = {};
inline const char* const names[kCount] = {
#define GP_GL_CALL_NAME(upper, name) "gl" #name,
    GP_GL_CALLS(GP_GL_CALL_NAME)
#undef GP_GL_CALL_NAME
};

template <int Id, class F>
struct Counted;
template <int Id, class R, class... A>
struct Counted<Id, R (*)(A...)> {
  static inline R (*real)(A...) = nullptr;
  static R call(A... a) {
    ++counts[Id];
    return real(a...);
  }
};

inline void wrap(eng::GlApi& api) {
#define GP_GL_WRAP(upper, name)                                      \
  Counted<k##name, PFNGL##upper##PROC>::real = api.name;             \
  api.name = &Counted<k##name, PFNGL##upper##PROC>::call;
  GP_GL_CALLS(GP_GL_WRAP)
#undef GP_GL_WRAP
}
inline void reset() {
  for (int& c : counts) c = 0;
}
inline int count(Call c) { return counts[c]; }
}  // namespace gl_calls

// The same list drawn by the software rasterizer over opaque black.
inline eng::Image rasterize(const eng::DrawList& list, int w, int h) {
  eng::Image out(w, h);
  eng::Rasterizer::clear(out, {0, 0, 0, 255});
  eng::Rasterizer r;
  r.execute(list, out);
  return out;
}

// How closely two pictures agree: the share of pixels whose every channel is within `tolerance`
// levels, and the largest difference seen.
struct Agreement {
  double within = 0;
  int maxDiff = 0;
  int pixels = 0;
  std::string describe() const {
    std::ostringstream s;
    s << within * 100 << " % of " << pixels << " pixels within tolerance, largest difference " << maxDiff;
    return s.str();
  }
};

inline Agreement compare(const eng::Image& a, const eng::Image& b, int tolerance = 3) {
  Agreement r;
  if (a.width != b.width || a.height != b.height || a.empty()) return r;
  r.pixels = a.width * a.height;
  int good = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    r.maxDiff = std::max(r.maxDiff, worst);
    good += worst <= tolerance;
  }
  r.within = static_cast<double>(good) / r.pixels;
  return r;
}

}  // namespace testing_support
