#pragma once
// Numbers read from and written as text, the same on every standard library. Some (the one the
// browser build uses) lack std::from_chars and std::to_chars for floating point; these fall back
// to the C library there and keep std::from_chars' rules: the whole text must be the number, no
// leading blanks, no '+', no hexadecimal, and a value out of range is refused.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace eng {

namespace number_text_detail {
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);
// The C-library versions, used where the standard library lacks the floating-point ones; built
// everywhere so that tests can hold them against std::from_chars and std::to_chars.
std::optional<double> parseDoubleFallback(std::string_view text);
std::optional<float> parseFloatFallback(std::string_view text);
std::string shortestTextFallback(float f);
}  // namespace number_text_detail

// The whole text as a number of type T (an integer or floating type), or nullopt.
template <class T>
std::optional<T> parseNumberText(std::string_view text) {
  if constexpr (std::is_same_v<T, double>) {
    return number_text_detail::parseDouble(text);
  } else if constexpr (std::is_same_v<T, float>) {
    return number_text_detail::parseFloat(text);
  } else {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
  }
}

// The shortest text that reads back as exactly f, as std::to_chars(first, last, f) writes it.
std::string shortestText(float f);

}  // namespace eng
