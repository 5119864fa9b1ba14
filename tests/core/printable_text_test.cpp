// Text from outside shown on a terminal: control characters and stray bytes become escapes, so a
// name can neither steer the terminal nor cut a message short; everything printable stays.

#include "engine/core/printable_text.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace {

using eng::printableText;

TEST(PrintableText, ControlCharactersAndStrayBytesAreEscapedAndTextStaysAsItIs) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain /path/to/Garage Pals", "plain /path/to/Garage Pals"},
      {"C:\\Users\\Pat", "C:\\Users\\Pat"},
      {"Grüße, 車 🚗", "Grüße, 車 🚗"},
      {"red\x1b[31mtext\x1b[0m", "red\\u001b[31mtext\\u001b[0m"},
      {std::string("cut\0short", 9), "cut\\u0000short"},
      {"bell\a tab\t line\n return\r del\x7f", "bell\\u0007 tab\\t line\\n return\\r del\\u007f"},
      {"title\x1b]0;owned\x07", "title\\u001b]0;owned\\u0007"},
      {"c1 \xc2\x9b" "31m and nbsp \xc2\xa0", "c1 \\u009b31m and nbsp \xc2\xa0"},
      {"latin-1 \xe9t\xe9", "latin-1 \\xE9t\\xE9"},
      {"cut short \xe8\xbb", "cut short \\xE8\\xBB"},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.in), c.out) << c.out;
}

// What the log prints on stderr is escaped the same way, all of it, NUL and all.
TEST(PrintableText, TheLogPrintsMessagesEscaped) {
#ifdef _WIN32
  GTEST_SKIP() << "stderr is caught here the POSIX way";
#else
  eng::log::setEchoToStderr(true);
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  ASSERT_TRUE(capture);
  int saved = dup(fileno(stderr));
  dup2(fileno(capture), fileno(stderr));
  eng::log::print(std::string("bad \x1b[2J folder\0 name", 21));
  eng::log::error("damaged \x1b]0;x\x07 file");
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  std::rewind(capture);
  std::string text;
  char buf[256];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, capture)) text.append(buf, n);
  std::fclose(capture);
  EXPECT_EQ(text,
            "garagepals: bad \\u001b[2J folder\\u0000 name\n"
            "garagepals: error: damaged \\u001b]0;x\\u0007 file\n");
#endif
}

}  // namespace
