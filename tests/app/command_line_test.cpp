// The command line: every option is listed by --help and taken by the parser, frame and window
// shapes the game cannot draw are refused naming the value, and later options win.

#include "app/command_line.h"
#include "app/run_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace {

using game::parseCommandLine;

// Each inner list is one legal command line. The test runs both ways: names from this table are
// looked up in the help text, then names found in the help text are looked up in the table, so an
// option added to one side alone fails here.
TEST(CommandLine, HelpListsEveryOptionAndTheParserTakesEach) {
  // Each option with a value it accepts; the lone switches with none.
  const std::vector<std::vector<std::string>> options = {
      {"--window", "1280x720"}, {"--fullscreen"}, {"--renderer", "software"}, {"--kiosk"}, {"--mute"}, {"--no-links"},
      {"--pictures", "/tmp/p"}, {"--no-pictures"}, {"--easy-touch"}, {"--data", "/tmp/d"}, {"--save-dir", "/tmp/s"},
      {"--seed", "7"}, {"--start", "Level_4", "--car", "9"}, {"--headless"}, {"--frame", "1136x640"},
      {"--script", "s.txt"}, {"--until", "3"}, {"--events", "e.jsonl"}, {"--record", "out", "--every", "4"},
      {"--frame-times", "t.txt"}, {"--check-config", "f.conf"}, {"--help"}, {"--version"},
  };
  const std::string help = game::usageText();
  // Taken by copy, because --headless is inserted below while the table itself is read again for
  // the reverse check.
  for (auto args : options) {
    for (const auto& a : args) {
      // Values are skipped, so {"--start", "Level_4", "--car", "9"} looks up two names.
      if (a.rfind("--", 0) == 0) {
        // The space after the name keeps a longer option from standing in for a shorter one:
        // "--frame-times " does not contain "--frame ".
        EXPECT_NE(help.find(a + " "), std::string::npos) << a << " is not in --help";
      }
    }
    // From here args[0] is --headless and args[1] the option under test, which is what the failure
    // message prints. The --headless row is therefore parsed with the switch given twice, which
    // has to be accepted.
    args.insert(args.begin(), "--headless");
    auto r = parseCommandLine(args);
    EXPECT_EQ(r.error, "") << args[1];
  }
  // And the other way: every option --help names has a case above.
  std::set<std::string> covered;
  // The values go into the set as well. They do no harm, since the pattern below matches nothing
  // that lacks the two dashes.
  for (const auto& args : options)
    for (const auto& a : args) covered.insert(a);
  // The match is greedy over letters and dashes, so --frame-times comes out as one name and not as
  // --frame.
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(covered.count(it->str())) << it->str() << " is in --help but not in this test";
  auto v = parseCommandLine({"--version"});
  EXPECT_TRUE(v.options.version);
  EXPECT_EQ(v.error, "");
}

// The names again come from usageText(), so a new option has to reach the manual page as soon as
// the help lists it.
TEST(CommandLine, TheManualPageDescribesEveryOption) {
  std::ifstream in(std::string(GP_TEST_SOURCE_DIR) + "/packaging/garagepals.6.in");
  // Stops here if the page cannot be opened; going on would report every option as missing from an
  // empty text.
  ASSERT_TRUE(in) << "no packaging/garagepals.6.in";
  std::stringstream text;
  text << in.rdbuf();
  // Manual page source may write a dash as a backslash and a dash. Turning "\-\-save\-dir" into
  // "--save-dir" lets the plain names from the help be found.
  std::string man = std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
  const std::string help = game::usageText();
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    EXPECT_NE(man.find(it->str()), std::string::npos) << it->str() << " is in --help but not in the manual page";
}

// The short usage is what a mistyped argument prints: it is hand-written, so an option added to
// the table can be forgotten there.
TEST(CommandLine, TheShortUsageNamesEveryOptionOfTheHelp) {
  const std::string summary = game::usageSummary();
  const std::string help = game::usageText();
  const std::regex option("--[a-z][a-z-]*");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
    const std::string name = it->str();
    // The character after the name must be neither a lowercase letter nor a dash, or the text must
    // end there. So "[--frame WxH]" would count for --frame, but "--frame-times" would not.
    EXPECT_TRUE(std::regex_search(summary, std::regex(name + "([^a-z-]|$)")))
        << name << " is in --help but not in the usage a bad argument prints";
  }
}

