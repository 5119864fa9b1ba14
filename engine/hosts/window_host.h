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
// Drawing: with a GPU (an OpenGL ES 2.0 context, or desktop GL 2.1 where ES is not offered) the
// draw list is executed by the GL executor at the window's own pixel resolution (the drawable
// size, which is larger than the window's size in points on HiDPI screens), and off-screen
// canvases live on the GPU; pictures of the 2x set are loaded when a design unit covers 1.5
// pixels or more. Without one, or when the GPU fails (a shader that does not link, a picture too
// large for it), the software rasterizer draws the visible area at one pixel per design unit and
// SDL scales that picture to the window. One message says which renderer runs. Either way the
// picture keeps its aspect (black bands when the window's shape changes); a frame whose draw
// list equals the last one drawn is neither drawn nor presented again; a window of 1 x 1 pixel
// or a minimised one draws nothing until it is back.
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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/hosts/frame_loop.h"
#include "engine/media/image_codec.h"
#include "engine/render/gl_executor.h"
#include "engine/render/scene_renderer.h"

namespace eng {

struct WindowOptions {
  int width = 1280, height = 720;  // the window's size in screen points
  bool fullscreen = false;
  std::string title = "Garage Pals";
  // A kiosk stays full screen: F11 does nothing (closing is up to onCloseRequested).
  bool kiosk = false;
  // gl: the GPU when one can be had (the software rasterizer otherwise); software: never the GPU.
  enum class Renderer { gl, software } renderer = Renderer::gl;
  // With the software renderer: "software" forces SDL's software scaler (tests compare its
  // pixels); empty picks the best.
  std::string renderDriver;
  GlOptions gl;  // tests: limits for the GL executor
};

class WindowHost {
 public:
  explicit WindowHost(EngineOptions options);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  Engine& engine() { return *engine_; }

  // Opens the window and tells the director its drawable size in pixels as the frame size. On
  // failure (no display, no renderer) logs one message and returns false.
  bool open(const WindowOptions& options);
  // Runs until the window is closed or quit() is called. perFrame runs after each game frame.
  void run(std::function<void()> perFrame = {});
  void quit() { loop_.requestStop(); }
  bool quitRequested() const { return loop_.stopRequested(); }
  bool isOpen() const { return window_ != nullptr; }

  // The app goes to the background (minimised) and comes back; focus lost and gained.
  std::function<void()> onBackground, onForeground, onFocusLost, onFocusGained;
  // Asked when the window's close button (or the desktop's close keys) would close the window;
  // false keeps it open. Unset: the game quits. A quit from a signal or the session is not asked.
  std::function<bool()> onCloseRequested;

  void toggleFullscreen();
  SDL_Window* window() const { return window_; }
  // The frame size read at start-up (drawable pixels).
  Size frameSize() const { return frame_; }
  // The last picture the software renderer drew (the visible area, one pixel per design unit).
  const Image& lastFrame() const { return picture_; }
  // Whether the GPU draws (false: the software rasterizer).
  bool drawsWithGpu() const { return glContext_ != nullptr; }
  // The window's pixels as last presented, row 0 at the top (GPU only; tests: the last frame is
  // drawn again into the hidden buffer and read from there).
  bool readWindowPixels(Image& out);
  // Pixels per design unit of the picture in the window.
  double pixelsPerUnit() const;
  // Frames presented, and frames whose draw list equalled the last one (not drawn again).
  std::uint64_t framesPresented() const { return framesPresented_; }
  std::uint64_t framesUnchanged() const { return framesUnchanged_; }
  // Frames of game time run, and pictures drawn.
  std::uint64_t framesRun() const { return loop_.stepsRun(); }
  std::uint64_t framesDrawn() const { return framesDrawn_; }

  // Window pixels (points, as mouse events give them) to view coordinates.
  Vec2 windowToView(Vec2 window) const;
  // Where the picture goes in the drawable area (black bands around it).
  SDL_Rect pictureRect() const;

  // Handles one event (the run loop calls it; tests may feed events).
  void handleEvent(const SDL_Event& e);
  // Draws the current frame into the window.
  void present();

 private:
  int touchIdFor(SDL_FingerID finger, bool create);
  // The drawable size, and the picture's box in it with the design units it shows.
  struct Layout {
    int dw = 0, dh = 0;
    SDL_Rect rect{0, 0, 0, 0};
    double unitsW = 0, unitsH = 0;
  };
  Layout layout() const;
  bool openGpu(const WindowOptions& options, Uint32 flags, std::string& why);
  bool openSoftware(const WindowOptions& options, Uint32 flags);
  void closeGpu();
  void fallBackToSoftware(const std::string& why);
  // Builds this frame's draw list into list_; false when there is nothing to draw: a window too
  // small to show anything, or the same list at the same size as the one on screen.
  bool buildChangedFrame(const Layout& l);
  // The list just drawn becomes the one on screen.
  void keepAsShown(const Layout& l);
  void presentGpu();
  void presentSoftware();

  std::unique_ptr<Engine> engine_;
  FrameLoop loop_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
  Size frame_;
  SceneRenderer renderer_;
  Image picture_;
  bool kiosk_ = false;
  void closeRequested();
  SDL_GLContext glContext_ = nullptr;
  GlExecutor gl_;
  DrawList list_, shown_;  // this frame's list and the one on screen
  int shownW_ = 0, shownH_ = 0;
  bool redraw_ = true;      // the window's pixels may be gone (exposed, resized, restored)
  std::uint64_t framesPresented_ = 0, framesUnchanged_ = 0;
  bool minimized_ = false;
  bool mouseDown_ = false;
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
  std::uint64_t framesDrawn_ = 0;
  bool sdlStarted_ = false;
};

}  // namespace eng
