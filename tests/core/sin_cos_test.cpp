// The engine's one sine and cosine: as close as the float can be to the true values, over every
// angle the game turns by and far beyond, and the same bits whatever C library the game runs on.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "engine/core/math.h"

namespace {

// How many floats lie between a and b.
long long ulps(float a, float b) {
  auto key = [](float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? static_cast<long long>(std::numeric_limits<std::int32_t>::min()) - i : static_cast<long long>(i);
  };
  return std::llabs(key(a) - key(b));
}

TEST(SinCos, IsWithinOneFloatOfTheTrueValueFromSmallAnglesToLargeOnes) {
  // Steps that land on every kind of angle: tiny, near the quarter turns, whole turns, large.
  long long worstSin = 0, worstCos = 0;
  for (double x = -20000.0; x <= 20000.0; x += 0.37371) {
    float f = static_cast<float>(x);
    eng::SinCos sc = eng::sinCos(f);
    worstSin = std::max(worstSin, ulps(sc.sin, static_cast<float>(std::sin(static_cast<double>(f)))));
    worstCos = std::max(worstCos, ulps(sc.cos, static_cast<float>(std::cos(static_cast<double>(f)))));
  }
  for (float f = 1e-30f; f < 10.0f; f *= 1.37f) {
    for (float g : {f, -f}) {
      eng::SinCos sc = eng::sinCos(g);
      worstSin = std::max(worstSin, ulps(sc.sin, static_cast<float>(std::sin(static_cast<double>(g)))));
      worstCos = std::max(worstCos, ulps(sc.cos, static_cast<float>(std::cos(static_cast<double>(g)))));
    }
  }
  EXPECT_LE(worstSin, 1);
  EXPECT_LE(worstCos, 1);
}

TEST(SinCos, KeepsTheSignOfZeroTheQuarterTurnsAndGivesNanForWhatIsNoAngle) {
  EXPECT_EQ(eng::sinCos(0.0f).sin, 0.0f);
  EXPECT_EQ(eng::sinCos(0.0f).cos, 1.0f);
  EXPECT_TRUE(std::signbit(eng::sinCos(-0.0f).sin));
  constexpr float kQuarter = std::numbers::pi_v<float> / 2;
  EXPECT_EQ(eng::sinCos(kQuarter).sin, 1.0f);
  EXPECT_EQ(eng::sinCos(-kQuarter).sin, -1.0f);
  EXPECT_EQ(eng::sinCos(2 * kQuarter).cos, -1.0f);
  EXPECT_NEAR(eng::sinCos(1e9f).sin, std::sin(1e9), 1e-6);  // reduced into one turn first
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    EXPECT_TRUE(std::isnan(eng::sinCos(bad).sin)) << bad;
    EXPECT_TRUE(std::isnan(eng::sinCos(bad).cos)) << bad;
  }
}

}  // namespace
