// The options for families and schools, through the real executable: --mute, --kiosk,
// --no-links, keeping the finished cars, where settings go, and the runner's own failures.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "engine/media/image_codec.h"
#include "engine/platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

using RunResult = gp::test::CommandResult;  // stderr and stdout together

// Each test runs the real executable through a shell and judges it from outside: by exit status,
// printed output, the event log and the files left behind. Everything a test writes belongs under
// dir, including the home folder the game is given, so tests share no state and the player's own
// files stay out of reach.
class FamilyOptionsTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id and the test's name together keep test processes that run at the same time
    // out of each other's folders.
    dir = fs::temp_directory_path() /
          ("gp-family-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have died before TearDown; its files would change
    // what "first launch" or "no file yet" means here.
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The name may hold subfolders, which are made as needed. An existing file is replaced, and the
  // temporary stream closes at the end of its statement, so the text is on disk before a game is
  // started.
  fs::path write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }
  // A file that is missing gives an empty string, not an error. A check that something does not
  // occur would then pass for no reason, so look at the run's status before trusting a zero count.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The newline that ends the text adds no empty entry, so back() is the last event written.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The game with a home of its own (no XDG variables), so nothing reaches the real one; env
  // holds more of env(1)'s arguments (-u NAME first, then NAME=VALUE).
  RunResult runGame(const std::string& args, const std::string& env = "") {
    // env(1) takes its -u options before the assignments, which is why env goes in ahead of HOME.
    // A variable unset here can still be set again through env, as the tests with XDG_CONFIG_DIRS
    // do. The shell parses args as well, so a path with spaces or odd bytes must come already
    // quoted.
    std::string cmd = "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS -u XDG_PICTURES_DIR " + env + " HOME='" +
                      (dir / "home").string() + "' " + GP_TEST_BINARY_DIR + "/garagepals " + args + " 2>&1";
    return gp::test::runCommand(cmd);
  }
  // Calls within one test share the save folder and the log path. Settings therefore carry over
  // from run to run, while the tests expect the log to hold the latest run only: read events()
  // before starting the next one.
  RunResult headless(const std::string& args) {
    return runGame("--headless --save-dir " + (dir / "save").string() + " --events " + (dir / "e.jsonl").string() +
                   " " + args);
  }
  std::string events() { return read(dir / "e.jsonl"); }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(FamilyOptionsTest, MuteSilencesTheRunAndLeavesTheStoredSwitchAlone) {
  ASSERT_EQ(headless("--until 0.1").status, 0);  // the first launch stores the switches (on)
  const std::string stored = read(dir / "save/settings.ini");
  // The menu's sound button, and the game sent to the background and back: each sets volumes.
  auto script = write("menu.txt", "at 7\nvtap 678 80\nwait 1\nbackground\nwait 1\nforeground\nwait 1\n");
  RunResult r = headless("--mute --until 9 --script " + script.string());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string log = events();
  EXPECT_EQ(read(dir / "save/settings.ini"), stored);
  EXPECT_EQ(count(log, "\"type\":\"setting\""), 0) << log;
  std::string last;
  for (const auto& l : lines(log))
    if (l.find("\"type\":\"volume\"") != std::string::npos) {
      // The comma is part of the check: "0.0" alone would also match the start of 0.001.
      EXPECT_NE(l.find("\"music\":0.0,"), std::string::npos) << l;
      last = l;
    }
  // If no volume event was logged, last is still empty and this fails, so the loop above cannot
  // pass by having had nothing to look at.
  EXPECT_NE(last.find("\"effects\":0.0}"), std::string::npos) << log;
  // Not even the all but silent level the sound switch and the background use (0.001).
  EXPECT_EQ(count(log, "\"effects\":0.001"), 0) << log;
}

