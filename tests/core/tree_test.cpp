/*
 * Drives a live scene through the fixture, whose clock moves only when frames() runs the main
 * loop, and checks what the node tree, the timers and the scene change do as a result. The
 * geometry and draw order tests read their answers straight after the setters, with no frame
 * between. The timing tests note now() first and compare against it, because the fixture has
 * already run a frame to start the scene; frame counts become seconds at 60 to the second.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/action.h"
#include "engine/core/log.h"

using namespace eng;
using testing_core::CoreFixture;

namespace {

// The pointers are borrowed from the parent's children, so the list is good only while those nodes
// live.
std::vector<Node*> drawOrder(Node* parent) {
  std::vector<Node*> out;
  for (auto& c : parent->sortedChildren()) out.push_back(c.get());
  return out;
}

TEST_F(CoreFixture, EqualZDrawsInOrderOfAddingAndAChangeOfZCountsAsNewAdding) {
  auto* a = addNode(scene, 0);
  auto* b = addNode(scene, 0);
  auto* c = addNode(scene, -1);
  auto* d = addNode(scene, 2);
  EXPECT_EQ(drawOrder(scene), (std::vector<Node*>{c, a, b, d}));
  a->setLocalZOrder(0);  // same z, but now the newest of z 0
  EXPECT_EQ(drawOrder(scene), (std::vector<Node*>{c, b, a, d}));
  // d joins z -1 as its newest, so it draws after c, which was there first.
  d->setLocalZOrder(-1);
  EXPECT_EQ(drawOrder(scene), (std::vector<Node*>{c, d, b, a}));
}

TEST_F(CoreFixture, BoundingBoxOfRotatedAndScaledNodes) {
  // Each box is the 100 by 40 node placed with its anchor at (100, 100). Turned by 180 degrees
  // about its corner anchor, for example, it reaches left and down from there: x from 0 to 100, y
  // from 60 to 100.
  struct Case {
    Vec2 anchor;
    float rotation, sx, sy;
    Rect expected;
  } cases[] = {
      {{0.5f, 0.5f}, 0, 1, 1, {50, 80, 100, 40}},
      {{0.5f, 0.5f}, 90, 1, 1, {80, 50, 40, 100}},
      {{0.5f, 0.5f}, 0, 2, 0.5f, {0, 90, 200, 20}},
      {{0, 0}, 180, 1, 1, {0, 60, 100, 40}},
      {{1, 0}, 0, 1, 1, {0, 100, 100, 40}},
  };
  for (auto& c : cases) {
    auto* n = addNode();
    n->setContentSize({100, 40});
    n->setAnchorPoint(c.anchor);
    n->setPosition(100, 100);
    n->setRotation(c.rotation);
    n->setScale(c.sx, c.sy);
    Rect bb = n->getBoundingBox();
    EXPECT_NEAR(bb.getMinX(), c.expected.getMinX(), 1e-3);
    EXPECT_NEAR(bb.getMinY(), c.expected.getMinY(), 1e-3);
    EXPECT_NEAR(bb.size.width, c.expected.size.width, 1e-3);
    EXPECT_NEAR(bb.size.height, c.expected.size.height, 1e-3);
  }
}

TEST_F(CoreFixture, RotationIsClockwiseAndConversionRoundTrips) {
  auto* parent = addNode();
  parent->setPosition(200, 100);
  parent->setRotation(90);  // clockwise: the node's +x points down on screen
  auto* child = addNode(parent);
  child->setPosition(10, 0);
  // The child's offset (10, 0) turns clockwise into (0, -10), which added to (200, 100) gives
  // (200, 90).
  Vec2 w = child->convertToWorldSpace({0, 0});
  EXPECT_NEAR(w.x, 200, 1e-4);
  EXPECT_NEAR(w.y, 90, 1e-4);
  Vec2 back = child->convertToNodeSpace(w);
  EXPECT_NEAR(back.x, 0, 1e-4);
  EXPECT_NEAR(back.y, 0, 1e-4);
}

TEST_F(CoreFixture, LayerScalesAboutItsCentreButIsPlacedByItsCorner) {
  auto layer = Layer::create();
  layer->setContentSize({100, 50});
  auto* l = scene->addChild(layer);
  l->setPosition(10, 20);
  EXPECT_EQ(l->convertToWorldSpace({0, 0}), Vec2(10, 20));
  // At scale 1 the pivot has no effect; scale 0 shows it, since every point falls onto it whatever
  // point is asked for.
  l->setScale(0);
  Vec2 c = l->convertToWorldSpace({30, 40});
  EXPECT_NEAR(c.x, 60, 1e-4);  // everything shrinks into the centre (10 + 50, 20 + 25)
  EXPECT_NEAR(c.y, 45, 1e-4);
}

TEST_F(CoreFixture, RemovingANodeStopsItsActionsAndSchedules) {
  auto* n = addNode();
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0.1f, "x");
  n->runAction(delayTime(0.05));
  // Holds the node past its removal, so that it can still be asked about its schedules and actions
  // below.
  auto keep = n->shared_from_this();
  n->removeFromParent();
  // A third of a second, well past the 0.1 s at which a surviving schedule would have fired.
  frames(20);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(n->isScheduled("x"));
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(CoreFixture, SchedulesOnceRepeatingAndCancelled) {
  auto* n = addNode();
  std::vector<double> once, rep;
  double start = now();
  n->scheduleOnce([&](float) { once.push_back(now() - start); }, 0.5f, "once");
  // The count is the total number of calls, the first one included: 0.25, 1.25 and 2.25 s. The 300
  // frames last 5 s, so a fourth call at 3.25 s would be caught.
  n->schedule([&](float) { rep.push_back(now() - start); }, 1.0f, 3, 0.25f, "rep");
  int cancelled = 0;
  n->scheduleOnce([&](float) { ++cancelled; }, 0.3f, "gone");
  n->unschedule("gone");
  frames(300);
  ASSERT_EQ(once.size(), 1u);
  EXPECT_NEAR(once[0], 0.5, 1.0 / 60 + 1e-9);
  ASSERT_EQ(rep.size(), 3u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(rep[k], 0.25 + k, 1.0 / 60 + 1e-9);
  EXPECT_EQ(cancelled, 0);
}

TEST_F(CoreFixture, ReschedulingTheSameKeyRestartsTheDelay) {
  auto* n = addNode();
  double start = now(), at = -1;
  n->scheduleOnce([&](float) { at = now() - start; }, 0.5f, "gate");
  frames(20);
  n->scheduleOnce([&](float) { at = now() - start; }, 0.5f, "gate");
  frames(60);
  // The second request came 20 frames in, so the call is due at 0.333 + 0.5 = 0.833 s; had the
  // first delay run on, it would have come at 0.5 s.
  EXPECT_NEAR(at, 20.0 / 60 + 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(CoreFixture, PerFrameUpdatesRunBeforeSchedulesAndActions) {
  struct Probe : Node {
    std::vector<std::string>* log;
    void update(float) override { log->push_back("update"); }
  };
  std::vector<std::string> log;
  auto p = std::make_shared<Probe>();
  p->log = &log;
  auto* n = scene->addChild(p);
  n->scheduleUpdate();
  // With no delay this is due in the same single frame as the update and the action, so the log
  // shows their order alone.
  n->scheduleOnce([&](float) { log.push_back("schedule"); }, 0, "s");
  n->runAction(callFunc([&] { log.push_back("action"); }));
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"update", "schedule", "action"}));
}

// Anything made during a step starts counting in the next: what update() makes in frame 3 for one
// frame's time (or for every frame) runs first in frame 4, never in frame 3 itself.
TEST_F(CoreFixture, ScheduleAndActionMadeFromUpdateStartInTheNextFrame) {
  struct Maker : Node {
    int frame = 0;
    std::vector<std::pair<std::string, int>> fired;
    void update(float) override {
      // Counts before returning, and updates run ahead of schedules and actions, so each callback
      // records the number of the frame it runs in.
      if (++frame != 3) return;
      scheduleOnce([this](float) { fired.push_back({"once", frame}); }, 1.0f / 60, "once");
      // Interval 0 means every frame, and two calls fill frames 4 and 5; the sixth frame run below
      // would show a third.
      schedule([this](float) { fired.push_back({"every", frame}); }, 0, 2, 0, "every");
      runAction(seq(delayTime(1.0 / 60), callFunc([this] { fired.push_back({"action", frame}); })));
    }
  };
  auto maker = std::make_shared<Maker>();
  scene->addChild(maker)->scheduleUpdate();
  frames(6);
  using Fired = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(maker->fired, (Fired{{"once", 4}, {"every", 4}, {"action", 4}, {"every", 5}}));
}

TEST_F(CoreFixture, ReplacingWithNoSceneIsRefused) {
  log::setEchoToStderr(false);
  // The count is shared by the whole process, so errors from earlier tests must be cleared first.
  log::resetErrorCount();
  ctx.director().replaceScene(nullptr, 0.5f);
  frames(2);
  // EXPECT rather than ASSERT lets a failing test still reach the line that turns the echo back
  // on.
  EXPECT_EQ(log::errorCount(), 1);
  EXPECT_EQ(ctx.director().getRunningScene(), scene);
  log::setEchoToStderr(true);
}

TEST_F(CoreFixture, FadeSwapsBetweenFramesAndCoversHalfWayThrough) {
  auto next = Scene::create();
  auto* incoming = next.get();
  std::vector<std::string> requested;
  ctx.director().onSceneRequested = [&](const std::string& name, float fade) {
    requested.push_back(name + "@" + std::to_string(fade).substr(0, 3));
  };
  ctx.director().replaceScene(next, 1.0f);
  EXPECT_EQ(ctx.director().getRunningScene(), scene) << "the swap waits for the next frame";
  frames(1);
  EXPECT_EQ(ctx.director().getRunningScene(), incoming);
  EXPECT_TRUE(ctx.director().isInTransition());
  frames(29);
  // 30 frames into a fade of one second is half way. The new scene has been the running one since
  // the first of them, well before the cover is full.
  EXPECT_NEAR(ctx.director().fadeCover(), 1.0, 0.05);
  EXPECT_NEAR(ctx.director().fadeProgress(), 0.5, 0.02);
  // Makes 61 frames in all, one past the full second.
  frames(31);
  EXPECT_FALSE(ctx.director().isInTransition());
  EXPECT_EQ(requested, (std::vector<std::string>{"Scene@1.0"}));
}

}  // namespace
