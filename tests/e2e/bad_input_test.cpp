// Whole visits on a damaged installation: each plays through with clear messages and no crash.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "e2e_support.h"
#include "tests/support/test_system.h"
#include "visit_script.h"

using namespace e2e;

namespace {

// Each test damages one part of an installation, plays the same scripted visit in the game and
// judges it by the events file the run leaves. The shared script is what lets most tests expect
// the same list of scenes.
class BadInput : public ::testing::Test {
 protected:
  std::unique_ptr<ScratchDir> scratch;
  fs::path dir;
  Pictures pics{GP_TEST_ASSET_DIR};
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test meets an empty dir.
    if (pics.size("Car_Main_2.png").width == 0) GTEST_SKIP() << "the generated pictures are missing";
    scratch = std::make_unique<ScratchDir>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    dir = *scratch;
    ScriptBuilder s;
    startToCarSelection(s);
    visit(s, 2, pics, {3, 5, 7});
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the game is started.
    std::ofstream(dir / "visit.txt") << s.text();
  }
  std::vector<Event> play(const std::string& extra) {
    auto out = runGame("--seed 2 --script " + (dir / "visit.txt").string() + " --events " +
                       (dir / "events.jsonl").string() + " " + extra);
    // EXPECT, not ASSERT: an ASSERT cannot be used in a function that returns a value. After a bad
    // exit the events are still read and checked.
    EXPECT_EQ(out.status, 0) << out.output.substr(0, 4000);
    return readEvents(dir / "events.jsonl");
  }
  static std::vector<std::string> scenes(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.type() == "scene") out.push_back(e.field("name"));
    return out;
  }
  // Counts events, not occurrences: a message that holds the text twice counts once.
  static int errorsMentioning(const std::vector<Event>& events, const std::string& what) {
    int n = 0;
    for (auto& e : events)
      if (e.type() == "error" && e.field("message").find(what) != std::string::npos) ++n;
    return n;
  }
  // Compared letter for letter and in order with the names in the events, "Main_Scrren" included,
  // so a scene renamed in the game must be renamed here. The two loading screens are both
  // expected.
  const std::vector<std::string> wholeVisit = {"SplashScreen", "Main_Scrren", "Loading_Screen", "Level_Screen",
                                               "Level_1", "Level_2", "Level_3", "Level_4", "Level_5",
                                               "Loading_Screen", "Level_Screen"};
};

TEST_F(BadInput, MissingAssetDirectoryRunsSilentAndBlankToTheEndOfTheScript) {
  auto events = play("--data " + (dir / "no-such-assets").string() + " --save-dir " + (dir / "save").string());
  EXPECT_EQ(errorsMentioning(events, "does not exist: pictures and sounds will be missing"), 1);
  auto seen = scenes(events);
  // ASSERT, because seen[1] is read next. Unlike the other tests, this one checks only the start
  // of the visit.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[1], "Main_Scrren");
}

// A wrong --data is one message for the whole visit, not one for every picture and sound.
TEST_F(BadInput, AMissingAssetFolderIsOneMessageForAWholeVisit) {
  auto events = play("--data " + (dir / "no-such-assets").string() + " --save-dir " + (dir / "save").string());
  int errors = 0;
  for (auto& e : events) errors += e.type() == "error";
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(errorsMentioning(events, (dir / "no-such-assets").string()), 1);
}