// The sizes sit close to the limits on both sides. 64x64 is taken while a side of 63 is not;
// 2560x640, exactly 4 to 1, is taken while 2561x640 is not. Tall frames are held tighter:
// 1024x3600 (about 3.5 to 1) passes and 1080x4000 (about 3.7 to 1) does not. The last row holds
// zero, negative and malformed sizes.
TEST(CommandLine, OnlyShapesTheGameCanDrawAreTaken) {
  const char* drawable[] = {"1136x640", "2340x1080", "2048x1536", "1080x1920", "64x64", "2560x640", "1024x3600"};
  const char* refused[] = {"1x16384", "16384x9", "63x640", "640x63", "2561x640", "1080x4000", "16385x16385",
                           "0x0", "-5x100", "100x", "x100", "100x100x", "1e3x640"};
  // --frame and --window have to agree on every size, so a change to the rule for one of them
  // alone fails here.
  for (const char* option : {"--frame", "--window"}) {
    for (const char* size : drawable) {
      auto r = parseCommandLine({"--headless", option, size});
      EXPECT_EQ(r.error, "") << option << " " << size;
    }
    for (const char* size : refused) {
      auto r = parseCommandLine({"--headless", option, size});
      EXPECT_NE(r.error.find(option), std::string::npos) << option << " " << size << ": " << r.error;
      // The quotes are part of the search, so the message must repeat the value whole: for
      // "100x100x" a message quoting only "100x100" would not do.
      EXPECT_NE(r.error.find(std::string("\"") + size + "\""), std::string::npos) << r.error;
    }
  }
  // The same rule called directly with width and height; an empty string means the shape can be
  // drawn.
  EXPECT_EQ(game::frameShapeError(1136, 640), "");
  EXPECT_NE(game::frameShapeError(16384, 9), "");
}

TEST(CommandLine, LaterOptionsWinSoTheCommandLineOverridesTheDefaultsFile) {
  // Each of the two picture options undoes the other, so whichever comes last leaves no trace of
  // the earlier one.
  auto off = parseCommandLine({"--pictures", "/a", "--no-pictures"}).options;
  EXPECT_TRUE(off.noPictures);
  EXPECT_EQ(off.picturesDir, "");
  auto on = parseCommandLine({"--no-pictures", "--pictures", "/b"}).options;
  EXPECT_FALSE(on.noPictures);
  EXPECT_EQ(on.picturesDir, "/b");
  // Both numbers must come from the second size; a mix such as 1024x600 would fail.
  auto window = parseCommandLine({"--window", "800x600", "--window", "1024x768"}).options;
  EXPECT_EQ(window.windowWidth, 1024);
  EXPECT_EQ(window.windowHeight, 768);
}

TEST(CommandLine, OnlyTheWindowsOwnOptionsMayComeFromTheDefaultsFile) {
  using game::InDefaults;
  // Compared as a vector, so the order of the keys counts as well as their presence. A new option
  // allowed in the defaults file has to be added here in its place.
  EXPECT_EQ(game::defaultsFileKeys(), (std::vector<std::string>{"window", "fullscreen", "renderer", "kiosk", "mute",
                                                                "no-links", "pictures", "no-pictures", "easy-touch",
                                                                "data"}));
  for (const char* name : {"kiosk", "mute", "no-links"})
    EXPECT_EQ(game::findOptionInfo(name)->inDefaults, InDefaults::restricting) << name;
  // These are refused in a defaults file and can be given on the command line only.
  for (const char* name : {"headless", "script", "seed", "start", "car", "save-dir", "help", "check-config"})
    EXPECT_EQ(game::findOptionInfo(name)->inDefaults, InDefaults::no) << name;
  // An unknown name gives null, and a known name with its dashes counts as unknown.
  EXPECT_EQ(game::findOptionInfo("bogus"), nullptr);
  EXPECT_EQ(game::findOptionInfo("--kiosk"), nullptr) << "names come without dashes";
  EXPECT_TRUE(game::findOptionInfo("window")->takesValue);
  EXPECT_FALSE(game::findOptionInfo("kiosk")->takesValue);
}

