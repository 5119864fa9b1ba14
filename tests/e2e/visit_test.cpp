// Complete visits, the way a child plays: every car on several frame shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "app/game_state.h"
#include "e2e_support.h"
#include "engine/media/image_codec.h"
#include "visit_script.h"

using namespace e2e;

namespace {

// Runs the game from generated scripts and judges each run by its exit status, its event log and
// the PNG files it leaves in a scratch folder. The parameterised test plays a whole visit for one
// car on one frame shape, then checks the events, the sizes of the saved pictures and the painted
// pixels. Two shorter tests cover a portrait frame and the per-frame timing output. In each of
// them the script must be written before the run, and the exit status is asserted before the
// results are read.
struct Frame {
  const char* name;
  int w, h;
  int visibleW, visibleH;  // the screenshot and photo size
};

// Shapes wider than 1136:640 keep 640 units of height and gain width: 2340 * 640 / 1080 = 1386.67,
// cut to 1386. Narrower ones keep the 1136 width and gain height: 1136 * 1536 / 2048 = 852.
const Frame kFrames[] = {
    {"1136x640", 1136, 640, 1136, 640},
    {"1280x720", 1280, 720, 1137, 640},  // the photo truncates 1137.78 units; screenshots round up
    {"2340x1080", 2340, 1080, 1386, 640},
    {"2048x1536", 2048, 1536, 1136, 852},
};


class Visit : public ::testing::TestWithParam<std::tuple<int, Frame>> {};

TEST_P(Visit, PlaysFromTheSplashThroughEveryStationAndBack) {
  auto [car, frame] = GetParam();
  Pictures pics(GP_TEST_ASSET_DIR);
  if (pics.size(game::bodyImage(car)).width == 0) GTEST_SKIP() << "the generated pictures are missing";
  ScratchDir dir(std::string(frame.name) + "-car" + std::to_string(car));

  // Each choice stays in 1 to 10 and varies with the car, so the runs between them cover different
  // items: car 3 gets 10, 4 and 2.
  Choices choice{1 + (car * 3) % 10, 1 + car % 10, 1 + (car * 7) % 10};
  ScriptBuilder s;
  startToCarSelection(s);
  visit(s, car, pics, choice);
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(dir / "visit.txt") << s.text();

  auto out = runGame("--frame " + std::string(frame.name) + " --seed " + std::to_string(car) + " --script " +
                     (dir / "visit.txt").string() + " --events " + (dir / "events.jsonl").string() +
                     " --save-dir " + (dir / "save").string());
  ASSERT_EQ(out.status, 0) << out.output;
  auto events = readEvents(dir / "events.jsonl");

  expectWholeVisit(events);

  // Both pictures saved, at the right sizes.
  int w = -1, h = -1, bw = -1, bh = -1;
  // The sizes start at -1, so a picture that was never reported as saved fails the comparisons
  // below.
  for (auto& e : events) {
    if (e.type() != "saved") continue;
    EXPECT_EQ(e.raw("ok"), "true") << e.line;
    if (e.field("file") == "Photo_Car.png") w = std::stoi(e.raw("width")), h = std::stoi(e.raw("height"));
    if (e.field("file") == "Main_Item_Car.png") bw = std::stoi(e.raw("width")), bh = std::stoi(e.raw("height"));
  }
  EXPECT_EQ(w, frame.visibleW);
  EXPECT_EQ(h, frame.visibleH);
  EXPECT_EQ(bw, static_cast<int>(gamedata::car(car).body.width));
  EXPECT_EQ(bh, static_cast<int>(gamedata::car(car).body.height));

  // The painted body: the chosen colour on the body along the stroke, transparent outside the car.
  auto painted = eng::loadPng((dir / "save" / "Main_Item_Car.png").string());
  ASSERT_TRUE(painted);
  auto px = [&](int x, int y) {
    // Four bytes per pixel, rows from the top. The cast makes the index arithmetic unsigned and
    // wide; x and y are not range-checked.
    const uint8_t* p = &painted->rgba[(static_cast<std::size_t>(y) * painted->width + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(0, 0)[3], 0);
  EXPECT_EQ(px(painted->width - 1, 0)[3], 0);
  EXPECT_EQ(px(0, painted->height - 1)[3], 0);
  // Choices count from 1, the colour table from 0.
  auto want = gamedata::kPaintColours[static_cast<std::size_t>(choice.paint - 1)];
  // The centre is at 0.5, so 0.5 + 0.18 = 0.68: a body 300 pixels high gives row 204, searched
  // from 198 to 210.
  int strokeRow = static_cast<int>(std::lround(painted->height * 0.68));  // 0.18 below the centre, from the top
  EXPECT_GT(pixelsOfColour(*painted, want, strokeRow - 6, strokeRow + 6), 200)
      << "the stroke's colour should cover a long stretch of the body";

  // No error other than none at all is expected of a clean run.
  for (auto& e : events) EXPECT_NE(e.type(), "error") << e.line;
}

// GoogleTest accepts only letters, digits and underscores here, and names must be unique, as in
// car3_1280x720.
std::string visitName(const ::testing::TestParamInfo<std::tuple<int, Frame>>& info) {
  return "car" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

// Range leaves out its end, hence the + 1 to include the last car.
INSTANTIATE_TEST_SUITE_P(AllCars, Visit,
                         ::testing::Combine(::testing::Range(1, gamedata::kCarCount + 1), ::testing::ValuesIn(kFrames)), visitName);

TEST(PortraitFrame, StartsAndDrawsTheSplashAndTheMainMenuWithoutErrors) {
  ScratchDir dir("portrait");
  std::ofstream(dir / "p.txt") << "wait 1\nshot " << (dir / "splash.png").string() << "\nat 5\nshot "
                               << (dir / "menu.png").string() << "\n";
  auto out = runGame("--frame 1080x1920 --script " + (dir / "p.txt").string() + " --events " +
                     (dir / "e.jsonl").string() + " --save-dir " + (dir / "save").string());
  ASSERT_EQ(out.status, 0) << out.output;
  for (auto& e : readEvents(dir / "e.jsonl")) EXPECT_NE(e.type(), "error") << e.line;
  for (auto name : {"splash.png", "menu.png"}) {
    auto img = eng::loadPng((dir / name).string());
    ASSERT_TRUE(img) << name;
    EXPECT_EQ(img->width, 1136);
    // 1136 * 1920 / 1080 = 2019.56, rounded up.
    EXPECT_EQ(img->height, 2020);
  }
}

TEST(FrameTimes, EveryFrameOfTheRunIsTimedAndTheEventsStayTheSame) {
  ScratchDir dir("frame-times");
  std::ofstream(dir / "s.txt") << "at 4\ntap 771 262\nwait 1\n";
  // Both runs share the seed and script, but each has its own save folder, so nothing saved by the
  // first can change the second.
  auto args = [&](const std::string& events) {
    return "--seed 7 --script " + (dir / "s.txt").string() + " --events " + (dir / events).string() +
           " --save-dir " + (dir / (events + ".save")).string();
  };
  ASSERT_EQ(runGame(args("plain.jsonl")).status, 0);
  auto out = runGame(args("timed.jsonl") + " --frame-times " + (dir / "times.txt").string());
  ASSERT_EQ(out.status, 0) << out.output;
  std::ifstream in(dir / "times.txt");
  std::string line;
  int frames = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    double update = -1, draw = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &update, &draw), 2) << line;
    EXPECT_GE(update, 0);
    EXPECT_GT(draw, 0) << "every frame is drawn";
    ++frames;
  }
  // At 60 frames a second this is 240 + 1 + 60 = 301.
  EXPECT_EQ(frames, 4 * 60 + 1 + 60);  // to 4 s, the tap's frame, then a second more
  // Drawing every frame changes nothing the game does.
  auto plain = readEvents(dir / "plain.jsonl"), timed = readEvents(dir / "timed.jsonl");
  // Equal sizes must be asserted first, because the loop indexes both lists by the length of one.
  ASSERT_EQ(plain.size(), timed.size());
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].line, timed[i].line);
}

}  // namespace
