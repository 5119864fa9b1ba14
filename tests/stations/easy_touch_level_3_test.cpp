// Easy touch at station 3: the screws, the spray and the wiper by taps, the x-ray lens going to
// the tapped spot, and the wire puzzle joined by a tap on a wire's end and one on its socket.

#include <gtest/gtest.h>

#include "app/run_options.h"
#include "level_3_play.h"
#include "stations/tap_to_place.h"

namespace level3_play {
namespace {

class EasyTouch3 : public Level3Test {
 protected:
  EasyTouch3() { game::runOptions().easyTouch = true; }

  void tap(Vec2 p) {
    h.down(p);
    step();
    h.up(p);
    step();
  }
  void tapDisc(int i) { tap(s->panelDiscs[i - 1]->getPosition()); }
  // A tap on a point of the zoomed view.
  void tapZoom(Vec2 z) { tap(z); }  // the zoom layer lies where the game layer does

  void screwsByTaps() {
    for (int k = 1; k <= 4; ++k) {
      tapDisc(1);
      tap(inLayer(s->screws[k - 1]));
      waitFor(2.5);
    }
  }
  void marksByTaps(int tool) {
    eng::Sprite** marks = tool == 2 ? s->sprayMarks : s->wipeMarks;
    const int count = tool == 2 ? 4 : 3;
    tapDisc(tool);
    for (int k = 0; k < count; ++k) {
      if (parked(marks[k])) continue;
      tap(inLayer(marks[k]));
      waitFor(1.4);
      EXPECT_TRUE(parked(marks[k])) << "mark " << k + 1 << " of tool " << tool;
    }
  }
  void lensOntoFault() {
    tapDisc(4);
    tap(s->xrayTarget->getPosition() + Vec2(30, -20));
    waitFor(1.6);
  }
  void wireByTaps(int i) {
    tapZoom(s->wireLeft[i - 1]->getPosition());
    tapZoom(s->wireRight[i - 1]->getPosition());
    waitFor(0.5);
  }
};

TEST_F(EasyTouch3, EveryTaskAndTheWirePuzzleWithTapsAlone) {
  ASSERT_NE(nullptr, s->easyTouch());
  screwsByTaps();
  EXPECT_EQ(1, s->tasksDone);
  marksByTaps(2);
  EXPECT_EQ(2, s->tasksDone);
  marksByTaps(3);
  EXPECT_EQ(3, s->tasksDone);
  lensOntoFault();
  ASSERT_TRUE(zoomOpen());
  waitFor(1.3);  // the choices can be tapped once the gate is open
  for (int i = 1; i <= 3; ++i) {
    wireByTaps(i);
    EXPECT_EQ(254, s->wireLeft[i - 1]->getOpacity()) << "wire " << i;
  }
  waitFor(2.6);
  EXPECT_FALSE(zoomOpen());
  EXPECT_EQ(4, s->tasksDone);
  EXPECT_TRUE(s->buttons.next->isVisible());
  EXPECT_EQ(1, countSince("x-ray.mp3", 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(150, s->panelDiscs[i]->getOpacity()) << "disc " << i + 1;
}

// The lens glides with the tool to wherever the tap is, and the tool stays in hand for the next tap.
TEST_F(EasyTouch3, TheLensGoesToTheTappedSpot) {
  tapDisc(4);
  const Vec2 spot{760, 200};
  const Vec2 from = s->lensStencil->getPosition();
  tap(spot);
  bool between = false;
  for (int f = 0; f < 30; ++f) {
    Vec2 at = s->lensStencil->getPosition();
    between = between || (at.distance(from) > 50 && at.distance(spot) > 50);
    step();
  }
  EXPECT_TRUE(between) << "the lens is drawn on its way";
  EXPECT_LT(s->lensStencil->getPosition().distance(spot), 0.01f);
  EXPECT_EQ(4, s->selectedTool);
  EXPECT_FALSE(zoomOpen());
  // The tap on the lens's disc picks it up again; the lens stays where it was.
  tapDisc(4);
  EXPECT_EQ(4, s->selectedTool);
  EXPECT_LT(s->lensStencil->getPosition().distance(spot), 0.01f);
  // Near the fault it is found, as by a finger.
  tap(s->xrayTarget->getPosition() + Vec2(-60, 50));
  waitFor(0.5);
  EXPECT_EQ(0, s->selectedTool);
  EXPECT_EQ(1, countSince("x-ray.mp3", 0));
  waitFor(1.1);
  EXPECT_TRUE(zoomOpen());
}

// A wire taken to another wire's socket is let go there, as at the end of a drag; a tap just off a
// wire's end (inside its doubled area) takes it, the nearer end when two areas overlap.
TEST_F(EasyTouch3, WiresJoinOnlyAtTheirOwnSocket) {
  lensOntoFault();
  waitFor(1.3);
  ASSERT_TRUE(zoomOpen());
  tapZoom(s->wireLeft[0]->getPosition());
  EXPECT_EQ(1, s->selectedWire);
  tapZoom(s->wireRight[1]->getPosition());
  waitFor(0.5);
  EXPECT_EQ(0, s->selectedWire);
  EXPECT_EQ(255, s->wireLeft[0]->getOpacity());
  EXPECT_TRUE(parked(s->wireSpark));
  EXPECT_FALSE(s->wireFull[0]->isVisible());

  // Wire 2's end is 44 high: 30 above its centre is outside it and inside its doubled area, and
  // nearer to it than to wire 3's.
  const Vec2 above = s->wireLeft[1]->getPosition() + Vec2(0, 30);
  ASSERT_FALSE(s->wireLeft[1]->getBoundingBox().containsPoint(above));
  tapZoom(above);
  EXPECT_EQ(2, s->selectedWire);
  // Between wire 1's end and wire 3's, a little nearer to 3's.
  const Vec2 between = s->wireLeft[0]->getPosition() + (s->wireLeft[2]->getPosition() - s->wireLeft[0]->getPosition()) * 0.55f;
  tapZoom(between);
  EXPECT_EQ(3, s->selectedWire) << "another end taken instead";
  tapZoom({568, 560});  // nowhere
  EXPECT_EQ(0, s->selectedWire);
  EXPECT_TRUE(parked(s->wireSpark));
}

// A tap on a screw while the last one still turns (touch off for 2 s) is lost, as a finger's.
TEST_F(EasyTouch3, ScrewTapsBehindTheGateAreLost) {
  tapDisc(1);
  tap(inLayer(s->screws[0]));
  waitFor(0.6);
  EXPECT_EQ(254, s->screws[0]->getOpacity());
  EXPECT_FALSE(touchOn());
  tapDisc(1);
  tap(inLayer(s->screws[1]));
  waitFor(1.0);
  EXPECT_EQ(255, s->screws[1]->getOpacity());
  EXPECT_EQ(0, s->selectedTool);
  waitFor(0.8);  // 2 s after the screw came out
  EXPECT_TRUE(touchOn());
  tapDisc(1);
  tap(inLayer(s->screws[1]));
  waitFor(0.5);
  EXPECT_EQ(254, s->screws[1]->getOpacity());
}

}  // namespace
}  // namespace level3_play