TEST(CommandLine, EverySwitchTurnsOffWithEqualsFalseAndValuesMayBeJoined) {
  // A defaults file's switches come first; the same switch =false after them turns it off.
  struct Case {
    const char* name;
    // A pointer to the member, so that one loop can read a different flag of the parsed options
    // for each switch.
    bool game::CommandLine::*flag;
  } switches[] = {{"kiosk", &game::CommandLine::kiosk},           {"mute", &game::CommandLine::mute},
                  {"no-links", &game::CommandLine::noLinks},      {"no-pictures", &game::CommandLine::noPictures},
                  {"fullscreen", &game::CommandLine::fullscreen}, {"headless", &game::CommandLine::headless},
                  {"easy-touch", &game::CommandLine::easyTouch}};
  for (const auto& c : switches) {
    const std::string on = std::string("--") + c.name;
    EXPECT_TRUE(parseCommandLine({on}).options.*c.flag) << on;
    // The switch is turned off first, so a flag that ends up true was set by the word after "=".
    // The words are mixed in case because case must not matter.
    for (const char* word : {"true", "YES", "on", "1"})
      EXPECT_TRUE(parseCommandLine({on + "=false", on + "=" + word}).options.*c.flag) << on << "=" << word;
    // Here the switch is on first, so a false flag shows that the word cleared it and not merely
    // that it was never set.
    for (const char* word : {"false", "No", "off", "0"}) {
      auto r = parseCommandLine({on, on + "=" + word});
      EXPECT_EQ(r.error, "") << on << "=" << word;
      EXPECT_FALSE(r.options.*c.flag) << on << "=" << word;
    }
    // Nothing is trimmed or guessed: an empty word, a misspelling and a trailing space are each
    // refused, and the error repeats the argument as it was typed.
    for (const char* word : {"", "maybe", "ture", "false "}) {
      auto r = parseCommandLine({on + "=" + word});
      EXPECT_NE(r.error.find(on + "=" + word), std::string::npos) << r.error;
    }
  }
  // Every switch the defaults file takes is among them.
  for (const std::string& key : game::defaultsFileKeys()) {
    // Only switches need a case in the table above; keys such as window and data take a value and
    // are passed over.
    if (game::findOptionInfo(key)->takesValue) continue;
    bool listed = false;
    for (const auto& c : switches) listed = listed || key == c.name;
    EXPECT_TRUE(listed) << key << " is a switch of the defaults file without a case here";
  }
  // --no-pictures=false gives the default Pictures folder back, not another folder.
  auto pictures = parseCommandLine({"--pictures=/srv/cars", "--no-pictures", "--no-pictures=false"}).options;
  EXPECT_FALSE(pictures.noPictures);
  EXPECT_EQ(pictures.picturesDir, "");

  // Only a switch takes "=": an option with a value has one spelling, the value after it.
  EXPECT_NE(parseCommandLine({"--pictures=/a"}).error.find("unknown argument \"--pictures=/a\" (write --pictures DIR)"),
            std::string::npos);
  EXPECT_NE(parseCommandLine({"--bogus=1"}).error.find("\"--bogus=1\""), std::string::npos);
  // The bare name is a key findOptionInfo() knows, but on the command line it is no option without
  // its dashes.
  EXPECT_NE(parseCommandLine({"kiosk"}).error.find("unknown argument \"kiosk\""), std::string::npos);
}

// A switch given a value as the next argument is named, with the spelling that works; a switch
// followed by something that is no value of a switch is an unknown argument as before.
TEST(CommandLine, ASwitchWithAValueAfterItIsNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--easy-touch", "yes"}, "argument --easy-touch takes no value (\"yes\"): write --easy-touch=yes"},
      {{"--easy-touch", "0"}, "argument --easy-touch takes no value (\"0\"): write --easy-touch=0"},
      {{"--kiosk", "false"}, "argument --kiosk takes no value (\"false\"): write --kiosk=false"},
      {{"--easy-touch=maybe"}, "argument --easy-touch=maybe: \"maybe\" is neither true nor false"},
      {{"--easy-touch", "Level_2"}, "unknown argument \"Level_2\""},
  };
  // The messages are compared whole, so rewording one in the parser means changing it here too.
  for (const auto& c : cases) {
    auto r = parseCommandLine(c.args);
    EXPECT_EQ(r.error, c.error);
    // A refused command line may still have set the flag before the error was met; what must not
    // happen is the flag set with no error.
    EXPECT_FALSE(r.options.easyTouch && r.error.empty());
  }
  // Follows the flag one step further, from the parsed command line into the options a run is
  // started with.
  EXPECT_TRUE(game::runOptionsFrom(parseCommandLine({"--easy-touch"}).options).easyTouch);
  EXPECT_FALSE(game::runOptionsFrom(parseCommandLine({}).options).easyTouch) << "off by default";
  EXPECT_FALSE(game::runOptionsFrom(parseCommandLine({"--easy-touch", "--easy-touch=false"}).options).easyTouch);
}

// An empty value is never the default: an empty --save-dir (an unset variable in a script) would
// put a run's files among the player's own settings and photos.
TEST(CommandLine, AnEmptyValueIsRefusedForEveryOptionThatTakesOne) {
  const std::string help = game::usageText();
  // The group holds the name without dashes, as findOptionInfo() wants it; the whole match is the
  // spelling the parser wants.
  const std::regex option("--([a-z][a-z-]*)");
  int options = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
    const game::OptionInfo* info = game::findOptionInfo((*it)[1].str());
    if (!info || !info->takesValue) continue;
    ++options;
    const std::string dashed = it->str();
    auto r = parseCommandLine({"--headless", dashed, ""});
    EXPECT_EQ(r.error, "argument " + dashed + ": the value is empty");
  }
  // Guards against an empty pass: if the pattern or the lookup found nothing, the loop above would
  // check nothing and still succeed.
  EXPECT_GE(options, 15);
}

TEST(CommandLine, CheckConfigTakesAnOptionalFile) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"--check-config"}, ""},
      {{"--check-config", "my.conf"}, "my.conf"},
      {{"--check-config", "--kiosk"}, ""},
  };
  // In the last case the next argument starts with dashes, so it must not be swallowed as the file
  // name.
  for (const auto& c : cases) {
    auto r = parseCommandLine(c.args);
    EXPECT_EQ(r.error, "") << c.args[0];
    EXPECT_TRUE(r.options.checkConfig);
    EXPECT_EQ(r.options.checkConfigFile, c.file);
  }
}

}  // namespace