TEST_F(FamilyOptionsTest, InAKioskLeavingNeedsTheParentalGate) {
  // The back key on the menu: yes to the exit question, then a wrong gate answer keeps the game.
  auto script = write("leave.txt", "at 7\nanswer yes\nanswer no\nkey back\nwait 2\nanswer yes\nanswer yes\nkey back\nwait 5\n");
  RunResult r = headless("--kiosk --script " + script.string());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string log = events();
  // The answers are used up in order. The first back key takes yes for the exit question and no
  // for the gate, the second takes yes for both: two exits agreed to, one gate refused, one
  // passed.
  EXPECT_EQ(count(log, "\"name\":\"exit\",\"answer\":true"), 2) << log;
  EXPECT_EQ(count(log, "\"name\":\"parental_gate\",\"answer\":false"), 1) << log;
  EXPECT_EQ(count(log, "\"name\":\"parental_gate\",\"answer\":true"), 1) << log;
  // The run ended at the second leave: nothing after it.
  EXPECT_NE(lines(log).back().find("parental_gate"), std::string::npos) << lines(log).back();

  // Without the kiosk a yes leaves at once and no gate is asked.
  r = headless("--script " + script.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(count(events(), "parental_gate"), 0) << events();
}

TEST_F(FamilyOptionsTest, NoLinksShowsNoMoreAppsButtonAndOpensNothing) {
  auto script = write("links.txt", "at 7\nanswer yes\nvtap 1073 93\nwait 1\ndump " + (dir / "menu.json").string() + "\n");
  ASSERT_EQ(headless("--script " + script.string()).status, 0);
  // This run is the control: it proves that the tap position hits the button. Without it, the zero
  // counts below could simply mean that the tap missed.
  EXPECT_EQ(count(events(), "\"type\":\"link\""), 1) << "the tap reaches the link: " << events();
  EXPECT_NE(read(dir / "menu.json").find("More_App_Icon_0.png"), std::string::npos);

  ASSERT_EQ(headless("--no-links --script " + script.string()).status, 0);
  EXPECT_EQ(count(events(), "\"type\":\"link\""), 0) << events();
  EXPECT_EQ(count(events(), "parental_gate"), 0) << events();
  // Both runs dump to the same path, so a dump left over from the first run would still hold the
  // name and fail here. The shorter name also catches other numbered variants of the icon.
  EXPECT_EQ(read(dir / "menu.json").find("More_App_Icon"), std::string::npos);
}

TEST_F(FamilyOptionsTest, FinishedCarsAreKeptAsNewPicturesOnlyWhereAsked) {
  const fs::path pictures = dir / "pictures";
  // The second run finds the first picture's name taken and has to choose another, the " (2)"
  // looked for below.
  for (int run = 1; run <= 2; ++run) {
    RunResult r = headless("--start Level_5 --car 3 --until 0.5 --pictures " + pictures.string());
    ASSERT_EQ(r.status, 0) << r.output;
  }
  std::vector<fs::path> kept;
  for (auto& e : fs::directory_iterator(pictures)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 2u) << "never overwritten";
  for (const auto& p : kept) {
    EXPECT_NE(p.filename().string().find(" car 3"), std::string::npos) << p;
    EXPECT_EQ(p.extension(), ".png");
    auto img = eng::loadPng(p.string());
    ASSERT_TRUE(img) << p;
    // Pixels are four bytes, RGBA, so index 3 and every fourth byte after it is alpha. ASSERT
    // stops at the first bad pixel instead of reporting thousands.
    for (std::size_t i = 3; i < img->rgba.size(); i += 4) ASSERT_EQ(img->rgba[i], 255) << "an opaque background";
    int red = 0;  // car 3 is red; the floor and sky are pale
    // The comparison adds 1 or 0: a pixel with red 200 and green 40 counts, a pale one with 230
    // and 230 does not.
    for (std::size_t i = 0; i < img->rgba.size(); i += 4) red += img->rgba[i] > 180 && img->rgba[i + 1] < 80;
    EXPECT_GT(red, img->width * img->height / 4) << "the car is in the picture";
  }
  EXPECT_EQ(count(events(), "\"type\":\"saved\""), 1);
  EXPECT_NE(events().find(" car 3 (2).png"), std::string::npos) << events();

  // A headless run without --pictures keeps none (not in the home's Pictures folder either).
  ASSERT_EQ(headless("--start Level_5 --car 3 --until 0.5").status, 0);
  EXPECT_EQ(count(events(), "\"type\":\"saved\""), 0) << events();
  EXPECT_FALSE(fs::exists(dir / "home/Garage Pals"));

  // A pictures folder that cannot be used: one message each, the station plays on, and nothing
  // is written anywhere else (not where a dangling link points).
  write("blocked", "a file");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  fs::create_directories(dir / "read-only");
  fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path folder;
    const char* says;
  } cases[] = {
      {dir / "blocked/cars", "blocked/cars"},  // a file in the way
      {dir / "blocked", "blocked"},            // the folder itself a file
      {dir / "dangling", "dangling"},          // a link to nothing
      {dir / "read-only/cars", "read-only/cars"},
  };
  for (const auto& c : cases) {
    if (c.folder.parent_path() == dir / "read-only" && ::geteuid() == 0) continue;  // root writes anywhere
    RunResult r = headless("--start Level_5 --car 3 --until 9 --pictures '" + c.folder.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string log = events();
    // Exactly one message: a failed save must neither pass silently nor be reported again while
    // the station plays on.
    EXPECT_EQ(count(log, "was not kept"), 1) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_NE(log.find("\"name\":\"Loading_Screen\""), std::string::npos) << "station 5 went on: " << log;
  }
  // This is the target of the dangling link, so it would exist if the game had written through the
  // link.
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(read(dir / "blocked"), "a file");
  fs::permissions(dir / "read-only", fs::perms::owner_all);
}

TEST_F(FamilyOptionsTest, SettingsMoveToTheConfigFolderOnceAndPhotosStay) {
  const fs::path oldPlace = dir / "home/.local/share/garagepals/settings.ini";
  // Music is off here because a first launch stores the switches as on: finding it off afterwards
  // shows that the values were carried over and not created afresh.
  write("home/.local/share/garagepals/settings.ini",
        eng::SettingsStore::render({{"isGameLaunchFirstTime", true}, {"isMusicOn", false}, {"isSoundOn", true}}));
  // No --save-dir here, since the move concerns the default places under HOME.
  RunResult r = runGame("--headless --until 0.1");
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path newPlace = dir / "home/.config/garagepals/settings.ini";
  ASSERT_TRUE(fs::exists(newPlace)) << r.output;
  EXPECT_FALSE(fs::exists(oldPlace));
  eng::SettingsStore moved(newPlace.string());
  EXPECT_TRUE(moved.getBool("isGameLaunchFirstTime"));
  EXPECT_FALSE(moved.getBool("isMusicOn")) << "nothing lost on the way";
  EXPECT_TRUE(fs::is_directory(dir / "home/.local/share/garagepals")) << "the photos' folder stays";
}

TEST_F(FamilyOptionsTest, RecordingIntoAFolderThatCannotTakeItStopsWithOneMessage) {
  write("not-a-folder", "x");
  RunResult r = headless("--until 1 --record " + (dir / "not-a-folder").string() + " --every 1");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(count(r.output, "not-a-folder"), 1) << r.output;
}

TEST_F(FamilyOptionsTest, EveryEventLineIsValidUtf8) {
  // An asset folder whose name is not UTF-8: its message reaches the log escaped.
  RunResult r = headless("--until 0.1 --data '" + (dir / "assets-\xFF\xFE").string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string log = events();
  // The log holds two backslashes before each xFF and xFE: one from the message's own escape, one
  // more because JSON escapes a backslash. The literal doubles them again.
  EXPECT_NE(log.find("assets-\\\\xFF\\\\xFE"), std::string::npos) << log;
  // The unsigned type matters: as a signed char, a raw 0xFF would be -1 and pass the comparison.
  for (unsigned char c : log) EXPECT_LT(c, 0x80) << "a raw byte that is not UTF-8 reached the log";
}

TEST_F(FamilyOptionsTest, TheWindowGameReadsTheSystemDefaultsAndHeadlessRunsDoNot) {
  write("etc/garagepals/garagepals.conf", "kiosk = true\nvolume = 11\n");
  // With both display variables gone the window cannot open, so the game ends by itself with
  // status 1, after it has read the defaults. The refused volume line is the visible sign that it
  // did read them.
  const std::string env = "-u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_DIRS=" + (dir / "etc").string();
  RunResult window = runGame("--save-dir " + (dir / "save").string(), env);
  EXPECT_EQ(window.status, 1) << "no display here";
  EXPECT_EQ(count(window.output, "\"volume\""), 1) << window.output;
  EXPECT_NE(window.output.find((dir / "etc/garagepals/garagepals.conf").string()), std::string::npos) << window.output;

  RunResult run = runGame("--headless --until 0.1 --save-dir " + (dir / "save").string(), env);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("garagepals.conf"), std::string::npos) << run.output;
}

TEST_F(FamilyOptionsTest, CheckConfigSaysWhatAppliesAndExitsTwoForABadLine) {
  const std::string env = "XDG_CONFIG_DIRS=" + (dir / "etc").string();
  const fs::path conf = dir / "etc/garagepals/garagepals.conf";
  // In the second case two good lines come before the misspelt value: one bad line is enough for
  // status 2.
  struct Case {
    std::string text;
    int status;
    std::string says;
  } cases[] = {
      {"kiosk = true\nno-links = true\n", 0, "The game starts as with: --kiosk --no-links"},
      {"kiosk = true\nno-links = true\nmute = ture\n", 2, "line 3: mute = ture: refused"},
      {"# nothing yet\n", 0, "no settings"},
  };
  for (const auto& c : cases) {
    write("etc/garagepals/garagepals.conf", c.text);
    RunResult system = runGame("--check-config", env);
    EXPECT_EQ(system.status, c.status) << system.output;
    EXPECT_NE(system.output.find(c.says), std::string::npos) << system.output;
    EXPECT_NE(system.output.find(conf.string() + ":"), std::string::npos) << system.output;
    // The same file, once found through XDG_CONFIG_DIRS and once named outright, must give the
    // same report word for word.
    RunResult given = runGame("--check-config '" + conf.string() + "'");
    EXPECT_EQ(given.status, c.status);
    EXPECT_EQ(given.output, system.output);
  }
  // With neither a path nor XDG_CONFIG_DIRS the game searches its own default places, so this
  // expects a machine with no defaults file installed there.
  RunResult none = runGame("--check-config");
  EXPECT_EQ(none.status, 0) << none.output;
  EXPECT_NE(none.output.find("No defaults file"), std::string::npos) << none.output;
}

TEST_F(FamilyOptionsTest, ADefaultsFileThatIsAPipeNeitherBlocksStartUpNorTheCheck) {
  // Nobody writes into the pipe: opening it to read would wait for ever.
  fs::create_directories(dir / "etc/garagepals");
  const fs::path conf = dir / "etc/garagepals/garagepals.conf";
  ASSERT_EQ(::mkfifo(conf.c_str(), 0644), 0);
  const std::string env = "-u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_DIRS=" + (dir / "etc").string();
  RunResult window = runGame("--save-dir " + (dir / "save").string(), env);
  // Status 1 comes from the missing display, so start-up got past the pipe; the check below treats
  // the same pipe as an error and returns 2.
  EXPECT_EQ(window.status, 1) << "no display here: " << window.output;
  EXPECT_EQ(count(window.output, conf.string()), 1) << window.output;
  EXPECT_NE(window.output.find("named pipe"), std::string::npos) << window.output;
  RunResult check = runGame("--check-config", env);
  EXPECT_EQ(check.status, 2) << check.output;
  EXPECT_NE(check.output.find("named pipe"), std::string::npos) << check.output;
}

TEST_F(FamilyOptionsTest, AWindowWithoutADisplayIsRefused) {
  // SDL's offscreen driver can make a window nobody sees, so it has to be refused as well; the
  // empty string leaves the choice of driver to SDL.
  for (const char* env : {"SDL_VIDEODRIVER=offscreen", ""}) {
    RunResult r = runGame("--save-dir " + (dir / "save").string(), std::string("-u DISPLAY -u WAYLAND_DISPLAY ") + env);
    EXPECT_EQ(r.status, 1) << env << ": " << r.output;
    EXPECT_NE(r.output.find("no window could be opened"), std::string::npos) << r.output;
  }
}

}  // namespace
