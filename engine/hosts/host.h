#pragma once
// The host contract: what every host of the engine provides. A host is the one place where the
// engine meets a platform: a window system (WindowHost, SDL2), a browser page (WebHost,
// emscripten), a test's or a script's clock (HeadlessHost). A new host derives from Host and fills
// in, in this order:
//
//   1. Files and audio. Before the engine is made: eng::setFileService(...) where files live
//      elsewhere than on a disk (the browser's store). In the EngineOptions the host's maker
//      fills: the asset and save folders, the audio backend (SdlMixerAudio, WebAudio; none: the
//      silent recording one) and the dialogs (the game's own, game::GameDialogs).
//   2. The frame size, in pixels, once at open and before the game's start-up: setFrameSize()
//      (the director fixes the design resolution and the visible area from it); again whenever
//      the output's size changes, which the game applies from the next screen it builds (the
//      running one stays as it was laid out, whole in the letterbox). The pixels per
//      design unit come from the letterbox: a drawing host's Presenter gives them to the
//      texture cache (which then loads the 2x pictures where a unit covers 1.5 pixels or more).
//   3. Input, into engine().input(), as the platform gives it: the mouse is touch 0 while its main
//      button is down, fingers are touches 1, 2, ... in the order they go down (FingerIds);
//      positions in view coordinates, through the same letterbox as the drawing
//      (Presenter::toView); the back key (Escape, Backspace, the system's back) is keys::back.
//   4. Frames: one call of frameLoop().frame(seconds since the last call) per frame of the
//      platform; it runs the game steps due and then its draw hook, once.
//   5. Present, in the draw hook: a drawing host keeps a Presenter and gives it a
//      Presenter::Output (the output's pixel size; its GL context made current, swapped and let
//      go; a software picture shown in a box). At open it tries the GPU (Presenter::tryGpu) and
//      says which renderer draws (Presenter::announce). Each frame it first takes in the pictures
//      decoded ahead for the screens to come, giving what is left of the frame's first
//      milliseconds to decoding where there are no worker threads,
//      engine().textures().pump(TextureCache::decodeAheadMsLeft(msSoFar)), then calls
//      Presenter::present() (the swap, which may wait for the display, comes last). A host that
//      does not draw still calls pump(0) once a frame, which lets go of the pictures left behind.
//   6. Background and foreground: background() when the platform hides the game (minimised, the
//      tab hidden, the app sent away), foreground() when it shows it again, once each per change;
//      the game session sets onBackground and onForeground.
//   7. Quit: frameLoop().requestStop() when the game asks (the session's quit) or the platform
//      closes; a host with a loop of its own then returns from it.
//
// Everything else (the game's start-up, its screens, the exit question) is the same on every host
// and lives above it (app/game_session.h).

#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/hosts/frame_loop.h"

namespace eng {

class Host {
 public:
  explicit Host(EngineOptions options);
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Engine& engine() { return *engine_; }
  FrameLoop& frameLoop() { return loop_; }
  // The frame size told to the director at open, in pixels.
  Size frameSize() const { return frame_; }

  // The app goes to the background and comes back (the game session's callbacks).
  std::function<void()> onBackground, onForeground;
  void background() {
    if (onBackground) onBackground();
  }
  void foreground() {
    if (onForeground) onForeground();
  }

 protected:
  // Tells the director the frame size (before the game's start-up reads it).
  void setFrameSize(Size frame);

  std::unique_ptr<Engine> engine_;
  FrameLoop loop_;
  Size frame_;
};

}  // namespace eng
