// The system-wide defaults file fails closed: its lines become arguments before the command
// line's, each bad line is named once and skipped while the good ones apply, a restricting switch
// that any line asks for (or leaves in doubt) stays on, and a file that cannot be used at all gives
// one message and counts as absent, without ever waiting on it.

#include "app/system_defaults.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/command_line.h"
#include "engine/platform/file_service.h"
#include "platform/test_support.h"

namespace {

using game::parseSystemDefaults;
using testing_support::ErrorLog;
using testing_support::ScratchDir;
using Args = std::vector<std::string>;

constexpr const char* kFile = "/etc/xdg/garagepals/garagepals.conf";

bool has(const Args& args, const std::string& arg) { return std::find(args.begin(), args.end(), arg) != args.end(); }

TEST(SystemDefaults, KeysBecomeArgumentsThatTheCommandLineOverrides) {
  auto d = parseSystemDefaults(
      "# a classroom\n\n  kiosk = true\nmute=yes\nno-links = off\nWindow = 1024x768\r\npictures = /srv/cars\n", kFile);
  EXPECT_TRUE(d.allGood());
  EXPECT_TRUE(d.messages().empty());
  EXPECT_EQ(d.args, (Args{"--kiosk", "--mute", "--window", "1024x768", "--pictures", "/srv/cars"}));
  ASSERT_EQ(d.lines.size(), 5u) << "comments and blank lines are not lines of settings";
  EXPECT_EQ(d.lines[0].number, 3);
  EXPECT_EQ(d.lines[0].text, "kiosk = true");

  Args all = d.args;
  for (const char* a : {"--window", "800x600", "--no-pictures", "--kiosk=false"}) all.push_back(a);
  auto parsed = game::parseCommandLine(all);
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.kiosk) << "--kiosk=false leaves the file's kiosk out for this run";
  EXPECT_TRUE(parsed.options.mute);
  EXPECT_EQ(parsed.options.windowWidth, 800);
  EXPECT_TRUE(parsed.options.noPictures);
}

TEST(SystemDefaults, EachBadLineIsNamedOnceAndSkippedWhileTheGoodOnesApply) {
  const std::string tooLong = "pictures = /" + std::string(game::kMaxDefaultsLine, 'a');
  struct Case {
    std::string bad;    // the bad line, put between two good ones
    std::string names;  // what its message names besides the file and the line
  } cases[] = {
      {"volume = 11", "\"volume\" is not a key"},
      {"seed = 4", "\"seed\" is for the command line only"},
      {"save-dir = /srv", "\"save-dir\" is for the command line only"},
      {"headless = true", "\"headless\" is for the command line only"},
      {"fullscreen", "\"fullscreen\" has no \"= true\""},
      {"fullscreen = ture", "fullscreen = \"ture\" is neither true nor false"},
      {"window = big", "window = \"big\" is not a size"},
      {"window = 1x16384", "\"1x16384\" cannot be drawn"},
      {"renderer = vulkan", "\"vulkan\" is not gl or software"},
      {"pictures =", "pictures has no value"},
      {"window", "window has no value"},
      {"pictures = --odd", "pictures = \"--odd\" is refused (argument --pictures needs a value)"},
      {"[garagepals]", "\"[garagepals]\" is not \"key = value\""},
      {"data = /usr/share/garagepals\xFF", "not UTF-8 text"},
      {"data = /usr/share/\x1b[31mgaragepals", "control characters"},
      {tooLong, "longer than 4096 bytes"},
  };
  for (const auto& c : cases) {
    auto d = parseSystemDefaults("mute = true\n" + c.bad + "\nno-pictures = true\n", kFile);
    EXPECT_EQ(d.args, (Args{"--mute", "--no-pictures"})) << c.bad;
    EXPECT_FALSE(d.allGood());
    auto messages = d.messages();
    ASSERT_EQ(messages.size(), 1u) << c.bad;
    EXPECT_NE(messages[0].find(std::string(kFile) + ": line 2: "), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(c.names), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("the line is skipped"), std::string::npos) << messages[0];
    for (unsigned char ch : messages[0]) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "the line is not echoed raw";
  }
}

