// The event log's strings: well-formed UTF-8 passes as it is, every other byte is written as
// \xHH, so that every line is valid JSON whatever a file name holds.

#include "app/json_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, InvalidUtf8IsEscapedAndValidUtf8Kept) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97\""},
      {"a\"b\\c\n\x01", R"("a\"b\\c\n\u0001")"},
      {"\xFF.png", R"("\\xFF.png")"},                    // not a lead byte
      {"\x80", R"("\\x80")"},                            // a lone continuation byte
      {"\xC0\xAF", R"("\\xC0\\xAF")"},                   // an overlong '/'
      {"\xED\xA0\x80", R"("\\xED\\xA0\\x80")"},          // a surrogate
      {"\xF4\x90\x80\x80", R"("\\xF4\\x90\\x80\\x80")"},  // beyond U+10FFFF
      {"\xE2\x82", R"("\\xE2\\x82")"},                   // cut short at the end
      {"\xE2\x82x", R"("\\xE2\\x82x")"},                 // cut short by an ASCII byte
      {"\xC3\xA9\xFF\xC3\xA9", "\"\xC3\xA9\\\\xFF\xC3\xA9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(game::jsonString(c.in), c.out) << c.in;
}

}  // namespace
