// The system-wide defaults file: its lines become arguments before the command line's, unknown
// keys are named and ignored, and a damaged or unreadable file gives one message and no defaults.

#include "app/system_defaults.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "platform/test_support.h"

namespace {

using game::parseSystemDefaults;
using testing_support::ErrorLog;
using testing_support::ScratchDir;
using Args = std::vector<std::string>;

// The text holds what the parser must tolerate: a comment, an empty line, leading spaces, an
// equals sign with and without spaces, and one line ending in CR LF. A switch set to true or yes
// becomes a bare flag, one set to off adds nothing, and a key with a value becomes two arguments,
// in file order.
TEST(SystemDefaults, KeysBecomeArgumentsThatTheCommandLineOverrides) {
  ErrorLog errors;
  auto d = parseSystemDefaults(
      "# a classroom\n\n  kiosk = true\nmute=yes\nno-links = off\nwindow = 1024x768\r\npictures = /srv/cars\n",
      "/etc/xdg/garagepals/garagepals.conf");
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
  EXPECT_EQ(d.args, (Args{"--kiosk", "--mute", "--window", "1024x768", "--pictures", "/srv/cars"}));

  // Both sources go through one parse with the file's arguments in front. The later --window
  // 800x600 then replaces 1024x768, and --no-pictures empties the folder that --pictures had set.
  // Kiosk mode, which the command line does not mention, stays on.
  Args all = d.args;
  for (const char* a : {"--window", "800x600", "--no-pictures"}) all.push_back(a);
  auto o = game::parseCommandLine(all).options;
  EXPECT_TRUE(o.kiosk);
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_TRUE(o.noPictures);
  EXPECT_EQ(o.picturesDir, "");
}

TEST(SystemDefaults, UnknownKeysAreNamedOnceEachAndIgnored) {
  ErrorLog errors;
  // The unknown keys stand on both sides of a good one, so the test also shows that reading goes
  // on after each of them.
  auto d = parseSystemDefaults("volume = 11\nmute = true\nseed = 4\n", "/etc/gp.conf");
  EXPECT_EQ(d.args, (Args{"--mute"}));
  ASSERT_EQ(errors.count(), 2u) << errors.joined();
  EXPECT_NE(errors.messages[0].find("\"volume\""), std::string::npos) << errors.messages[0];
  EXPECT_NE(errors.messages[0].find("/etc/gp.conf"), std::string::npos);
  EXPECT_NE(errors.messages[1].find("\"seed\""), std::string::npos) << errors.messages[1];
}

// Damage anywhere drops the whole file, including good lines before it: "mute = true" followed by
// a bare "kiosk" must give no arguments at all, not --mute alone.
TEST(SystemDefaults, ADamagedFileGivesOneMessageAndTheBuiltInDefaults) {
  struct Case {
    const char* text;
    const char* names;  // what the message must name besides the file
  } cases[] = {
      {"mute = true\nkiosk\n", "line 2"},
      {"kiosk = maybe\n", "maybe"},
      {"mute = true\nwindow = 1x16384\n", "1x16384"},
      {"pictures =\n", "pictures"},
      {"mute = true\nwindow = big\n", "big"},
  };
  for (const auto& c : cases) {
    // A new log for each case, so that the count of one belongs to this text and not to an earlier
    // one.
    ErrorLog errors;
    auto d = parseSystemDefaults(c.text, "/etc/xdg/garagepals/garagepals.conf");
    EXPECT_TRUE(d.args.empty()) << c.text;
    ASSERT_EQ(errors.count(), 1u) << c.text << errors.joined();
    EXPECT_NE(errors.messages[0].find("/etc/xdg/garagepals/garagepals.conf"), std::string::npos);
    EXPECT_NE(errors.messages[0].find(c.names), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("built-in defaults"), std::string::npos) << errors.messages[0];
  }
}

// XDG_CONFIG_DIRS belongs to the whole process, so the fixture saves it before each test and puts
// it back afterwards; otherwise later tests would look in scratch folders.
class SystemDefaultsFileTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string old;
  // Tells a variable that was unset from one that was set but empty, since the two are restored in
  // different ways.
  bool had = false;
  void SetUp() override {
    if (const char* v = getenv("XDG_CONFIG_DIRS")) old = v, had = true;
  }
  void TearDown() override {
    if (had) setenv("XDG_CONFIG_DIRS", old.c_str(), 1);
    else unsetenv("XDG_CONFIG_DIRS");
  }
};

TEST_F(SystemDefaultsFileTest, IsFoundInTheFirstConfigFolderThatHasIt) {
  std::filesystem::create_directories(dir / "second/garagepals");
  std::filesystem::create_directories(dir / "third/garagepals");
  std::ofstream(dir / "second/garagepals/garagepals.conf") << "no-links = true\n";
  std::ofstream(dir / "third/garagepals/garagepals.conf") << "mute = true\n";
  // The search meets a relative entry, then a folder that was never created, then two that hold
  // the file. The result must be --no-links alone: settings from the third folder are not merged
  // in.
  std::string dirs = "relative/ignored:" + (dir / "first") + ":" + (dir / "second") + ":" + (dir / "third");
  setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);
  ErrorLog errors;
  auto d = game::readSystemDefaults();
  EXPECT_EQ(d.file, dir / "second/garagepals/garagepals.conf");
  EXPECT_EQ(d.args, (Args{"--no-links"}));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();

  // An empty file name is how the caller learns that nothing was found. The same log is still in
  // use, so the zero below covers both reads.
  setenv("XDG_CONFIG_DIRS", (dir / "first").c_str(), 1);
  EXPECT_TRUE(game::readSystemDefaults().file.empty());
  EXPECT_EQ(errors.count(), 0u) << "no file is not a fault";
}

TEST_F(SystemDefaultsFileTest, AnUnreadableFileIsNamedOnce) {
  // A folder cannot be read as a file even by root, whom permission bits would not stop. On Linux
  // opening it may succeed and only the reading fail.
  std::filesystem::create_directories(dir / "etc/garagepals/garagepals.conf");  // a folder in its place
  setenv("XDG_CONFIG_DIRS", (dir / "etc").c_str(), 1);
  ErrorLog errors;
  auto d = game::readSystemDefaults();
  EXPECT_TRUE(d.args.empty());
  ASSERT_EQ(errors.count(), 1u) << errors.joined();
  EXPECT_NE(errors.messages[0].find(dir / "etc/garagepals/garagepals.conf"), std::string::npos) << errors.messages[0];
}

}  // namespace
