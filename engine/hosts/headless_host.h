#pragma once
// The headless host: runs the engine without a window, frame by frame at exactly kFrameSeconds
// (1/60 s) of host time, with injected touches and keys. Each frame is one call of the shared
// per-frame step (engine/hosts/frame_loop.h), which runs one game step. It draws nothing itself:
// the runner and the tests render a frame when they want a picture. Tests, the scripted runner
// and benchmarks stand on it. The smallest host of the contract (host.h): no input of its own, no
// picture, background() and foreground() when its script says so.

#include "engine/hosts/host.h"

namespace eng {

class HeadlessHost : public Host {
 public:
  HeadlessHost(EngineOptions options, Size frame);
  ~HeadlessHost() override;

  // Advances n frames of host time; the engine runs them unless its frame loop is stopped.
  void step(int frames = 1);
  // Advances to the first frame at or after t seconds of host time.
  void advanceTo(double seconds);
  void advance(double seconds) { advanceTo(clock() + seconds); }
  // Host time: frames stepped times kFrameSeconds.
  double clock() const { return secondsOf(frames_); }
  std::uint64_t frames() const { return frames_; }

  // Input at view positions (frame pixels, origin top-left).
  void touchDown(int id, Vec2 view) { engine_->input().touchDown(id, view); }
  void touchMove(int id, Vec2 view) { engine_->input().touchMove(id, view); }
  void touchUp(int id, Vec2 view) { engine_->input().touchUp(id, view); }
  void key(int code) { engine_->input().keyReleased(code); }
  // GL coordinates (design units from the visible area's bottom-left) to view pixels.
  Vec2 glToView(Vec2 gl) const;

 private:
  std::uint64_t frames_ = 0;
};

}  // namespace eng
