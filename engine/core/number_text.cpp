#include "engine/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {

// libc++ before 20 has no floating-point from_chars, and before 15 no floating-point to_chars
// (the browser build's library is one of those).
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 200000
#define GP_FLOAT_FROM_CHARS 0
#else
#define GP_FLOAT_FROM_CHARS 1
#endif
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#define GP_FLOAT_TO_CHARS 0
#else
#define GP_FLOAT_TO_CHARS 1
#endif

namespace number_text_detail {
namespace {

// strtod accepts more than from_chars does: refuse what from_chars would.
bool fromCharsShape(std::string_view text) {
  std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty()) return false;
  char c = digits.front();
  if (!(c >= '0' && c <= '9') && c != '.' && c != 'i' && c != 'I' && c != 'n' && c != 'N') return false;
  if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return false;
  return true;
}

template <class T>
std::optional<T> parseFallback(std::string_view text) {
  if (!fromCharsShape(text)) return std::nullopt;
  std::string copy(text);
  char* end = nullptr;
  errno = 0;
  T value = std::is_same_v<T, float> ? std::strtof(copy.c_str(), &end) : std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
  return value;
}

#if GP_FLOAT_FROM_CHARS
template <class T>
std::optional<T> parseStd(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
#endif

}  // namespace

std::optional<double> parseDoubleFallback(std::string_view text) { return parseFallback<double>(text); }
std::optional<float> parseFloatFallback(std::string_view text) { return parseFallback<float>(text); }

#if GP_FLOAT_FROM_CHARS
std::optional<double> parseDouble(std::string_view text) { return parseStd<double>(text); }
std::optional<float> parseFloat(std::string_view text) { return parseStd<float>(text); }
#else
std::optional<double> parseDouble(std::string_view text) { return parseFallback<double>(text); }
std::optional<float> parseFloat(std::string_view text) { return parseFallback<float>(text); }
#endif

std::string shortestTextFallback(float f) {
  if (std::isnan(f)) return std::signbit(f) ? "-nan" : "nan";
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
  if (f == 0) return std::signbit(f) ? "-0" : "0";
  // The fewest significant digits that read back exactly, in scientific form: "d.ddde+XX".
  char sci[64];
  for (int precision = 0; precision < 9; ++precision) {
    std::snprintf(sci, sizeof sci, "%.*e", precision, static_cast<double>(f));
    if (std::strtof(sci, nullptr) == f) break;
  }
  std::string s(sci);
  std::string sign = s.front() == '-' ? "-" : "";
  if (!sign.empty()) s.erase(0, 1);
  auto e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  // to_chars' scientific form has at least two exponent digits.
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  std::string scientific = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + exp;
  // The same digits in fixed form.
  std::string fixed;
  int n = static_cast<int>(digits.size());
  if (exponent >= n - 1) {
    // A whole number: to_chars writes its exact digits, not the shortest ones padded with zeros.
    char whole[64];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(f)));
    fixed = whole;
  } else if (exponent >= 0) {
    auto point = static_cast<size_t>(exponent + 1);
    fixed = digits.substr(0, point) + "." + digits.substr(point);
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  // The shorter one; fixed on a tie, as to_chars does.
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

}  // namespace number_text_detail

std::string shortestText(float f) {
#if GP_FLOAT_TO_CHARS
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
#else
  return number_text_detail::shortestTextFallback(f);
#endif
}

}  // namespace eng
