#pragma once
// Fixed-step timing shared by the hosts: the game advances in frames of exactly 1/60 s.

namespace eng {
constexpr double kFrameSeconds = 1.0 / 60.0;
}
