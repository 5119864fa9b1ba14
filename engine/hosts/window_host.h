#pragma once
// The window host: the game in a real window on SDL2.
//
//   eng::EngineOptions engineOptions = ...;            // assets, save directory, dialogs
//   eng::WindowOptions windowOptions;                   // size and full screen, from the command line
//   eng::WindowHost host(std::move(engineOptions));
//   if (!host.open(windowOptions)) return 1;           // the frame size is now the drawable size
//   ... the game's start-up (game/window_main.cpp: app/game_session.h, which reads the frame
//       size, sets the design resolution and runs the first scene) ...
//   host.onBackground = [] { ... };                    // minimised / restored
//   host.onForeground = [] { ... };
//   host.run();                                        // until the window is closed or quit()
//
// The game runs at 60 frames of game time per second whatever the display's refresh rate: each
// pass of the SDL loop polls the events into the engine's input and calls the shared per-frame
// step (engine/hosts/frame_loop.h) with the real time that passed, which runs the game steps due
// and then draws once.
//
// Drawing (engine/hosts/presenter.h): at the window's own pixel resolution (the drawable size,
// which is larger than the window's size in points on HiDPI screens), with the 2x pictures where
// a unit covers 1.5 pixels or more. With a GPU (an OpenGL ES 2.0 context, or desktop GL 2.1 where
// ES is not offered) the GL executor draws. Without one, when the GPU fails, or where the GL is
// one that draws on the processor (llvmpipe, softpipe, SwiftShader: the software rasterizer does
// the same for a fraction of the work), the software rasterizer draws on a few threads into the
// window's own surface. One message says which renderer runs, and why software.
// A minimised window draws nothing until it is back.
//
// Input: the mouse is touch 0 (while its left button is down); touch-screen fingers are touches
// 1, 2, ... in the order they go down. Positions reach the engine in view coordinates: pixels of
// the frame the game read at start-up, origin top-left, however the window was resized since.
// Escape, Backspace and the system back key are the back key (code 6). F11 toggles full screen
// (not in a kiosk).
//
// SDL's offscreen and dummy video drivers show nothing: a host that gets only those (no display)
// fails to open, as it does with no driver at all.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/hosts/finger_ids.h"
#include "engine/hosts/host.h"
#include "engine/hosts/presenter.h"
#include "engine/media/image_codec.h"

namespace eng {

struct WindowOptions {
  int width = 1280, height = 720;  // the window's size in screen points
  bool fullscreen = false;
  std::string title = "Garage Pals";
  // A kiosk stays full screen: F11 does nothing (closing is up to onCloseRequested).
  bool kiosk = false;
  // best: the GPU, unless there is none or its GL draws on the processor (then software); gl: the
  // GPU whenever one can be had, on the processor too; software: never the GPU.
  enum class Renderer { best, gl, software } renderer = Renderer::best;
  GlOptions gl;  // tests: limits for the GL executor
};

class WindowHost : public Host, private Presenter::Output {
 public:
  explicit WindowHost(EngineOptions options);
  ~WindowHost() override;

  // Opens the window and tells the director its drawable size in pixels as the frame size. On
  // failure (no display, no renderer) logs one message and returns false.
  bool open(const WindowOptions& options);
  // Runs until the window is closed or quit() is called. perFrame runs after each game frame.
  void run(std::function<void()> perFrame = {});
  void quit() { loop_.requestStop(); }
  bool quitRequested() const { return loop_.stopRequested(); }

  // Focus lost and gained (background and foreground: Host).
  std::function<void()> onFocusLost, onFocusGained;
  // Asked when the window's close button (or the desktop's close keys) would close the window;
  // false keeps it open. Unset: the game quits. A quit from a signal or the session is not asked.
  std::function<bool()> onCloseRequested;

  void toggleFullscreen();
  SDL_Window* window() const { return window_; }
  // The last picture the software renderer drew (the window's pixels, black bands and all).
  const Image& lastFrame() const { return presenter_.lastPicture(); }
  // Whether the GPU draws (false: the software rasterizer).
  bool drawsWithGpu() const { return presenter_.drawsWithGpu(); }
  // The window's pixels as last presented, row 0 at the top (GPU only; tests: the last frame is
  // drawn again into the hidden buffer and read from there).
  bool readWindowPixels(Image& out) { return presenter_.readGpuPixels(out); }
  // Pixels per design unit of the picture in the window.
  double pixelsPerUnit() const { return presenter_.pixelsPerUnit(); }
  // Frames presented, and frames whose draw list equalled the last one (not drawn again).
  std::uint64_t framesPresented() const { return presenter_.framesPresented(); }
  std::uint64_t framesUnchanged() const { return presenter_.framesUnchanged(); }
  // Frames of game time run, and pictures drawn.
  std::uint64_t framesRun() const { return loop_.stepsRun(); }
  std::uint64_t framesDrawn() const { return presenter_.framesDrawn(); }

  // Window pixels (points, as mouse events give them) to view coordinates.
  Vec2 windowToView(Vec2 window) const;
  // Where the picture goes in the drawable area (black bands around it).
  SDL_Rect pictureRect() const;

  // Handles one event (the run loop calls it; tests may feed events).
  void handleEvent(const SDL_Event& e);
  // Draws the current frame into the window.
  void present();

 private:
  bool openGpu(const WindowOptions& options, Uint32 flags, std::string& why);
  bool openSoftware(const WindowOptions& options, Uint32 flags);
  void destroyContext();
  void closeRequested();
  void toBackground();
  void toForeground();

  // Presenter::Output
  void outputPixels(int& width, int& height) const override;
  void beginGpuFrame(const FrameTarget& target) override;
  void endGpuFrame() override;
  bool showPicture(const Image& picture, const FrameTarget& box) override;
  void leaveGpu() override;

  SDL_Window* window_ = nullptr;
  SDL_GLContext glContext_ = nullptr;
  Presenter presenter_;
  bool kiosk_ = false;
  bool minimized_ = false;
  bool mouseDown_ = false;
  FingerIds fingers_;
  bool sdlStarted_ = false;
};

}  // namespace eng
