// The headless interface, driven through the real executable as everyone else drives it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/test_system.h"
#include "engine/media/image_codec.h"
#include "engine/platform/file_service.h"

namespace fs = std::filesystem;

namespace {

using RunResult = gp::test::CommandResult;  // stderr and stdout together

// Each test works in a temporary folder of its own, named from the process id and the test's name,
// so tests running side by side in several processes do not meet. Everything a test writes, the
// game's saves included, goes below it and is removed with it.
class HeadlessRunnerTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gp-runner-" + std::to_string(testing_support::processId()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, and a killed run never reaches TearDown, so old saves
    // could still be here.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Makes no folders: a name such as "save/x" needs "save" to exist already.
  fs::path write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::ofstream(p) << text;
    return p;
  }
  // A file that cannot be opened reads as an empty string, just like an empty one.
  std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Every run in one test gets the same save folder, so a later run starts from what the earlier
  // one saved unless the test removes it.
  RunResult run(const std::string& args) {
    std::string cmd = std::string(GP_TEST_BINARY_DIR) + "/garagepals --headless --save-dir " + (dir / "save").string() +
                      " " + args + " 2>&1";
    return gp::test::runCommand(cmd);
  }
};

TEST_F(HeadlessRunnerTest, BadScriptLinesAreRefusedWithTheirLineNumberAndNothingRuns) {
  struct Case {
    const char* script;
    const char* expect;
  } cases[] = {
      {"wait 1\ntap 10\n", "line 2"},
      {"# comment\n\nfly 1 2\n", "line 3"},
      {"wait 2\nat 1\n", "line 2"},
      {"touch 1 hop 3 4\n", "line 1"},
      {"answer maybe\n", "line 1"},
      {"wait -1\n", "line 1"},
      {"wait 1e300\n", "line 1"},
  };
  for (auto& c : cases) {
    auto script = write("bad.txt", c.script);
    auto events = dir / "events.jsonl";
    // The cases share one events file; one left by a failed case would make the following cases
    // fail too.
    fs::remove(events);
    RunResult r = run("--script " + script.string() + " --events " + events.string());
    EXPECT_EQ(r.status, 2) << c.script;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(events)) << "nothing may run after a bad line: " << c.script;
  }
}

TEST_F(HeadlessRunnerTest, BadArgumentsAreRefusedNamingThem) {
  // The message need not name the option that was typed: an unknown level is named by its value,
  // and "--record" without its partner is answered with the missing "--every".
  struct Case {
    const char* args;
    const char* expect;
  } cases[] = {
      {"--frame 100", "--frame"}, {"--until soon", "--until"}, {"--until 1e99", "--until"}, {"--seed -4", "--seed"},
      {"--car 3", "--car"},       {"--start Level_9", "Level_9"}, {"--record out", "--every"},
      {"--bogus", "--bogus"},
  };
  for (auto& c : cases) {
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.output.find(c.expect), std::string::npos) << c.args << ": " << r.output;
  }
}

TEST_F(HeadlessRunnerTest, UntilStopsAtTheRightFrame) {
  auto events = dir / "e.jsonl";
  // The splash moves on to the menu at 3.1 s: a run until 3.0 never asks for it, one until 3.2 does.
  RunResult early = run("--until 3.0 --seed 1 --events " + events.string());
  ASSERT_EQ(early.status, 0) << early.output;
  // Read before the second run, which writes its events to the same path.
  EXPECT_EQ(read(events).find("\"Main_Scrren\""), std::string::npos);
  RunResult late = run("--until 3.2 --seed 1 --events " + events.string());
  ASSERT_EQ(late.status, 0) << late.output;
  std::string log = read(events);
  auto at = log.find("\"name\":\"Main_Scrren\"");
  ASSERT_NE(at, std::string::npos) << log;
  // Goes back from the match to the end of the line before it. Were the event on the very first
  // line, rfind would give npos, and npos + 1 wraps to 0, the start of the log.
  auto lineStart = log.rfind('\n', at);
  // Twelve characters reach just past the time's comma and the next quote, so all three decimals
  // count: an event at 3.117 would fail.
  EXPECT_EQ(log.substr(lineStart + 1, 12), "{\"t\":3.100,\"");
}

