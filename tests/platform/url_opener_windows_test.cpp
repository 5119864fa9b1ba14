// Opening links on Windows: a given program gets the link as one argument of its own, whatever
// quotes, carets, percent signs or backslashes it holds, started without a shell; characters
// outside the URL's own set reach it percent-encoded; a refused link starts nothing.

#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/test_support.h"

namespace fs = std::filesystem;
using testing_support::ErrorLog;
using testing_support::readText;
using testing_support::ScratchDir;

namespace {

// tests/support/record_arguments_windows.cpp: writes its arguments, one a line, to the file that
// GP_RECORD_ARGUMENTS names.
const std::string kRecorder = std::string(GP_TEST_BINARY_DIR) + "/tests/record_arguments.exe";

// The recorder is a process of its own, started by the system: on a busy machine under Wine it can
// take several seconds to start, so this waits up to half a minute (and no longer than it must).
std::string recorded(const std::string& file) {
  for (int i = 0; i < 3000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return readText(file);
}

TEST(WindowsUrlOpenerTest, TheLinkIsOneArgumentAndOnlyItsStrayCharactersAreEncoded) {
  ScratchDir dir;
  ErrorLog errors;
  struct Case {
    std::string url, arrives;
  } cases[] = {
      {"https://example.org/store?id=org.garagepals&x=%20y#top", "https://example.org/store?id=org.garagepals&x=%20y#top"},
      {"https://x.org/\"&calc.exe&\"", "https://x.org/%22&calc.exe&%22"},
      {"https://x.org/a\\\"b^c|d<e>f%g", "https://x.org/a%5C%22b%5Ec%7Cd%3Ce%3Ef%25g"},
      {"https://x.org/\\", "https://x.org/%5C"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::string file = dir / ("args" + std::to_string(++k));
    testing_support::setEnv("GP_RECORD_ARGUMENTS", file.c_str());
    ASSERT_TRUE(eng::isOpenableUrl(c.url));
    ASSERT_TRUE(eng::openUrlWithSystem(c.url, kRecorder)) << errors.joined();
    EXPECT_EQ(recorded(file), c.arrives + "\n");
  }
  testing_support::setEnv("GP_RECORD_ARGUMENTS", nullptr);
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST(WindowsUrlOpenerTest, RefusedLinksAndAMissingProgramEachGiveOneMessageAndStartNothing) {
  ErrorLog errors;
  for (const char* url : {"", "file:///C:/Windows/win.ini", "javascript:alert(1)", "ms-settings:"}) {
    errors.messages.clear();
    EXPECT_FALSE(eng::openUrlWithSystem(url, kRecorder)) << url;
    ASSERT_EQ(errors.count(), 1u) << url;
    EXPECT_NE(errors.messages[0].find(std::string("\"") + url + "\""), std::string::npos) << errors.messages[0];
  }
  errors.messages.clear();
  EXPECT_FALSE(eng::openUrlWithSystem("https://example.org/", "C:/no/such/opener.exe"));
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.messages[0].find("C:/no/such/opener.exe"), std::string::npos) << errors.messages[0];
}

}  // namespace
