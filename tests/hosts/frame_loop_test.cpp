// The per-frame step every host shares: game steps of exactly one frame for the real time that
// passed, a bounded catch-up after a stall, one drawing per frame that ran a step.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/frame_time.h"
#include "engine/engine.h"
#include "engine/hosts/frame_loop.h"

namespace {

using eng::FrameLoop;
using eng::kFrameSeconds;

class FrameLoopTest : public ::testing::Test {
 protected:
  eng::Engine engine{eng::EngineOptions{}};
  FrameLoop loop{engine};
  int draws = 0, steps = 0;
  void SetUp() override {
    loop.draw = [this] { ++draws; };
    loop.afterStep = [this] { ++steps; };
  }
};

TEST_F(FrameLoopTest, RunsTheStepsDueAndDrawsOnceAFrame) {
  struct Case {
    double elapsed;
    int steps;  // game steps this host frame runs
  } cases[] = {
      {kFrameSeconds, 1},           // a 60 Hz display: one step a frame
      {kFrameSeconds / 2, 0},       // a 120 Hz display: every other frame
      {kFrameSeconds / 2, 1},
      {3 * kFrameSeconds, 3},       // fell behind: three steps, drawn once
      {10.0, 15},                   // a stall: at most a quarter of a second is made up
      {kFrameSeconds * 0.99, 0},    // the rest of the stall was dropped
      {kFrameSeconds * 0.01, 1},
  };
  std::uint64_t totalFrames = 0;
  int expectedDraws = 0;
  for (const auto& c : cases) {
    int before = steps;
    EXPECT_EQ(loop.frame(c.elapsed), c.steps) << c.elapsed;
    EXPECT_EQ(steps - before, c.steps) << c.elapsed;
    totalFrames += static_cast<std::uint64_t>(c.steps);
    if (c.steps > 0) ++expectedDraws;
    EXPECT_EQ(draws, expectedDraws) << c.elapsed;
  }
  EXPECT_EQ(loop.stepsRun(), totalFrames);
  EXPECT_EQ(engine.director().getTotalFrames(), totalFrames);
  EXPECT_DOUBLE_EQ(engine.director().getTotalTime(), eng::secondsOf(totalFrames));
}

TEST_F(FrameLoopTest, HeadlessFramesRunExactlyOneStepEachForAnHour) {
  for (int i = 0; i < 60 * 60 * 60; ++i) ASSERT_EQ(loop.frame(kFrameSeconds), 1) << "frame " << i;
  EXPECT_EQ(draws, 60 * 60 * 60);
}

TEST_F(FrameLoopTest, NothingRunsAfterAStopUntilResumed) {
  loop.afterStep = [this] {
    if (++steps == 2) loop.requestStop();
  };
  EXPECT_EQ(loop.frame(5 * kFrameSeconds), 2);  // the step that asked to stop is the last
  EXPECT_EQ(loop.frame(kFrameSeconds), 0);
  loop.resume();
  EXPECT_GT(loop.frame(kFrameSeconds), 0);
}

TEST_F(FrameLoopTest, TimeThatGoesBackOrIsNotANumberRunsNothing) {
  EXPECT_EQ(loop.frame(-1.0), 0);
  EXPECT_EQ(loop.frame(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(loop.secondsUntilNextStep(), kFrameSeconds);
  EXPECT_EQ(loop.frame(kFrameSeconds), 1);
}

TEST(FrameTime, SecondsTurnIntoFramesTheWayScriptsCountThem) {
  EXPECT_EQ(eng::framesToReach(0), 0);
  EXPECT_EQ(eng::framesToReach(0.5), 30);
  EXPECT_EQ(eng::framesToReach(0.51), 31);               // the first frame at or after
  EXPECT_EQ(eng::framesToReach(0.1 + 0.2 + 0.2), 30);    // decimal sums a hair off still land
  EXPECT_EQ(eng::framesToReach(0.016), 1);               // one frame
  EXPECT_EQ(eng::framesNearest(0.51), 31);
  EXPECT_EQ(eng::framesNearest(0.505), 30);
  EXPECT_DOUBLE_EQ(eng::secondsOf(90), 1.5);
}

TEST(FrameTime, TheDirectorRefusesAnotherInterval) {
  eng::Engine engine{eng::EngineOptions{}};
  engine.director().setAnimationInterval(1.0 / 30);
  EXPECT_EQ(engine.director().getAnimationInterval(), kFrameSeconds);
  engine.director().mainLoop();
  EXPECT_DOUBLE_EQ(engine.director().getTotalTime(), kFrameSeconds);
}

}  // namespace