// A damaged picture that screens ask for again and again (the menu car's wheels, the loading
// screen's pictures) is named once a run.
TEST_F(BadInput, ADamagedPictureIsNamedOnceARun) {
  fs::copy(GP_TEST_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
  for (const char* name : {"MS_Car_Wheel.png", "Sp_Loading_1.png"}) {
    fs::resize_file(dir / "assets" / name, 60);  // the header survives, the rows do not
    fs::remove(dir / "assets" / "2x" / name);
  }
  auto events = play("--data " + (dir / "assets").string() + " --save-dir " + (dir / "save").string());
  EXPECT_EQ(errorsMentioning(events, "MS_Car_Wheel.png"), 1);
  EXPECT_EQ(errorsMentioning(events, "Sp_Loading_1.png"), 1);
  EXPECT_EQ(scenes(events), wholeVisit);
}

TEST_F(BadInput, OneDeletedPictureIsReportedAndTheVisitStillCompletes) {
  // Works on a copy, so that the deletion does not touch the assets the other tests use.
  fs::copy(GP_TEST_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
  fs::remove(dir / "assets" / "View_2_Hummer_Obj_1.png");  // the first dent
  auto events = play("--data " + (dir / "assets").string() + " --save-dir " + (dir / "save").string());
  EXPECT_GE(errorsMentioning(events, "View_2_Hummer_Obj_1.png"), 1);
  EXPECT_EQ(scenes(events), wholeVisit);
}

TEST_F(BadInput, UnwritableSaveDirectoryLeavesStationFiveWithoutPaint) {
  // A plain file stands where a parent directory is needed, so "a-file/save" cannot be created by
  // any user; permission bits would not stop root.
  std::ofstream(dir / "a-file") << "not a directory";
  auto events = play("--save-dir " + (dir / "a-file" / "save").string());
  EXPECT_GE(errorsMentioning(events, "a-file"), 1);
  EXPECT_EQ(scenes(events), wholeVisit);
  bool failedSave = false;
  for (auto& e : events)
    if (e.type() == "saved") {
      EXPECT_EQ(e.raw("ok"), "false") << e.line;
      failedSave = true;
    }
  // Without this the loop above would also pass if no save had been tried at all.
  EXPECT_TRUE(failedSave);
}

TEST_F(BadInput, GarbageSettingsAreKeptAsideAndReadAsAFirstLaunch) {
  fs::create_directories(dir / "save");
  std::ofstream(dir / "save" / "settings.ini") << "\x01\x02 garbage = = \xff\n%%%\n";
  auto events = play("--save-dir " + (dir / "save").string());
  EXPECT_GE(errorsMentioning(events, "settings.ini"), 1);
  EXPECT_TRUE(fs::exists(dir / "save" / "settings.ini.bad"));
  EXPECT_EQ(scenes(events), wholeVisit);
  // The event's presence is the sign of a first launch; its value is not looked at.
  bool firstLaunch = false;
  for (auto& e : events)
    if (e.type() == "setting" && e.field("key") == "isGameLaunchFirstTime") firstLaunch = true;
  EXPECT_TRUE(firstLaunch);
}

// Named pipes where a picture, a particle file, a sound and the settings file should be: a
// blocking open would wait on each for ever. Each is named as not a regular file, treated as
// missing, and the visit plays to the end.
TEST_F(BadInput, NamedPipesInPlaceOfFilesAreNamedAndTheVisitCompletes) {
  fs::copy(GP_TEST_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
  fs::create_directories(dir / "save");
  const fs::path pipes[] = {dir / "assets" / "View_2_Hummer_Obj_1.png", dir / "assets" / "boomLizi.plist",
                            dir / "assets" / "tap button.mp3", dir / "save" / "settings.ini"};
  for (const auto& p : pipes) {
    fs::remove(p);
    if (testing_support::makeNotRegularFile(p.string()) != "named pipe") GTEST_SKIP() << "no named pipes in folders here";
  }
  auto events = play("--data " + (dir / "assets").string() + " --save-dir " + (dir / "save").string());
  for (const auto& p : pipes) {
    SCOPED_TRACE(p.string());
    int named = 0;
    for (auto& e : events)
      if (e.type() == "error" && e.field("message").find(p.string()) != std::string::npos &&
          e.field("message").find("it is a named pipe, not a regular file") != std::string::npos)
        ++named;
    int any = errorsMentioning(events, p.filename().string());
    EXPECT_GE(named, 1);
    EXPECT_EQ(any, named) << "every message about it says what it is";
    if (p.extension() != ".png") {
      EXPECT_EQ(named, 1) << "named once a run";
    }
  }
  EXPECT_EQ(scenes(events), wholeVisit);
}

// Memory running short, at any moment of a visit: a file that cannot be read for it is named once
// and left out, anything else stops the game with one message and status 1; never an abort on an
// uncaught exception. (The address sanitizer reserves more address space than these limits
// leave, so its build skips this.)
TEST_F(BadInput, MemoryRunningShortIsNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not mix with the address sanitizer";
#elif defined(_WIN32)
  GTEST_SKIP() << "the limit is set by a POSIX shell";
#else
  for (int megabytes : {44, 52, 64, 96, 160}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    std::string cmd = "ulimit -v " + std::to_string(megabytes * 1024) + "; " + std::string(GP_TEST_BINARY_DIR) +
                      "/garagepals --headless --seed 2 --save-dir " + (dir / "save").string() + " --script " +
                      (dir / "visit.txt").string() + " 2>&1";
    auto out = gp::test::runCommand(cmd);
    if (out.output.find("error while loading shared libraries") != std::string::npos) continue;  // too little to start
    EXPECT_TRUE(out.status == 0 || out.status == 1) << out.status << ": " << out.output.substr(0, 2000);
    EXPECT_EQ(out.output.find("terminate called"), std::string::npos) << out.output.substr(0, 2000);
    std::set<std::string> seen;
    std::istringstream lines(out.output);
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(seen.insert(line).second) << "said twice: " << line;
    if (out.status == 1) {
      EXPECT_NE(out.output.rfind("garagepals: out of memory; the game stops\n"), std::string::npos) << out.output;
    }
  }
#endif
}

}  // namespace
