#pragma once
// Game time runs in frames of exactly 1/60 s on every host, whatever the display's refresh rate:
// the game's per-frame steps (the road scroll) assume it. This is the one place that says so and
// the one place that turns seconds into frames and back.
//
//   eng::framesToReach(0.5)    // 30: the first frame at or after 0.5 s
//   eng::framesNearest(0.51)   // 31: the whole number of frames closest to 0.51 s
//   eng::secondsOf(30)         // 0.5

#include <cmath>
#include <cstdint>

namespace eng {

constexpr int kFramesPerSecond = 60;
constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// Frames from time 0 up to the first frame at or after `seconds` (a time that lies a hair below
// a frame, from adding up decimal waits, counts as that frame).
inline std::int64_t framesToReach(double seconds) {
  return static_cast<std::int64_t>(std::ceil(seconds * kFramesPerSecond - 1e-6));
}

// The whole number of frames nearest to `seconds`.
inline std::int64_t framesNearest(double seconds) { return std::llround(seconds * kFramesPerSecond); }

// The time of the end of frame n, counted from 0.
constexpr double secondsOf(std::uint64_t frames) { return static_cast<double>(frames) * kFrameSeconds; }

}  // namespace eng
