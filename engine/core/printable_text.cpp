/*
 * Walks the text byte by byte, escaping ASCII controls directly and letting utf8SequenceAt decide
 * whether a byte from 0x80 up starts a sequence to copy whole.
 */
#include "engine/core/printable_text.h"

#include <cstdio>

namespace eng {

std::size_t utf8SequenceAt(std::string_view s, std::size_t i) {
  // Past the end this gives 0, which fails the range checks below, so a sequence cut short is
  // refused without reading outside s.
  auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  unsigned c = byte(i);
  std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0) return 0;
  unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  // E0 and F0 would otherwise admit overlong forms, ED surrogates, and F4 values beyond U+10FFFF.
  if (c == 0xE0) lo = 0xA0;
  else if (c == 0xED) hi = 0x9F;
  else if (c == 0xF0) lo = 0x90;
  else if (c == 0xF4) hi = 0x8F;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

std::string printableText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char buf[8];
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      std::size_t n = utf8SequenceAt(s, i);
      if (n == 0) {
        // Only this byte is consumed, so a cut-short E2 82 becomes \xE2\x82.
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
      } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
        // U+0080 to U+009F: the C1 controls, which some terminals obey.
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(s[i + 1]));
        out += buf;
        ++i;
      } else {
        out.append(s, i, n);
        i += n - 1;
      }
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace eng