TEST(SystemDefaults, ARepeatedKeyKeepsItsFirstGoodValue) {
  auto d = parseSystemDefaults("window = 800x600\nwindow = 1024x768\nrenderer = vulkan\nrenderer = software\n", kFile);
  EXPECT_EQ(d.args, (Args{"--window", "800x600", "--renderer", "software"})) << "a bad first try does not hold a key";
  auto messages = d.messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("line 2: window is already set on line 1"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("line 3: renderer = \"vulkan\""), std::string::npos) << messages[1];
}

TEST(SystemDefaults, ARestrictingSwitchStaysOnWhateverElseIsWrong) {
  struct Case {
    const char* text;
    bool kiosk;
    int bad;  // lines refused
  } cases[] = {
      // The classroom file that used to be thrown away whole for one typing error.
      {"kiosk = true\nno-links = true\nmute = ture\nwindow = huge\n", true, 2},
      {"kiosk = false\n", false, 0},
      {"KIOSK = Yes\n", true, 0},
      {"kiosk = true\nkiosk = false\n", true, 1},
      {"kiosk = false\nkiosk = true\n", true, 1},
      {"kiosk = ture\nkiosk = false\n", true, 2},
      {"kiosk = ture\n", true, 1},
      {"kiosk\n", true, 1},
      {"kiosk =\n", true, 1},
      {"kiosk = true # the lab\n", true, 1},
      {"volume = 11\n\x01\x02\x03\nkiosk = on\n", true, 2},
      // A line refused as a whole (a stray byte, far too long) still holds the switch it names.
      {"kiosk = true\xf9\x92\n", true, 1},
      {"kiosk = tr\x01ue\n", true, 1},
      {"Kiosk = false\x1b\n", true, 1},
      {"\xff = true\n", false, 1},
  };
  for (const auto& c : cases) {
    auto d = parseSystemDefaults(c.text, kFile);
    EXPECT_EQ(has(d.args, "--kiosk"), c.kiosk) << c.text;
    EXPECT_EQ(static_cast<int>(d.messages().size()), c.bad) << c.text;
    EXPECT_EQ(game::parseCommandLine(d.args).error, "") << c.text;
  }
  // The issue's three: the mistyped mute is named, and mute is on all the same.
  auto d = parseSystemDefaults("kiosk = true\nno-links = true\nmute = ture\n", kFile);
  EXPECT_EQ(d.args, (Args{"--kiosk", "--no-links", "--mute"}));
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_NE(d.messages()[0].find("line 3: mute = \"ture\" is neither true nor false; mute is on all the same"),
            std::string::npos)
      << d.messages()[0];
  EXPECT_TRUE(has(parseSystemDefaults("kiosk = true " + std::string(game::kMaxDefaultsLine, ' ') + "x\n", kFile).args,
                  "--kiosk"));
  EXPECT_FALSE(has(parseSystemDefaults("kiosk = false" + std::string(game::kMaxDefaultsLine, ' ') + "\n", kFile).args,
                   "--kiosk"));
  // A switch that only widens what the game does is not guessed on.
  EXPECT_TRUE(parseSystemDefaults("fullscreen = ture\nno-pictures\n", kFile).args.empty());
}

