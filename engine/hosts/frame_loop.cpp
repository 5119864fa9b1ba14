#include "engine/hosts/frame_loop.h"

#include <algorithm>

#include "engine/engine.h"

namespace eng {
namespace {
// Real time within this of a whole step counts as a whole step (timer jitter).
constexpr double kStepSlack = 1e-6;
}  // namespace

int FrameLoop::frame(double elapsedSeconds) {
  if (!(elapsedSeconds > 0)) elapsedSeconds = 0;  // a clock that went back, or not a number
  pending_ = std::min(pending_ + elapsedSeconds, kMaxCatchUp);
  int ran = 0;
  while (pending_ >= kFrameSeconds - kStepSlack && !stop_) {
    engine_.director().mainLoop();
    ++steps_;
    ++ran;
    pending_ -= kFrameSeconds;
    if (afterStep) afterStep();
  }
  if (ran > 0 && draw) {
    draw();
    ++drawn_;
  }
  return ran;
}

double FrameLoop::secondsUntilNextStep() const { return std::max(0.0, kFrameSeconds - pending_); }

}  // namespace eng
