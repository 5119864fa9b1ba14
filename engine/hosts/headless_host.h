#pragma once
// The headless host: runs the engine without a window, frame by frame at exactly 1/60 s, with
// injected touches and keys. Tests, the scripted runner and benchmarks stand on it.

#include <functional>
#include <memory>

#include "engine/engine.h"

namespace eng {

class HeadlessHost {
 public:
  HeadlessHost(EngineOptions options, Size frame);
  ~HeadlessHost();

  Engine& engine() { return *engine_; }
  Size frameSize() const { return frame_; }

  // Advances n frames of host time; the engine runs them unless its frame loop is stopped.
  void step(int frames = 1);
  // Advances to the first frame at or after t seconds of host time.
  void advanceTo(double seconds);
  void advance(double seconds) { advanceTo(clock() + seconds); }
  // Host time: frames stepped times 1/60 s.
  double clock() const { return static_cast<double>(frames_) * kFrame; }
  std::uint64_t frames() const { return frames_; }

  // Input at view positions (frame pixels, origin top-left).
  void touchDown(int id, Vec2 view) { engine_->input().touchDown(id, view); }
  void touchMove(int id, Vec2 view) { engine_->input().touchMove(id, view); }
  void touchUp(int id, Vec2 view) { engine_->input().touchUp(id, view); }
  void key(int code) { engine_->input().keyReleased(code); }
  // GL coordinates (design units from the visible area's bottom-left) to view pixels.
  Vec2 glToView(Vec2 gl) const;

  // The app leaves the foreground and comes back: the game's callbacks run, as on a phone.
  std::function<void()> onBackground, onForeground;
  void background();
  void foreground();

  static constexpr double kFrame = 1.0 / 60.0;

 private:
  std::unique_ptr<Engine> engine_;
  Size frame_;
  std::uint64_t frames_ = 0;
};

}  // namespace eng
