// Which links may leave the game: the same rule on every system.
#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlOpenerTest, OnlyHttpAndHttpsLinksWithAHostAreOpenable) {
  struct Case {
    const char* url;
    bool openable;
  };
  // Shell metacharacters alone do not refuse a link; the same link with a space in place of ${IFS}
  // fails.
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=org.garagepals", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"hTtP://example.org:8080/path#frag", true},
      {"https://user@example.org/", true},
      {"https://[2001:db8::1]/", true},
      {"https://x.org/?a=1;touch${IFS}/tmp/pwned&b=$(id)", true},  // odd, but harmless as one argument
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"ftp://example.org/", false},
      {"mailto:kid@example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"https://?q=1", false},
      {"https://user@/", false},
      {"https://:80/", false},
      {"https://[/", false},
      {"http:example.org", false},
      {"https://x.org/?a=1;touch /tmp/pwned&b=$(id)", false},  // a space
      {"https://x.org/\n--help", false},
      {"https://x.org/\t", false},
      {"https://x.org/\x7f", false},
      {" https://x.org/", false},
      {"-https://x.org/", false},
  };
  // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
  for (const auto& c : cases) EXPECT_EQ(eng::isOpenableUrl(c.url), c.openable) << c.url;
}

}  // namespace