// Easy touch from the file: on with a good line; a bad value is named and leaves it off (it only
// widens what the game does, so a line in doubt is not guessed on).
TEST(SystemDefaults, EasyTouchIsAKeyOfTheFile) {
  EXPECT_EQ(parseSystemDefaults("easy-touch = true\n", kFile).args, (Args{"--easy-touch"}));
  EXPECT_TRUE(parseSystemDefaults("easy-touch = no\n", kFile).args.empty());
  for (const char* bad : {"easy-touch = maybe\n", "easy-touch\n", "easy-touch = \n"}) {
    auto d = parseSystemDefaults(std::string("mute = true\n") + bad, kFile);
    EXPECT_EQ(d.args, (Args{"--mute"})) << bad;
    ASSERT_EQ(d.messages().size(), 1u) << bad;
    EXPECT_NE(d.messages()[0].find("line 2: "), std::string::npos) << d.messages()[0];
    EXPECT_NE(d.messages()[0].find("easy-touch"), std::string::npos) << d.messages()[0];
    EXPECT_FALSE(game::parseCommandLine(d.args).options.easyTouch);
  }
}

TEST(SystemDefaults, AFileThatIsNotTextCountsAsAbsent) {
  struct Case {
    std::string text;
    const char* names;
  } cases[] = {
      {std::string("kiosk = true\n\0\0\0\x89PNG", 17), "not a text file"},
      {std::string(game::kMaxDefaultsBytes + 1, '#'), "larger than 64 KB"},
  };
  for (const auto& c : cases) {
    auto d = parseSystemDefaults(c.text, kFile);
    EXPECT_TRUE(d.args.empty());
    EXPECT_TRUE(d.lines.empty());
    ASSERT_EQ(d.messages().size(), 1u);
    EXPECT_NE(d.messages()[0].find(c.names), std::string::npos) << d.messages()[0];
    EXPECT_NE(d.messages()[0].find("it is not used"), std::string::npos) << d.messages()[0];
  }
  // A byte-order mark some editors put first is not a fault.
  EXPECT_EQ(parseSystemDefaults("\xEF\xBB\xBFmute = true\n", kFile).args, (Args{"--mute"}));
}

// The commented example the package installs, with its settings' "#" removed, applies whole, and it
// and the manual page name exactly the keys the file takes.
TEST(SystemDefaults, TheExampleAndTheManualPageNameExactlyItsKeys) {
  const std::string source = GP_TEST_SOURCE_DIR;
  std::istringstream example(testing_support::readText(source + "/packaging/garagepals.conf"));
  std::string uncommented;
  std::vector<std::string> exampleKeys;
  for (std::string line; std::getline(example, line);) {
    if (line.size() > 1 && line[0] == '#' && std::islower(static_cast<unsigned char>(line[1]))) {
      line.erase(0, 1);
      exampleKeys.push_back(line.substr(0, line.find(' ')));
    }
    uncommented += line + "\n";
  }
  auto d = parseSystemDefaults(uncommented, "garagepals.conf");
  EXPECT_TRUE(d.allGood()) << (d.messages().empty() ? "" : d.messages()[0]);
  auto keys = game::defaultsFileKeys();
  std::sort(keys.begin(), keys.end());
  std::sort(exampleKeys.begin(), exampleKeys.end());
  EXPECT_EQ(exampleKeys, keys);

  // The manual page: the keys are the bold words of the line after "are exactly these:".
  std::string man = testing_support::readText(source + "/packaging/garagepals.6.in");
  auto at = man.find("are exactly these:\n");
  ASSERT_NE(at, std::string::npos);
  std::string line = man.substr(at + 19, man.find('\n', at + 19) - at - 19);
  std::vector<std::string> manKeys;
  for (auto sep = line.find("\", \""); sep != std::string::npos; sep = line.find("\", \"")) line.replace(sep, 4, " ");
  std::istringstream words(line);
  for (std::string w; words >> w;) {
    if (w == ".BR" || w == ".") continue;
    for (auto dash = w.find("\\-"); dash != std::string::npos; dash = w.find("\\-")) w.erase(dash, 1);
    manKeys.push_back(w);
  }
  std::sort(manKeys.begin(), manKeys.end());
  EXPECT_EQ(manKeys, keys) << line;
}

}  // namespace
