#pragma once
// Runs the scenes. Replacing a scene, directly or through a fade, takes effect between frames,
// never inside a callback. A fade of d seconds goes through black: d/2 out, d/2 in. The incoming
// scene starts (its actions and schedules begin counting) when the transition starts; the outgoing
// one is destroyed when it ends. A frame is kFrameSeconds (1/60 s) of game time on every host.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/frame_time.h"
#include "engine/core/node.h"
#include "engine/core/view.h"

namespace eng {

class Director {
 public:
  Director();
  ~Director();

  // The render view, made by the game at start-up from the host's frame size.
  View* getOpenGLView() const { return view_.get(); }
  void setOpenGLView(std::unique_ptr<View> view) { view_ = std::move(view); }
  // The frame size the host reports (again whenever it changes: a window or page resized, a
  // device turned). Until the game has fixed its design resolution the view takes it at once;
  // after that the running screen keeps the size it was laid out for, and the game applies the
  // new one when it builds its next screen (app/metrics.h, takeHostFrameSize).
  void setHostFrameSize(Size s);
  Size getHostFrameSize() const { return hostFrame_; }
  // Before a design resolution is set this is the frame size in pixels; after, the design size.
  Size getWinSize() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  Vec2 convertToGL(Vec2 view) const;

  // The frame interval is fixed at kFrameSeconds: the game states it at start-up, and any other
  // value is refused with a message (the game's per-frame steps assume 60 frames a second).
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return kFrameSeconds; }
  // Pictures carry their own density (Texture::density): a content scale is accepted for callers
  // that state it.
  void setContentScaleFactor(float) {}

  void runWithScene(std::shared_ptr<Scene> scene);
  void replaceScene(std::shared_ptr<Scene> scene);
  void replaceScene(std::shared_ptr<Scene> scene, float fadeSeconds);
  Scene* getRunningScene() const { return running_.get(); }
  // The scene being faded out, during a transition.
  Scene* getOutgoingScene() const { return outgoing_.get(); }
  bool isInTransition() const { return outgoing_ != nullptr; }
  // 0 = nothing covers the picture, 1 = fully black (the middle of a fade).
  float fadeCover() const;
  // How far a fade has gone, 0 to 1 (the old scene shows below 0.5); 0 when there is none.
  float fadeProgress() const;

  // One frame of game time: the pending scene change, then time (updates, schedules, actions),
  // then the transition, then the release of removed nodes. Hosts call it through their
  // FrameLoop (engine/hosts/frame_loop.h), never directly.
  void mainLoop();
  // Seconds of game time since start (frames times the interval).
  double getTotalTime() const { return totalTime_; }
  std::uint64_t getTotalFrames() const { return frames_; }

  // Stopping the frame loop (the app in the background) freezes the game's time.
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }

  // Told of every scene replacement that is asked for: the screen's name and the fade.
  std::function<void(const std::string& name, float fade)> onSceneRequested;

  // Ends the running scene (engine shutdown).
  void end();

 private:
  void applyPending();
  static bool checkDurationValue(float seconds);
  void finishTransition();

  std::unique_ptr<View> view_;
  Size hostFrame_{1136, 640};
  std::shared_ptr<Scene> running_, outgoing_, pending_;
  float pendingFade_ = 0;
  bool hasPending_ = false;
  double fadeDuration_ = 0, fadeElapsed_ = 0;
  bool animating_ = true;
  double totalTime_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace eng
