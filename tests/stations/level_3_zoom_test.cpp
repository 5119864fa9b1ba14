// The wiring puzzle of station 3, played through touches once the lens has found its target.

#include <string>

#include "level_3_play.h"

using namespace level3_play;
using eng::Vec2;

namespace {

class Level3ZoomTest : public Level3Test {
 protected:
  void SetUp() override {
    Level3Test::SetUp();
    if (HasFatalFailure()) return;
    findTarget();
    ASSERT_TRUE(zoomOpen());
  }
  bool joined(int i) const { return s->wireLeft[i - 1]->getOpacity() == 254; }
};

TEST_F(Level3ZoomTest, BuildsTheWiringBox) {
  auto* z = s->zoomLayer;
  ASSERT_EQ(s->getChildByTag(6470), z);
  EXPECT_EQ(z->getLocalZOrder(), 1001);
  EXPECT_EQ(z->getPosition(), s->gameLayer->getPosition());
  // Drawing order: backdrop, panel, left box back, left ends, right box back, right ends,
  // whole wires, then the box fronts over where the wires enter the boxes.
  std::vector<eng::Node*> want = {s->zoomBackdrop, s->zoomPanel, s->wireBoxBacks[0], s->wireLeft[0],
                                  s->wireLeft[1],  s->wireLeft[2], s->wireBoxBacks[1], s->wireRight[0],
                                  s->wireRight[1], s->wireRight[2], s->wireFull[0],     s->wireFull[1],
                                  s->wireFull[2],  s->wireBoxFronts[0], s->wireBoxFronts[1]};
  std::vector<eng::Node*> atZero;
  for (auto& c : z->sortedChildren())
    if (c->getLocalZOrder() == 0) atZero.push_back(c.get());
  EXPECT_EQ(atZero, want);
  EXPECT_TRUE(s->wireBoxBacks[0]->isFlippedX());
  EXPECT_TRUE(s->wireBoxFronts[0]->isFlippedX());
  EXPECT_FALSE(s->wireBoxBacks[1]->isFlippedX());
  EXPECT_EQ(s->wireLeft[0]->getPosition(), Vec2(337, 253));
  EXPECT_EQ(s->wireRight[0]->getPosition(), Vec2(835, 366));
  for (auto* w : s->wireFull) EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(parked(s->wireSpark));
  EXPECT_FALSE(s->wireSpark->isActive());
  EXPECT_EQ(s->wireSpark->getLocalZOrder(), 200);
  EXPECT_FALSE(s->zoomProbe->isVisible());
  EXPECT_EQ(s->selectedWire, 0);
}

TEST_F(Level3ZoomTest, AWireJoinsOnlyOnItsOwnRightEnd) {
  Vec2 left1 = s->wireLeft[0]->getPosition();
  h.down(left1);
  step();
  EXPECT_EQ(s->selectedWire, 1);
  EXPECT_EQ(s->wireSpark->getPosition(), left1);
  EXPECT_TRUE(s->wireSpark->isActive());
  EXPECT_EQ(h.countEffect("tap button.mp3"), 2);  // the x-ray disc and this end
  // Onto wire 2's and wire 3's right ends: nothing joins.
  for (int other : {2, 3}) {
    moveTo(s->wireRight[other - 1]->getPosition());
    EXPECT_EQ(s->selectedWire, 1);
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(joined(i)) << "over right end " << other;
  }
  moveTo(s->wireRight[0]->getPosition());
  EXPECT_TRUE(joined(1));
  EXPECT_FALSE(joined(2));
  EXPECT_FALSE(joined(3));
  EXPECT_EQ(s->selectedWire, 0);
  EXPECT_TRUE(parked(s->wireLeft[0]));
  EXPECT_TRUE(parked(s->wireRight[0]));
  EXPECT_TRUE(s->wireFull[0]->isVisible());
  EXPECT_FALSE(s->wireFull[1]->isVisible());
  EXPECT_TRUE(parked(s->wireSpark));
  EXPECT_FALSE(s->wireSpark->isActive());
  EXPECT_EQ(s->zoomHelper->partiOne->getPosition(), s->wireFull[0]->getPosition());
  release(s->wireRight[0]->getPosition());
  EXPECT_TRUE(zoomOpen());
  EXPECT_EQ(s->tasksDone, 0);
}

TEST_F(Level3ZoomTest, ADragThatStartsOffEveryLeftEndDoesNothing) {
  Vec2 start{568, 120};
  for (auto* l : s->wireLeft) ASSERT_FALSE(l->getBoundingBox().containsPoint(start));
  h.down(start);
  step();
  EXPECT_EQ(s->selectedWire, 0);
  // Across left end 1 and on to its right end.
  for (Vec2 p : {s->wireLeft[0]->getPosition(), s->wireRight[0]->getPosition()}) {
    moveTo(p);
    EXPECT_EQ(s->selectedWire, 0);
    EXPECT_TRUE(parked(s->wireSpark));
  }
  release(s->wireRight[0]->getPosition());
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(joined(i));
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
}

TEST_F(Level3ZoomTest, AReleaseHidesTheSparkAndLeavesTheEnd) {
  Vec2 left2 = s->wireLeft[1]->getPosition();
  Vec2 half = (left2 + s->wireRight[1]->getPosition()) * 0.5f;
  h.down(left2);
  step();
  moveTo(half);
  EXPECT_EQ(s->wireSpark->getPosition(), half);
  EXPECT_TRUE(s->wireSpark->isActive());
  release(half);
  EXPECT_TRUE(parked(s->wireSpark));
  EXPECT_FALSE(s->wireSpark->isActive());
  EXPECT_EQ(s->selectedWire, 0);
  EXPECT_EQ(s->wireLeft[1]->getPosition(), left2);
  EXPECT_FALSE(joined(2));
  // A move without a wire in hand moves nothing.
  moveTo(s->wireRight[1]->getPosition());
  EXPECT_FALSE(joined(2));
  // Starting again from the left end works.
  joinWire(2);
  EXPECT_TRUE(joined(2));
}

TEST_F(Level3ZoomTest, TheStationTakesNoTouchesWhileThePuzzleIsOpen) {
  for (int i = 1; i <= 4; ++i) {
    pick(i);
    EXPECT_EQ(s->selectedTool, 0) << "disc " << i;
    release(disc(i));
  }
  h.tapView(game::kBackButtonView);
  waitFor(1.5);
  EXPECT_EQ(h.screenName(), "Level_3");
  EXPECT_TRUE(zoomOpen());
}

TEST_F(Level3ZoomTest, AfterTheThirdWireTheViewStaysShrinksAndGoes) {
  joinWire(3);
  joinWire(1);
  EXPECT_EQ(s->tasksDone, 0);
  Vec2 from = s->wireLeft[1]->getPosition();
  h.down(from);
  step();
  h.move(s->wireRight[1]->getPosition());
  double solved = h.now();
  watch();
  EXPECT_TRUE(joined(2));
  // The x-ray task is done at once; the lens and its tool are put away.
  EXPECT_EQ(s->tasksDone, 1);
  EXPECT_EQ(s->panelDiscs[3]->getOpacity(), 150);
  EXPECT_EQ(s->panelIcons[3]->getOpacity(), 150);
  EXPECT_TRUE(s->panelIcons[3]->isVisible());
  for (eng::Node* n : {s->lensStencil, static_cast<eng::Node*>(s->tools[3]), static_cast<eng::Node*>(s->hiddenPart),
                       static_cast<eng::Node*>(s->probe)})
    EXPECT_TRUE(parked(n));
  EXPECT_FALSE(touchOn());
  eng::Layer* view = s->zoomLayer;

  waitFor(solved + 1.95 - h.now());
  EXPECT_EQ(view->getScaleX(), 1.0f);
  EXPECT_TRUE(zoomOpen());
  waitFor(solved + 2.25 - h.now());
  EXPECT_GT(view->getScaleX(), 0.0f);
  EXPECT_LT(view->getScaleX(), 1.0f);
  EXPECT_EQ(view->getScaleX(), view->getScaleY());
  waitFor(solved + 2.45 - h.now());
  EXPECT_TRUE(zoomOpen());
  EXPECT_FALSE(touchOn());
  waitFor(solved + 2.55 - h.now());
  EXPECT_FALSE(zoomOpen());
  EXPECT_EQ(s->zoomLayer, nullptr);
  EXPECT_TRUE(touchOn());
  release();
  // Touches reach the station again, and the x-ray disc is done.
  pick(4);
  EXPECT_EQ(s->selectedTool, 0);
  release();
  pick(2);
  EXPECT_EQ(s->selectedTool, 2);
}

TEST_F(Level3ZoomTest, BackKeyLeavesAtOnceDuringThePuzzle) {
  joinWire(1);
  h.backKey();
  waitFor(0.6);
  EXPECT_EQ(h.screenName(), "Loading_Screen");
}

// The x-ray task last: the next button shows as the last wire joins, under the closing view,
// and the full-screen burst comes 2.5 s later.
TEST_F(Level3Test, PuzzleAsTheFourthTaskShowsNextAtOnceAndBurstsAfterTheClose) {
  doScrews();
  clearMarks(2);
  clearMarks(3);
  ASSERT_EQ(s->tasksDone, 3);
  findTarget();
  joinWire(1);
  joinWire(2);
  EXPECT_FALSE(s->buttons.next->isVisible());
  Vec2 from = s->wireLeft[2]->getPosition();
  h.down(from);
  step();
  h.move(s->wireRight[2]->getPosition());
  double solved = h.now();
  EXPECT_TRUE(s->buttons.next->isVisible());
  EXPECT_TRUE(zoomOpen());
  EXPECT_EQ(h.countEffect("cheer.mp3"), 0);
  waitFor(3.0);
  auto cheers = timesOf("cheer.mp3");
  ASSERT_EQ(cheers.size(), 1u);
  EXPECT_NEAR(cheers[0] - solved, 2.5, 1.5 / 60);
  EXPECT_FALSE(zoomOpen());
}

}  // namespace
