#pragma once
// The web host: the game in a browser page, built with emscripten. It plays the window host's
// part through the browser's own means (emscripten's html5 API and the page's scripts in web/):
//
//   eng::WebHost host(std::move(engineOptions));    // audio: eng::WebAudio; files: the page's store
//   host.open("#game");                              // the frame size is now the canvas's, in device pixels
//   ... the game's start-up (app/game_session.h) ...
//   host.onBackground = [] { ... };                  // the tab is hidden / shown again
//   host.onForeground = [] { ... };
//   host.run();                                      // returns at once: the browser calls the frames
//
// One browser animation frame is one call of the shared per-frame step (engine/hosts/frame_loop.h)
// with the real time since the last one, so the game runs at 60 frames of game time per second
// whatever the display's refresh rate.
//
// Drawing (engine/hosts/presenter.h): where the browser gives WebGL 1 (with a stencil buffer), the
// GL executor draws at the canvas's own device pixels (CSS size times the device pixel ratio).
// Otherwise, or when the GPU fails, the software rasterizer draws and the page scales that
// picture into the box the presenter gives, on a 2D canvas at the device's pixels (a fresh
// canvas: one that had WebGL cannot draw in 2D). One message says which renderer runs.
//
// Input: the page's pointer events (web/page.js), each pointer followed by its own id: the mouse
// is touch 0 (while its main button is down), fingers and pens are touches 1, 2, ... in the order
// they go down. Escape and Backspace are the back key (code 6), and so is the browser's own back
// gesture while the game runs (the page keeps one history entry of its own to catch it). Input is
// kept as it comes and handed to the game at the start of the next frame, so what a touch sets
// off (a photo, a new screen) runs in the frame and never holds up the browser's event.
//
// Saves (a photo, the painted body) wait until their frame is on the screen and are then encoded
// and written in a task of their own (PictureSaves::setAfterFrame): the page has no threads.
//
// Pictures: the page fetches one density of them for the device (the 2x set where WebGL shows
// them at 1.5 device pixels a unit or more, web/page.js) and the texture cache keeps to it. The
// pictures of the screens to come are decoded and sent to the GPU in the first milliseconds of
// each frame and in the browser's idle time between frames (idle), never all at once.
//
// The host object must outlive the page's frames: make it once and never destroy it (the
// browser ends the page, not the program).

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <string>
#include <vector>

#include "engine/hosts/finger_ids.h"
#include "engine/hosts/host.h"
#include "engine/hosts/presenter.h"

namespace eng {

class WebHost : public Host, private Presenter::Output {
 public:
  explicit WebHost(EngineOptions options);

  enum class Renderer { gl, software };
  // Takes the canvas (a CSS selector) and tells the director its size in device pixels as the
  // frame size, turned to landscape when the page is held upright (the game asks to turn it);
  // again at each frame in which it has changed, which the game applies from its next screen.
  // gl: WebGL when the browser has it, else software; software: never WebGL.
  void open(const std::string& canvasSelector, Renderer renderer = Renderer::gl);
  bool drawsWithGpu() const { return presenter_.drawsWithGpu(); }
  // Asks the browser for animation frames; each runs the frame step. Returns at once.
  void run();
  // The child chose to leave: no more frames; the page goes back to where the child came from.
  void quit();

  // The page is away (the tab hidden, or the device held upright behind the turn picture) and
  // back: the game's hooks run (background(), foreground()), and no frame runs while it is away.
  void setAway(bool away);

  // A pointer on the canvas (CSS pixels from its top-left corner), from the page; handed to the
  // game at the start of the next frame. The mouse is touch 0, each other pointer a finger.
  enum class PointerKind { down = 0, move = 1, up = 2, cancel = 3 };
  void pointer(PointerKind kind, int pointerId, bool mouse, double x, double y);

  // Pictures of the screens to come, for about `milliseconds`: those decoded go to the GPU, and
  // more are decoded (each frame's first few milliseconds do the same; so does the start, behind
  // the page's loading picture, before the first frame). True while decoded pictures still wait
  // to be sent.
  bool workAhead(double milliseconds);
  // Time between frames (the milliseconds the browser has to spare; 0 or less: none, or it cannot
  // say): work ahead for kIdleWorkMs at most, within the spare time, or for that long in a task of
  // its own where the browser has none (a busy phone: the frames come a little further apart
  // while the pictures of the next screens are decoded, instead of one frame stopping for them).
  // The frame asks the page for such time while pictures are being decoded or wait to be sent.
  void idle(double spareMilliseconds);
  static constexpr double kIdleWorkMs = 12;

  // Page (CSS) pixels on the canvas to view coordinates.
  Vec2 canvasToView(double x, double y) const;

  // Game time per real time: 1 for play; more for the page's live visits in tests, which then
  // run several game steps a frame (at most FrameLoop::kMaxCatchUp of game time each).
  double timeScale = 1;

 private:
  static EM_BOOL animationFrame(double time, void* self);
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL onContextLost(int type, const void* reserved, void* self);
  static void runSaves(void* self);
  void listen();  // the window's keys
  void deliverInput();
  void takeCanvasSize();
  void frame(double timeMs);
  bool openGpu(std::string& why);
  void destroyContext();
  // The canvas's size in CSS pixels and in device pixels.
  void canvasSize(double& cssW, double& cssH, int& deviceW, int& deviceH) const;

  // Presenter::Output
  void outputPixels(int& width, int& height) const override;
  void beginGpuFrame(const FrameTarget& target) override;
  void endGpuFrame() override;
  bool showPicture(const Image& picture, const FrameTarget& box) override;
  void leaveGpu() override;

  std::string canvas_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE glContext_ = 0;
  Presenter presenter_;
  struct PointerEvent {
    PointerKind kind;
    int id;
    bool mouse;
    double x, y;
  };
  struct KeyEvent {
    bool down;
  };
  std::vector<PointerEvent> pending_;
  std::vector<KeyEvent> keys_;
  FingerIds fingers_;
  bool mouseDown_ = false;
  bool away_ = false;
  bool running_ = false;
  bool contextLost_ = false;
  bool savesAsked_ = false;
  double lastTime_ = -1;
  double frameStart_ = 0;  // emscripten_get_now() when this frame began
};

}  // namespace eng
