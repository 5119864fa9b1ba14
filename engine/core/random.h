#pragma once
// The engine's one random source. Seeded from the clock, or from --seed so runs repeat.

#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(std::uint32_t seed) : gen_(seed) {}
  void seed(std::uint32_t s) { gen_.seed(s); }
  // A fresh unsigned 32-bit number.
  std::uint32_t next32() { return static_cast<std::uint32_t>(gen_()); }
  // Uniform in [0, 1).
  float uniform01() { return static_cast<float>(next32() >> 8) * (1.0f / 16777216.0f); }
  // Uniform in [-1, 1).
  float uniformSigned() { return uniform01() * 2.0f - 1.0f; }
  std::mt19937& generator() { return gen_; }

 private:
  std::mt19937 gen_;
};

}  // namespace eng