TEST_F(HeadlessRunnerTest, SameSeedGivesIdenticalRuns) {
  auto script = write("s.txt", "at 7\ntap 771 262\nwait 1\ndump " + (dir / "d.json").string() + "\nshot " +
                                   (dir / "s.png").string() + "\n");
  std::string out[2], dump[2], shot[2];
  for (int i = 0; i < 2; ++i) {
    // The seed does not cover saved state: without this the second run would start from the first
    // one's saves.
    fs::remove_all(dir / "save");
    RunResult r = run("--seed 42 --script " + script.string() + " --events " + (dir / "e.jsonl").string());
    ASSERT_EQ(r.status, 0) << r.output;
    out[i] = read(dir / "e.jsonl");
    dump[i] = read(dir / "d.json");
    shot[i] = read(dir / "s.png");
  }
  // Two missing logs would both read as empty and compare equal.
  EXPECT_FALSE(out[0].empty());
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(dump[0], dump[1]);
  EXPECT_EQ(shot[0], shot[1]);
}

TEST_F(HeadlessRunnerTest, ScreenshotHasTheVisibleAreasSize) {
  // The visible area is never smaller than 1136 x 640. A frame wider than that shape keeps the
  // height: 1280x720 gives 640 * 1280 / 720 = 1137.8, so 1138 wide. A narrower one keeps the
  // width: 1080x1920 gives 1136 * 1920 / 1080 = 2019.6, so 2020 high.
  struct Case {
    const char* frame;
    int w, h;
  } cases[] = {{"1136x640", 1136, 640}, {"1280x720", 1138, 640}, {"2048x1536", 1136, 852}, {"1080x1920", 1136, 2020}};
  for (auto& c : cases) {
    auto png = dir / "shot.png";
    auto script = write("shot.txt", "wait 0.5\nshot " + png.string() + "\n");
    RunResult r = run(std::string("--frame ") + c.frame + " --script " + script.string());
    ASSERT_EQ(r.status, 0) << c.frame << ": " << r.output;
    auto img = eng::loadPng(png.string());
    ASSERT_TRUE(img) << c.frame;
    EXPECT_EQ(img->width, c.w) << c.frame;
    EXPECT_EQ(img->height, c.h) << c.frame;
  }
}

TEST_F(HeadlessRunnerTest, EventsCarryTimeAndTypeAndStartUpWritesTheSwitches) {
  auto events = dir / "e.jsonl";
  RunResult r = run("--until 0.1 --events " + events.string());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string log = read(events);
  // The switch is true because SetUp left no earlier save to find.
  EXPECT_NE(log.find("{\"t\":0.000,\"type\":\"setting\",\"key\":\"isGameLaunchFirstTime\",\"value\":true}"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\"type\":\"volume\""), std::string::npos);
  EXPECT_NE(log.find("\"type\":\"scene\",\"name\":\"SplashScreen\""), std::string::npos);
}

// One game per save folder: while another game holds it, a second one says so and exits 1 without
// touching it; a game that gets it clears away what killed writers left (pictures and settings).
TEST_F(HeadlessRunnerTest, ASecondGameOnTheSameSaveFolderSaysSoAndExitsAndAFreeOneClearsLeftovers) {
  fs::create_directories(dir / "save");
  const char* leftovers[] = {"Photo_Car.png.tmp-a1B2c3", "Painted_Body.png.tmp-Zz9yY8", "settings.ini.tmp-000000"};
  for (const char* name : leftovers) write("save/" + std::string(name), "half a file");
  auto events = dir / "e.jsonl";
  {
    // The lock lasts as long as "held", so the end of this block frees the folder for the next
    // run.
    eng::FileService::LockFailure failure{};
    std::string reason;
    auto held = eng::SystemFileService().lockFolder((dir / "save").string(), &failure, &reason);
    ASSERT_TRUE(held) << reason;
    RunResult r = run("--until 1 --events " + events.string());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("save folder " + (dir / "save").generic_string()), std::string::npos) << r.output;
    // The test itself holds the lock, so its own process id must be the one reported.
    EXPECT_NE(r.output.find("process " + std::to_string(testing_support::processId())), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(events)) << "the second game started";
    // A game refused the lock must not clean up: such files could be ones the holder is still
    // writing.
    for (const char* name : leftovers) EXPECT_TRUE(fs::exists(dir / "save" / name)) << name;
  }
  RunResult r = run("--until 1 --events " + events.string());
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir / "save" / name)) << name;
  // Another save folder is another game's own.
  eng::FileService::LockFailure failure{};
  std::string reason;
  // Locked again so that the first folder is busy while a game starts on the other one.
  auto held = eng::SystemFileService().lockFolder((dir / "save").string(), &failure, &reason);
  ASSERT_TRUE(held) << reason;
  // Built by hand because run() always names the "save" folder.
  std::string cmd = std::string(GP_TEST_BINARY_DIR) + "/garagepals --headless --until 1 --save-dir " +
                    (dir / "other").string() + " 2>&1";
  EXPECT_EQ(gp::test::runCommand(cmd).status, 0);
}

}  // namespace
