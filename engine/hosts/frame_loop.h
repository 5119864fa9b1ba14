#pragma once
// The per-frame step every host calls, so that the window, the headless runner and the browser
// run the game the same way. One call of frame() is one frame of the host:
//
//   1. the host has already handed this frame's input to the engine (touches, keys);
//   2. game steps of exactly kFrameSeconds run for the real time that has passed: none when less
//      than a step is due, several in a row when the host fell behind (after a stall at most
//      kMaxCatchUp of game time is made up; the rest is dropped rather than raced through);
//      afterStep runs after each of them;
//   3. if any step ran, draw runs once (the frames made up are run but not drawn).
//
//   eng::FrameLoop loop(engine);
//   loop.draw = [&] { present(); };
//   double elapsed = eng::kFrameSeconds;            // the first frame runs at once
//   while (!loop.stopRequested()) {
//     pollInput();                                   // into engine.input()
//     loop.frame(elapsed);
//     elapsed = secondsSinceLastCall();
//   }
//
// The headless host calls frame(kFrameSeconds) once per frame of its script's clock, which runs
// exactly one step each time. A browser calls frame() from its animation-frame callback.

#include <cstdint>
#include <functional>

#include "engine/core/frame_time.h"

namespace eng {

class Engine;

class FrameLoop {
 public:
  // Game time made up at most after a stall (a debugger, a suspended laptop).
  static constexpr double kMaxCatchUp = 0.25;

  explicit FrameLoop(Engine& engine) : engine_(engine) {}

  // One host frame after `elapsedSeconds` of real time. Returns the number of game steps run.
  int frame(double elapsedSeconds);
  // Real time until the next game step is due (0 when one is due now).
  double secondsUntilNextStep() const;

  // Once asked to stop, frame() runs no more steps (the host then leaves its loop).
  void requestStop() { stop_ = true; }
  void resume() { stop_ = false; }
  bool stopRequested() const { return stop_; }

  std::function<void()> afterStep;  // after each game step
  std::function<void()> draw;       // once per frame that ran a step

  std::uint64_t stepsRun() const { return steps_; }
  std::uint64_t framesDrawn() const { return drawn_; }

 private:
  Engine& engine_;
  double pending_ = 0;  // real time not yet turned into game steps
  bool stop_ = false;
  std::uint64_t steps_ = 0, drawn_ = 0;
};

}  // namespace eng
