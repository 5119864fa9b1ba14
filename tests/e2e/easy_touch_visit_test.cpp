// Whole visits with easy touch, played with taps alone: every car on four frame shapes reaches
// station 5 with every task done (a station's next button shows only then), and a tapped visit
// finishes the same tasks in the same order, with the same work sounds, as a dragged one.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/run_options.h"
#include "e2e_support.h"
#include "engine/media/image_codec.h"
#include "engine/render/sprite.h"
#include "stations/Level_2.h"
#include "stations/Level_3.h"
#include "tests/support/game_harness.h"
#include "tests/support/script_player.h"
#include "visit_script.h"

using namespace e2e;

namespace {

struct Frame {
  const char* name;
  int w, h;
};
const Frame kFrames[] = {{"1136x640", 1136, 640}, {"1280x720", 1280, 720}, {"2340x1080", 2340, 1080}, {"2048x1536", 2048, 1536}};

Choices tapped(int car) { return {1 + (car * 3) % 10, 1 + car % 10, 1 + (car * 7) % 10, Hands::taps}; }

class TappedVisit : public ::testing::TestWithParam<std::tuple<int, Frame>> {};

TEST_P(TappedVisit, ReachesStationFiveWithEveryTaskDoneByTapsAlone) {
  auto [car, frame] = GetParam();
  Pictures pics(GP_TEST_ASSET_DIR);
  if (pics.size(game::bodyImage(car)).width == 0) GTEST_SKIP() << "the generated pictures are missing";
  ScratchDir dir(std::string("taps-") + frame.name + "-car" + std::to_string(car));
  ScriptBuilder s;
  startToCarSelection(s);
  visit(s, car, pics, tapped(car));
  const std::string text = s.text();
  for (const char* drag : {"\ndown ", "\nmove ", "\nup ", "\ndrag ", "\nvdrag ", "\ntouch "})
    ASSERT_EQ(std::string::npos, text.find(drag)) << "the script only taps";
  std::ofstream(dir / "visit.txt") << text;

  auto out = runGame("--easy-touch --frame " + std::string(frame.name) + " --seed " + std::to_string(car) +
                     " --script " + (dir / "visit.txt").string() + " --events " + (dir / "events.jsonl").string() +
                     " --save-dir " + (dir / "save").string());
  ASSERT_EQ(out.status, 0) << out.output;
  auto events = readEvents(dir / "events.jsonl");

  expectWholeVisit(events);

  // The dabs of the taps across the doors, in the chosen colour.
  auto painted = eng::loadPng((dir / "save" / "Main_Item_Car.png").string());
  ASSERT_TRUE(painted);
  auto want = gamedata::kPaintColours[static_cast<std::size_t>(tapped(car).paint - 1)];
  const int row = static_cast<int>(std::lround(painted->height * 0.68));
  // A dab lands up to a dozen units off the finger, as a stroke does.
  EXPECT_GT(pixelsOfColour(*painted, want, row - 12, row + 12), 200) << "the tapped dabs should make a line along the doors";
  for (auto& e : events) EXPECT_NE(e.type(), "error") << e.line;
}

INSTANTIATE_TEST_SUITE_P(AllCars, TappedVisit, ::testing::Combine(::testing::Range(1, gamedata::kCarCount + 1), ::testing::ValuesIn(kFrames)),
                         [](const auto& info) {
                           return "car" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Without the option the same taps do what taps always did: the tools are picked up and dropped at
// once, nothing on the car is worked, and the visit stays at the repair bay.
TEST(TappedVisitWithoutEasyTouch, StaysAtTheRepairBayWithNothingDone) {
  Pictures pics(GP_TEST_ASSET_DIR);
  if (pics.size(game::bodyImage(2)).width == 0) GTEST_SKIP() << "the generated pictures are missing";
  ScratchDir dir("taps-without");
  ScriptBuilder s;
  startToCarSelection(s);
  visit(s, 2, pics, tapped(2));
  std::ofstream(dir / "visit.txt") << s.text();
  auto out = runGame("--seed 2 --script " + (dir / "visit.txt").string() + " --events " +
                     (dir / "events.jsonl").string() + " --save-dir " + (dir / "save").string());
  ASSERT_EQ(out.status, 0) << out.output;
  std::vector<std::string> scenes;
  std::map<std::string, int> played;
  for (auto& e : readEvents(dir / "events.jsonl")) {
    if (e.type() == "scene") scenes.push_back(e.field("name"));
    if (e.type() == "effect") played[e.field("file")]++;
  }
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ("Level_2", scenes.back());
  for (const char* work : {"hammer.mp3", "towel.mp3", "sponge_roller.mp3", "Air_Pumping.mp3", "GasPumpFill.mp3", "cheer.mp3"})
    EXPECT_EQ(0, played[work]) << work;
  EXPECT_GT(played["tap button.mp3"], 10);
}

// What a visit finished, in order: each task of stations 2 and 3 as its disc turns done, and the
// sounds of the work itself (not the tool's rubbing, whose count follows the finger's pace).
struct Finished {
  std::vector<std::string> tasks;
  std::vector<std::string> workSounds;
};

Finished play(int car, Hands hands) {
  testing_support::GameHarness h({1136, 640}, static_cast<std::uint32_t>(car));
  game::runOptions().easyTouch = hands == Hands::taps;
  Finished f;
  h.audio().onCall = [&](const eng::AudioCall& c) {
    static const char* work[] = {"hammer.mp3", "Air_Pumping.mp3", "GasPumpFill.mp3", "x-ray.mp3", "cheer.mp3"};
    if (c.kind != eng::AudioCall::Kind::playEffect) return;
    for (const char* w : work)
      if (c.name == w) f.workSounds.push_back(c.name);
  };
  h.launch();
  std::map<std::string, std::vector<bool>> done;
  auto watch = [&](const char* station, eng::Sprite* const* discs, int count) {
    auto& seen = done[station];
    seen.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      if (!seen[i] && discs[i]->getOpacity() == 150) {
        seen[i] = true;
        f.tasks.push_back(std::string(station) + " task " + std::to_string(i + 1));
      }
  };
  ScriptBuilder s;
  startToCarSelection(s);
  Choices choice{4, 7, 2, hands};
  visit(s, car, Pictures(GP_TEST_ASSET_DIR), choice);
  testing_support::ScriptHooks hooks;
  hooks.afterFrame = [&] {
    if (auto* l2 = h.screen<Level_2>()) watch("Level_2", l2->panelDiscs, 5);
    if (auto* l3 = h.screen<Level_3>()) watch("Level_3", l3->panelDiscs, 4);
  };
  std::string error = testing_support::playScript(h.host(), h.dialogs(), s.text(), hooks);
  EXPECT_EQ("", error);
  h.audio().onCall = nullptr;
  return f;
}

class TappedLikeDragged : public ::testing::TestWithParam<int> {};

TEST_P(TappedLikeDragged, TheSameTasksFinishInTheSameOrderWithTheSameWorkSounds) {
  const int car = GetParam();
  if (Pictures(GP_TEST_ASSET_DIR).size(game::bodyImage(car)).width == 0) GTEST_SKIP() << "no pictures";
  Finished dragged = play(car, Hands::drags), taps = play(car, Hands::taps);
  ASSERT_EQ(9u, dragged.tasks.size());
  EXPECT_EQ(dragged.tasks, taps.tasks);
  EXPECT_EQ(dragged.workSounds, taps.workSounds);
}

INSTANTIATE_TEST_SUITE_P(AllCars, TappedLikeDragged, ::testing::Range(1, gamedata::kCarCount + 1));

}  // namespace
