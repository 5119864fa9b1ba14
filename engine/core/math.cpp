#include "engine/core/math.h"

#include <limits>
#include <numbers>

namespace eng {
namespace {

// pi/2 in two parts: the first 33 bits, so that k times it is exact for |k| < 2^20, and the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 2 / std::numbers::pi;
// Beyond this the angle is first brought into one turn (fmod is exact, so that is the same everywhere).
constexpr double kLargest = 1e5;

// Taylor series on [-pi/4, pi/4], far enough that the first term left out is below double's
// precision there.
double sinNear(double r) {
  double r2 = r * r;
  double p = -1.0 / 355687428096000.0;  // -1/17!
  p = p * r2 + 1.0 / 1307674368000.0;
  p = p * r2 - 1.0 / 6227020800.0;
  p = p * r2 + 1.0 / 39916800.0;
  p = p * r2 - 1.0 / 362880.0;
  p = p * r2 + 1.0 / 5040.0;
  p = p * r2 - 1.0 / 120.0;
  p = p * r2 + 1.0 / 6.0;
  return r - r * r2 * p;
}

double cosNear(double r) {
  double r2 = r * r;
  double p = 1.0 / 6402373705728000.0;  // 1/18!
  p = p * r2 - 1.0 / 20922789888000.0;
  p = p * r2 + 1.0 / 87178291200.0;
  p = p * r2 - 1.0 / 479001600.0;
  p = p * r2 + 1.0 / 3628800.0;
  p = p * r2 - 1.0 / 40320.0;
  p = p * r2 + 1.0 / 720.0;
  p = p * r2 - 1.0 / 24.0;
  p = p * r2 + 1.0 / 2.0;
  return 1.0 - r2 * p;
}

}  // namespace

SinCos sinCos(float radians) {
  double x = radians;
  if (!std::isfinite(x)) {
    float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan};
  }
  if (x == 0) return {radians, 1.0f};  // -0 keeps its sign
  if (std::fabs(x) > kLargest) x = std::fmod(x, 2 * std::numbers::pi);
  double k = std::nearbyint(x * kTwoOverPi);
  double r = (x - k * kHalfPiHigh) - k * kHalfPiLow;
  double s = sinNear(r), c = cosNear(r);
  switch (static_cast<long long>(k) & 3) {
    case 0: return {static_cast<float>(s), static_cast<float>(c)};
    case 1: return {static_cast<float>(c), static_cast<float>(-s)};
    case 2: return {static_cast<float>(-s), static_cast<float>(-c)};
    default: return {static_cast<float>(-c), static_cast<float>(s)};
  }
}

}  // namespace eng
