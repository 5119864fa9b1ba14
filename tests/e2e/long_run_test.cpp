// Fifty visits in a row, the cars in turn, with random taps and drags between the steps: the game
// must neither fail nor grow. CI runs it against a build with the address, leak and undefined
// behaviour sanitizers (GP_LONG_RUN_EXE names that executable).

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "e2e_support.h"
#include "visit_script.h"

using namespace e2e;

namespace {

// Taps and short drags below the corner buttons, at most half a second of them.
void fidget(ScriptBuilder& s, std::mt19937& rng, int count) {
  std::uniform_real_distribution<float> x(150, 1000), y(60, 430);
  for (int i = 0; i < count; ++i) {
    Vec2 a{x(rng), y(rng)};
    if (rng() % 2) {
      s.tap(a);
    } else {
      Vec2 b{x(rng), y(rng)};
      s.down(a);
      s.frame();
      s.stroke(a, b, 8);
      s.up(b);
    }
    s.frame();
  }
}

TEST(LongRun, FiftyVisitsWithoutReportsOrGrowth) {
  Pictures pics(GP_TEST_ASSET_DIR);
  if (pics.size("Car_Main_1.png").width == 0) GTEST_SKIP() << "the generated pictures are missing";
  ScratchDir dir("long-run");
  std::mt19937 rng(2026);
  ScriptBuilder s;
  startToCarSelection(s);
  const int visits = 50;
  for (int v = 1; v <= visits; ++v) {
    int car = 1 + (v - 1) % 10;
    // Random play while the car drives at stations 1 and 5, where only the back button listens.
    ScriptBuilder one;
    visit(one, car, pics, {1 + v % 10, 1 + (v * 3) % 10, 1 + (v * 7) % 10},
          [&rng](ScriptBuilder& b) { fidget(b, rng, 3); });
    s.raw(one.text());
    s.raw("mem");
  }
  std::ofstream(dir / "long.txt") << s.text();

  const char* exe = std::getenv("GP_LONG_RUN_EXE");
  std::string command = exe ? std::string(exe) + " --headless" : std::string(GP_TEST_BINARY_DIR) + "/garagepals --headless";
  std::string args = " --seed 50 --script " + (dir / "long.txt").string() + " --events " +
                     (dir / "events.jsonl").string() + " --save-dir " + (dir / "save").string() + " --data " +
                     std::string(GP_TEST_ASSET_DIR);
  auto [status, output] = gp::test::runCommand(command + args + " 2>&1");
  ASSERT_EQ(status, 0) << output.substr(0, 20000);
  EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output.substr(0, 20000);
  EXPECT_EQ(output.find("ERROR: LeakSanitizer"), std::string::npos) << output.substr(0, 20000);
  EXPECT_EQ(output.find("runtime error:"), std::string::npos) << output.substr(0, 20000);

  std::vector<double> memory;
  int levelScreens = 0;
  for (auto& e : readEvents(dir / "events.jsonl")) {
    if (e.type() == "memory") memory.push_back(std::stod(e.raw("bytes")));
    if (e.type() == "scene" && e.field("name") == "Level_Screen") ++levelScreens;
  }
  ASSERT_EQ(memory.size(), static_cast<std::size_t>(visits));
  EXPECT_EQ(levelScreens, visits + 1) << "every visit should end back at car selection";
  EXPECT_LE(memory[visits - 1], memory[4] * 1.10) << "visit 5: " << memory[4] << " bytes, visit 50: " << memory[visits - 1];
}

}  // namespace
