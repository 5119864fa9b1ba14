// A node with schedules, a per-frame update and actions can be let go of in any order (by its
// parent, by its own callbacks, after its engine, while another engine runs): the scheduler
// never keeps pointing at it, and the frames after go on without touching freed memory (the
// sanitized build checks that part).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/action.h"

namespace {

using eng::Node;
using eng::NodePtr;
using testing_core::CoreFixture;

// A node busy in every way the scheduler knows: a repeating and a one-shot schedule, the
// per-frame update and a running action.
struct Busy : Node {
  std::function<void()> onUpdate;
  int updates = 0;
  void update(float) override {
    ++updates;
    if (onUpdate) onUpdate();
  }
  void keepBusy() {
    schedule([](float) {}, 0.1f, Node::kRepeatForever, 0, "tick");
    scheduleOnce([](float) {}, 5, "later");
    scheduleUpdate();
    runAction(eng::repeatForever(eng::delayTime(0.2)));
  }
};

struct ReleaseOrder {
  const char* what;
  // Lets go of `node` (held by the scene and, until then, by `held`); returns when it is gone or
  // on its way out.
  std::function<void(CoreFixture&, Busy* node, std::shared_ptr<Busy>& held)> release;
};

class ReleaseOrderTest : public CoreFixture {};

TEST_F(ReleaseOrderTest, NothingPointsAtANodeOnceItIsGone) {
  const ReleaseOrder orders[] = {
      {"removed with clean-up",
       [](CoreFixture&, Busy* n, std::shared_ptr<Busy>& held) {
         held.reset();
         n->removeFromParent();
       }},
      {"removed without clean-up",
       [](CoreFixture&, Busy* n, std::shared_ptr<Busy>& held) {
         held.reset();
         n->removeFromParentAndCleanup(false);
       }},
      {"taken out of the tree, kept, then dropped between frames",
       [](CoreFixture& f, Busy* n, std::shared_ptr<Busy>& held) {
         n->removeFromParentAndCleanup(false);
         f.frames(3);
         held.reset();
       }},
      {"its parent goes first",
       [](CoreFixture& f, Busy* n, std::shared_ptr<Busy>& held) {
         auto parent = n->getParent()->shared_from_this();
         parent->removeFromParent();
         parent.reset();
         f.frames(2);
         held.reset();
       }},
      {"its own schedule removes it",
       [](CoreFixture& f, Busy* n, std::shared_ptr<Busy>& held) {
         held.reset();
         n->scheduleOnce([n](float) { n->removeFromParentAndCleanup(false); }, 0, "leave");
         f.frames(2);
       }},
      {"its own action removes it",
       [](CoreFixture& f, Busy* n, std::shared_ptr<Busy>& held) {
         held.reset();
         n->runAction(eng::callFunc([n] { n->removeFromParentAndCleanup(false); }));
         f.frames(2);
       }},
      {"its own update removes it",
       [](CoreFixture& f, Busy* n, std::shared_ptr<Busy>& held) {
         held.reset();
         n->onUpdate = [n] { n->removeFromParentAndCleanup(false); };
         f.frames(2);
       }},
      {"the scene is replaced",
       [](CoreFixture& f, Busy*, std::shared_ptr<Busy>& held) {
         held.reset();
         f.ctx.director().replaceScene(eng::Scene::create());
         f.frames(2);
       }},
      {"the scene fades out",
       [](CoreFixture& f, Busy*, std::shared_ptr<Busy>& held) {
         held.reset();
         f.ctx.director().replaceScene(eng::Scene::create(), 0.5f);
         f.frames(40);
       }},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.what);
    Node* parent = ctx.director().getRunningScene()->addChild(Node::create());
    auto busy = std::make_shared<Busy>();
    Busy* raw = busy.get();
    parent->addChild(busy);
    raw->keepBusy();
    frames(2);
    ASSERT_GT(raw->updates, 0);
    ASSERT_TRUE(ctx.scheduler().refersTo(raw));

    order.release(*this, raw, busy);
    frames(2);  // the end of a frame frees what was removed
    EXPECT_FALSE(ctx.scheduler().refersTo(raw));
    frames(30);  // schedules and actions of the others run on
  }
  EXPECT_EQ(ctx.scheduler().timerCount(), 0u);
}

TEST_F(ReleaseOrderTest, AScheduleReplacedOrFinishedLeavesNoCountBehind) {
  auto node = std::make_shared<Busy>();
  Busy* raw = node.get();
  scene->addChild(node);
  raw->scheduleOnce([](float) {}, 0.05f, "a");
  raw->scheduleOnce([](float) {}, 0.05f, "a");  // replaces the first
  raw->schedule([](float) {}, 0.01f, 3, 0, "b");
  frames(10);  // both ran out
  EXPECT_FALSE(raw->isScheduled("a"));
  EXPECT_FALSE(raw->isScheduled("b"));
  EXPECT_FALSE(ctx.scheduler().refersTo(raw));
  raw->scheduleOnce([](float) {}, 1, "c");
  raw->unscheduleAllCallbacks();
  EXPECT_FALSE(ctx.scheduler().refersTo(raw));
}

TEST(ReleaseOrderEngines, ANodeThatOutlivesItsEngineGoesQuietly) {
  std::shared_ptr<Busy> survivor;
  {
    eng::CoreContext first(1);
    auto scene = eng::Scene::create();
    first.director().runWithScene(scene);
    first.director().mainLoop();
    survivor = std::make_shared<Busy>();
    scene->addChild(survivor);
    survivor->keepBusy();
    for (int i = 0; i < 5; ++i) first.director().mainLoop();
    ASSERT_TRUE(first.scheduler().refersTo(survivor.get()));
  }  // the engine goes first; the node is still held here

  // A second engine runs while the first one's node goes: nothing of the second is touched.
  eng::CoreContext second(2);
  auto scene = eng::Scene::create();
  second.director().runWithScene(scene);
  second.director().mainLoop();
  auto other = std::make_shared<Busy>();
  scene->addChild(other);
  int ticks = 0;
  other->schedule([&](float) { ++ticks; }, 0, Node::kRepeatForever, 0, "tick");
  survivor->unscheduleAllCallbacks();
  survivor.reset();
  for (int i = 0; i < 10; ++i) second.director().mainLoop();
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(other->isScheduled("tick"));
}

}  // namespace
