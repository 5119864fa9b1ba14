/*
 * Sends touches and keys through the context's input object and checks which node listeners hear
 * them, in what order and with which ids; a separate test checks a view's point conversions.
 * Listeners append to local lists, which are compared once the events are sent. Except in the fade
 * test, no frame is stepped after SetUp, so delivery has to happen inside the input calls
 * themselves.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

using namespace eng;
using testing_core::CoreFixture;

namespace {

// All listeners made here write to one list, so the order between nodes shows too. They hold a
// pointer to this object, so it must stay in place while events are sent.
struct Recorder {
  std::vector<std::string> seen;
  std::shared_ptr<TouchListener> make(const std::string& who) {
    auto l = TouchListener::create();
    l->onTouchesBegan = [this, who](const Touches&) { seen.push_back(who + ":began"); };
    l->onTouchesMoved = [this, who](const Touches&) { seen.push_back(who + ":moved"); };
    l->onTouchesEnded = [this, who](const Touches&) { seen.push_back(who + ":ended"); };
    return l;
  }
};

TEST_F(CoreFixture, ListenersReceiveFrontToBackAndDisabledOnesNothing) {
  Recorder r;
  auto* back = addNode(scene, 0);
  auto* front = addNode(scene, 5);
  auto* off = addNode(scene, 3);
  back->addTouchListener(r.make("back"));
  front->addTouchListener(r.make("front"));
  auto disabled = r.make("off");
  disabled->setEnabled(false);
  // With z 3 the disabled listener sits between the other two, so the test also shows that it does
  // not stop a touch on its way back.
  off->addTouchListener(disabled);
  ctx.input().touchDown(0, {10, 10});
  ctx.input().touchMove(0, {12, 10});
  ctx.input().touchUp(0, {12, 10});
  EXPECT_EQ(r.seen, (std::vector<std::string>{"front:began", "back:began", "front:moved", "back:moved",
                                              "front:ended", "back:ended"}));
}

// A dialog over the screen: while its listeners take all, nothing behind them hears a touch or a
// key; disabled, they let everything through again.
TEST_F(CoreFixture, AListenerThatTakesAllKeepsEventsFromThoseBehind) {
  Recorder r;
  auto* screen = addNode(scene, 0);
  auto* dialog = addNode(scene, 9);
  screen->addTouchListener(r.make("screen"));
  auto takesAll = r.make("dialog");
  takesAll->setTakesAll(true);
  dialog->addTouchListener(takesAll);
  std::vector<std::string> keys;
  for (auto [node, who] : {std::pair{screen, "screen"}, std::pair{dialog, "dialog"}}) {
    auto kl = KeyListener::create();
    kl->onKeyReleased = [&keys, who = std::string(who)](int) { keys.push_back(who); };
    kl->setTakesAll(node == dialog);
    node->addKeyListener(kl);
  }
  ctx.input().touchDown(0, {10, 10});
  ctx.input().touchUp(0, {10, 10});
  // The local vector named keys does not hide the namespace here: a name before :: is looked up
  // only among namespaces and types.
  ctx.input().keyReleased(keys::back);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"dialog:began", "dialog:ended"}));
  EXPECT_EQ(keys, std::vector<std::string>{"dialog"});

  takesAll->setEnabled(false);
  ctx.input().touchDown(0, {10, 10});
  EXPECT_EQ(r.seen.back(), "screen:began");
}

TEST_F(CoreFixture, ListenerGoesWithItsNode) {
  Recorder r;
  auto* n = addNode();
  n->addTouchListener(r.make("n"));
  // No frame runs between the removal and the touch, so the listener must fall silent at once, not
  // at the end of a frame.
  n->removeFromParent();
  ctx.input().touchDown(0, {1, 1});
  EXPECT_TRUE(r.seen.empty());
}

TEST_F(CoreFixture, NoInputDuringAFade) {
  Recorder r;
  auto next = Scene::create();
  next->addTouchListener(r.make("next"));
  int keys = 0;
  auto kl = KeyListener::create();
  kl->onKeyReleased = [&](int) { ++keys; };
  next->addKeyListener(kl);
  // The fade lasts 30 frames of 1/60 s. The first frame swaps the scenes, so the next events meet
  // the new scene in mid-fade; 40 more frames go well past the end.
  ctx.director().replaceScene(next, 0.5f);
  frames(1);
  ctx.input().touchDown(0, {5, 5});
  ctx.input().touchUp(0, {5, 5});
  ctx.input().keyReleased(keys::back);
  EXPECT_TRUE(r.seen.empty());
  EXPECT_EQ(keys, 0);
  frames(40);
  ctx.input().touchDown(0, {5, 5});
  ctx.input().keyReleased(keys::back);
  // One entry, not two: input during the fade is dropped, not kept and delivered afterwards.
  EXPECT_EQ(r.seen, (std::vector<std::string>{"next:began"}));
  EXPECT_EQ(keys, 1);
}

TEST_F(CoreFixture, TouchesCarryTheirIds) {
  std::vector<int> ids;
  auto l = TouchListener::create();
  l->onTouchesBegan = [&](const Touches& t) { ids.push_back(t.front()->getId()); };
  scene->addTouchListener(l);
  ctx.input().touchDown(0, {1, 1});
  ctx.input().touchDown(3, {2, 2});
  EXPECT_EQ(ids, (std::vector<int>{0, 3}));
}

// View points count down from the top left, GL points up from the bottom left. At 2340 x 1080 the
// scale is 1080 / 640 = 1.6875, so (1170, 540) becomes x = 1170 / 1.6875 = 693.33 and y = 640 -
// 540 / 1.6875 = 320.
TEST(ViewTest, ConversionOnFixedHeightAndFixedWidthFrames) {
  struct Case {
    Size frame;
    ResolutionPolicy policy;
    Size visible;
    Vec2 viewPoint, gl;
  } cases[] = {
      // 2340 x 1080 shows the full design height: 1386.67 units across.
      {{2340, 1080}, ResolutionPolicy::FIXED_HEIGHT, {1386.6667f, 640}, {0, 0}, {0, 640}},
      {{2340, 1080}, ResolutionPolicy::FIXED_HEIGHT, {1386.6667f, 640}, {2340, 1080}, {1386.6667f, 0}},
      {{2340, 1080}, ResolutionPolicy::FIXED_HEIGHT, {1386.6667f, 640}, {1170, 540}, {693.3333f, 320}},
      // 2048 x 1536 shows the full design width: 852 units tall.
      {{2048, 1536}, ResolutionPolicy::FIXED_WIDTH, {1136, 852}, {0, 1536}, {0, 0}},
      {{2048, 1536}, ResolutionPolicy::FIXED_WIDTH, {1136, 852}, {1024, 0}, {568, 852}},
  };
  for (auto& c : cases) {
    View v("test", c.frame);
    v.setDesignResolutionSize(1136, 640, c.policy);
    EXPECT_NEAR(v.getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(v.getVisibleSize().height, c.visible.height, 1e-2);
    Vec2 gl = v.viewToGL(c.viewPoint);
    EXPECT_NEAR(gl.x, c.gl.x, 1e-2);
    EXPECT_NEAR(gl.y, c.gl.y, 1e-2);
    Vec2 back = v.glToView(gl);
    EXPECT_NEAR(back.x, c.viewPoint.x, 1e-2);
    EXPECT_NEAR(back.y, c.viewPoint.y, 1e-2);
  }
  View wide("w", {1280, 720});
  wide.setDesignResolutionSize(1136, 640, ResolutionPolicy::FIXED_HEIGHT);
  EXPECT_EQ(wide.pixelWidth(), 1138);  // 1137.78 units, rounded up
  EXPECT_EQ(wide.pixelHeight(), 640);
}

}  // namespace
