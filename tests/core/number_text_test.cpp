// The C-library fallbacks that the browser build uses for floating-point text must read and
// write exactly what std::from_chars and std::to_chars do here.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "engine/core/number_text.h"

namespace {

using eng::number_text_detail::parseDoubleFallback;
using eng::number_text_detail::parseFloatFallback;
using eng::number_text_detail::shortestTextFallback;

// from_chars stops at the first character it cannot use and still reports success, so the end is
// checked as well: "1e" reads as 1 with the "e" left over and is refused. Out of range, as
// "1e400", is refused too.
std::optional<double> stdParse(std::string_view s) {
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string stdText(float f) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, end);
}

TEST(NumberText, FallbackParsingAcceptsAndRefusesWhatFromCharsDoes) {
  const char* cases[] = {"0",     "1",     "-1",     "0.5",   ".5",     "5.",   "1e3",  "1E-3",   "-0",
                         "12.25", "1e400", "1e-400", "",      "-",      "+1",   " 1",   "1 ",     "0x10",
                         "abc",   "1.2.3", "1e",     "--1",   "inf",    "-inf", "nan",  "3.4e38", "1e-45",
                         "0.1",   "7e-1",  "1,5",    "12345678901234567890"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    auto want = stdParse(c);
    auto got = parseDoubleFallback(c);
    ASSERT_EQ(got.has_value(), want.has_value());
    // A NaN equals nothing, itself included, so for it only acceptance is compared. The sign is
    // checked apart because -0 == 0.
    if (want && !std::isnan(*want)) {
      EXPECT_EQ(*got, *want);
      EXPECT_EQ(std::signbit(*got), std::signbit(*want));
    }
    auto f = parseFloatFallback(c);
    float fw = 0;
    // The float is parsed from the text, not narrowed from the double: rounding twice can give
    // another value, and the float range is smaller.
    auto [end, ec] = std::from_chars(c, c + std::strlen(c), fw);
    bool fok = ec == std::errc() && end == c + std::strlen(c);
    ASSERT_EQ(f.has_value(), fok);
    if (fok && !std::isnan(fw)) EXPECT_EQ(*f, fw);
  }
}

TEST(NumberText, FallbackShortestTextIsToCharsText) {
  // Several values lie near the switch between plain and exponent form, where the shorter text
  // wins: 100000 is written "1e+05" but 123456 stays "123456".
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.5f, 0.001f, 100000.0f, 1e5f, 123456.0f, 1e10f,
                               1e-7f, 3.14159f, 1234567.0f, 0.3f, 2.5e-5f,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity()};
  // The fixed seed makes a failing value come up again. Random bit patterns, unlike random numbers
  // from a range, reach all exponents, tiny and huge.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t bits = random();
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (float f : values) {
    SCOPED_TRACE(stdText(f));
    ASSERT_EQ(shortestTextFallback(f), stdText(f));
  }
}

}  // namespace
