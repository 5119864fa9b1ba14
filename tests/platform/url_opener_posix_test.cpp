// Opening links on POSIX: the opener program gets the link as one argument of its own, started
// without a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/platform/url_opener.h"
#include "platform/test_support.h"

namespace fs = std::filesystem;
using testing_support::ErrorLog;
using testing_support::readText;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

TEST(UrlOpenerTest, RefusedLinksStartNothingAndLogOneMessageEach) {
  ScratchDir dir;
  ErrorLog errors;
  const std::string marker = dir / "started";
  const std::string opener = dir / "opener.sh";
  writeText(opener, "#!/bin/sh\ntouch '" + marker + "'\n");
  chmod(opener.c_str(), 0755);
  for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "data:,hi"}) {
    errors.messages.clear();
    EXPECT_FALSE(eng::openUrlWithSystem(url, opener)) << url;
    ASSERT_EQ(errors.count(), 1u) << url;
    EXPECT_NE(errors.messages[0].find(std::string("\"") + url + "\""), std::string::npos) << errors.messages[0];
  }
  // A refused link returns before anything is spawned, so an accepted one shows the opener works.
  EXPECT_TRUE(eng::openUrlWithSystem("https://example.org/", opener));
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(marker));
}

TEST(UrlOpenerTest, ShellMetacharactersReachTheOpenerAsOneArgumentAndRunNothing) {
  ScratchDir dir;
  ErrorLog errors;
  const std::string out = dir / "argv";
  const std::string pwned = dir / "pwned";
  const std::string opener = dir / "opener.sh";
  // The script writes its argument count and each argument, then moves the result into place.
  writeText(opener,
            "#!/bin/sh\n"
            "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + out + ".part'\n"
            "mv '" + out + ".part' '" + out + "'\n");
  chmod(opener.c_str(), 0755);

  const std::string url = "https://x.org/?a=1;touch${IFS}" + pwned + "&b=$(touch${IFS}" + pwned +
                          ")|`touch${IFS}" + pwned + "`'\"&&touch${IFS}" + pwned;
  ASSERT_TRUE(eng::isOpenableUrl(url));
  ASSERT_TRUE(eng::openUrlWithSystem(url, opener)) << errors.joined();
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(readText(out), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(pwned));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST(UrlOpenerTest, MissingOpenerProgramLogsOneMessageNamingIt) {
  ErrorLog errors;
  EXPECT_FALSE(eng::openUrlWithSystem("https://example.org/", "gp-no-such-opener"));
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.messages[0].find("gp-no-such-opener"), std::string::npos) << errors.messages[0];
}

}  // namespace
