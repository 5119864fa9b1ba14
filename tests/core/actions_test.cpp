/*
 * Gives actions to nodes and steps the scene at 60 frames a second, then looks at the node or at
 * what the callbacks recorded. The fixture supplies the scene, the stepping and the current time.
 * The tests cover timing, refused input, repeat counts, removal during a callback and actions on a
 * scene that is not yet running.
 */
#include <gtest/gtest.h>

#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "core_fixture.h"

using namespace eng;

namespace {

using testing_core::CoreFixture;

TEST_F(CoreFixture, BlinkThousandRoundsEndsWithinOneFrame) {
  const double d = 1.3;
  auto* n = addNode();
  double start = now();
  double finished = -1;
  n->runAction(seq(repeat(seq(delayTime(d), show(), delayTime(0.5), hide()), 1000),
                   callFunc([&] { finished = now(); })));
  // A round takes 1.8 seconds, so 1000 rounds take 108000 frames, with 5 to spare. Losing a single
  // frame per round would end the run about 16.7 seconds late, far outside the tolerance of one
  // frame.
  frames(static_cast<int>(1000 * (d + 0.5) * 60) + 5);
  ASSERT_GT(finished, 0);
  EXPECT_NEAR(finished - start, 1000 * (d + 0.5), 1.0 / 60 + 1e-9);
}

TEST_F(CoreFixture, RepeatedCallFiresInTheFrameThatReachesItsTime) {
  auto* n = addNode();
  double start = now();
  std::vector<double> calls;
  n->runAction(repeat(seq(delayTime(0.5), callFunc([&] { calls.push_back(now() - start); })), 4));
  frames(200);
  ASSERT_EQ(calls.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    // Each call is measured from the common start, so lateness must not add up: the fourth has to
    // come between 2.0 and about 2.017 seconds.
    EXPECT_GE(calls[k], 0.5 * (k + 1) - 1e-9) << "call " << k + 1 << " came early";
    EXPECT_LT(calls[k], 0.5 * (k + 1) + 1.0 / 60) << "call " << k + 1 << " came late";
  }
}

TEST_F(CoreFixture, ZeroDurationCompletesInFirstStep) {
  auto* n = addNode();
  n->runAction(moveTo(0, {10, 20}));
  frames(1);
  EXPECT_EQ(n->getPosition(), Vec2(10, 20));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(CoreFixture, BadDurationsAndCountsAreRefusedWithOneMessage) {
  // The errors are expected, so they are kept off the console. The checks in the loop do not leave
  // the test on failure, so the echo is always turned back on.
  log::setEchoToStderr(false);
  struct Case {
    const char* what;
    std::function<ActionPtr()> make;
  } cases[] = {
      {"negative delay", [] { return delayTime(-1); }},
      {"nan move", [] { return moveTo(std::nan(""), {1, 1}); }},
      {"negative repeat", [] { return repeat(delayTime(1), -3); }},
      {"nan repeat", [] { return repeat(delayTime(1), std::nan("")); }},
      {"sequence of a refused step", [] { return seq(delayTime(1), fadeIn(-2)); }},
  };
  for (auto& c : cases) {
    log::resetErrorCount();
    auto a = c.make();
    EXPECT_EQ(a, nullptr) << c.what;
    EXPECT_GE(log::errorCount(), 1) << c.what;
    auto* n = addNode();
    // A refused action is a null pointer. Running it must do nothing, and the frames that follow
    // must get by without it.
    EXPECT_EQ(n->runAction(a), nullptr) << c.what;
    frames(2);
  }
  log::setEchoToStderr(true);
}

TEST_F(CoreFixture, HugeRepeatCountRunsInConstantMemory) {
  auto* n = addNode();
  int calls = 0;
  // The count is far too large to expand into a list of steps. In 60 frames, one second, the 0.1
  // second round comes up 10 times and the action is still running.
  n->runAction(repeat(seq(delayTime(0.1), callFunc([&] { ++calls; })), 4294967295.0));
  frames(60);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1);
}

TEST_F(CoreFixture, NodeRemovingItselfInItsOwnCallbackStaysAliveUntilFrameEnd) {
  auto child = Node::create();
  std::weak_ptr<Node> watch = child;
  auto* n = scene->addChild(child);
  // Drops the test's own reference, so the weak pointer shows whether the engine keeps the node
  // alive.
  child.reset();
  bool after = false;
  n->runAction(seq(delayTime(0.1), callFunc([&] {
                     n->removeFromParent();
                     after = !watch.expired();  // still alive inside the callback
                   }),
                   callFunc([&] { ADD_FAILURE() << "a removed node's actions must stop"; })));
  frames(10);
  EXPECT_TRUE(after);
  EXPECT_TRUE(watch.expired());
}

TEST_F(CoreFixture, EaseBackInOutOvershootsAndLands) {
  EXPECT_FLOAT_EQ(backInOut(0), 0);
  EXPECT_FLOAT_EQ(backInOut(1), 1);
  EXPECT_LT(backInOut(0.1f), 0);  // pulls back first
  EXPECT_GT(backInOut(0.9f), 1);  // overshoots at the end
  auto* n = addNode();
  n->runAction(easeBackInOut(scaleTo(0.5, 2)));
  // Half a second is 30 frames; one more makes sure the end has been reached, where the scale must
  // be exactly 2 in spite of the overshoot.
  frames(31);
  EXPECT_FLOAT_EQ(n->getScale(), 2);
}

TEST_F(CoreFixture, RunningActionCountServesAsIdleTimer) {
  auto* n = addNode();
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
  n->runAction(delayTime(0.5));
  // After 29 frames about 0.483 seconds have passed, so the delay is still running; the 30th frame
  // completes it.
  frames(29);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1);
  frames(1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(CoreFixture, ActionsOfNodeNotInTreeWaitForTheSceneToStart) {
  auto other = Scene::create();
  auto* n = other->addChild(Node::create());
  n->runAction(moveBy(1, {60, 0}));
  frames(30);  // the other scene is not running
  EXPECT_EQ(n->getPositionX(), 0);
  ctx.director().replaceScene(other);
  // The move covers one unit per frame, so the position counts the frames in which it ran. Had the
  // 30 earlier frames counted too, it would have finished at 60.
  frames(31);  // starts in the first of these frames, then 30 more
  EXPECT_NEAR(n->getPositionX(), 31.0, 1e-3);
}

}  // namespace
