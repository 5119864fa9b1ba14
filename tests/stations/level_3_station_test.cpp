// Station 3 played through touches: the panel, the screw tool, the spray and the wiper with their
// shared sound timer, the x-ray lens (down to its pixels), the buttons and the order of tasks.

#include <algorithm>
#include <array>

#include "app/screen_registry.h"
#include "engine/core/director.h"
#include "engine/media/image_codec.h"
#include "engine/platform/paths.h"
#include "engine/render/clipping_node.h"
#include "engine/render/scene_renderer.h"
#include "level_3_play.h"

using namespace level3_play;
using eng::Vec2;

namespace {

// --- build ---

TEST_F(Level3Test, BuildsTheLensAroundTheCarPart) {
  // The car part is the outer clip's stencil and, inside the inverted lens clip, its content.
  ASSERT_NE(s->outerClip, nullptr);
  EXPECT_EQ(s->outerClip->getStencil(), s->carPart);
  EXPECT_EQ(s->outerClip->getAlphaThreshold(), 1.0f);
  EXPECT_FALSE(s->outerClip->isInverted());
  auto* inner = dynamic_cast<eng::ClippingNode*>(s->carPart->getParent());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getParent(), s->outerClip);
  EXPECT_TRUE(inner->isInverted());
  EXPECT_FLOAT_EQ(inner->getAlphaThreshold(), 0.05f);
  EXPECT_EQ(inner->getStencil(), s->lensStencil);
  EXPECT_EQ(s->outerClip->getParent(), s->gameLayer);
  EXPECT_EQ(s->outerClip->getLocalZOrder(), 3);
  // The clip's own space coincides with the game layer's, so the lens is placed in game units.
  EXPECT_EQ(s->outerClip->convertToWorldSpace({0, 0}), s->gameLayer->convertToWorldSpace({0, 0}));
  EXPECT_EQ(inLayer(s->screws[0]), Vec2(168 + 121, 99 + 280));
  EXPECT_EQ(s->selectedTool, 0);
  EXPECT_EQ(s->tasksDone, 0);
  EXPECT_FALSE(s->buttons.next->isVisible());
}

TEST_F(Level3Test, DiscsSlideInOneAfterAnotherAndCanBePickedWhileMoving) {
  testing_support::GameHarness g;
  g.launch("Level_3", 2);
  auto* l = g.screen<Level_3>();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->panelDiscs[0]->getPosition(), Vec2(332, 1067));
  g.wait(0.75);  // disc 1 is sliding, disc 4 has not moved yet
  Vec2 sliding = l->panelDiscs[0]->getPosition();
  EXPECT_NE(sliding, Vec2(332, 1067));
  EXPECT_NE(sliding, Vec2(332, 567));
  EXPECT_EQ(l->panelDiscs[3]->getPosition(), Vec2(824, 1067));
  g.down(sliding);
  g.frames(1);
  EXPECT_EQ(l->selectedTool, 1);
  g.up(sliding);
  g.wait(1.5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l->panelDiscs[i]->getPosition(), l->panelSlots[i]) << "disc " << i + 1;
}

// --- the screw tool ---

TEST_F(Level3Test, PickingAToolShowsItAboveTheFingerAndBlinksItsHints) {
  pick(1);
  EXPECT_EQ(s->selectedTool, 1);
  EXPECT_FALSE(s->panelIcons[0]->isVisible());
  EXPECT_EQ(s->tools[0]->getPosition(), disc(1) + Vec2(0, 50));
  h.frames(2);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(s->hintHelpers[k - 1]->hintHand->isVisible()) << k;
    EXPECT_EQ(s->hintHelpers[k - 1]->hintHand->getPosition(), inLayer(s->screws[k - 1])) << k;
  }
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  release();
  EXPECT_EQ(s->selectedTool, 0);
  EXPECT_TRUE(s->panelIcons[0]->isVisible());
  EXPECT_TRUE(parked(s->tools[0]));
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(s->hintHelpers[k - 1]->hintHand->isVisible()) << k;
}

// Which hint hands each tool starts, and where; the x-ray tool's hint outlives the release.
TEST_F(Level3Test, EachToolBlinksItsOwnHints) {
  struct Case {
    int tool;
    std::vector<eng::Node*> at;
    bool hiddenOnRelease;
  };
  const Case cases[] = {
      {2, {s->sprayMarks[0], s->sprayMarks[1], s->sprayMarks[2], s->sprayMarks[3]}, true},
      {3, {s->wipeMarks[0], s->wipeMarks[1], s->wipeMarks[2]}, true},
      {4, {s->xrayTarget}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool);
    pick(c.tool);
    step();
    for (int k = 1; k <= 4; ++k) {
      auto* hand = s->hintHelpers[k - 1]->hintHand;
      bool used = k <= static_cast<int>(c.at.size());
      EXPECT_EQ(hand->isVisible(), used) << "hint " << k;
      if (used) {
        EXPECT_EQ(hand->getPosition(), inLayer(c.at[k - 1])) << "hint " << k;
      }
    }
    release(disc(c.tool));
    EXPECT_EQ(s->hintHelpers[0]->hintHand->isVisible(), !c.hiddenOnRelease);
  }
}

TEST_F(Level3Test, AModalPopupSilencesTouchesAndTheBackKey) {
  h.wait(1.0);
  isReviewRunning = true;
  pick(2);
  EXPECT_EQ(s->selectedTool, 0);
  release();
  h.backKey();
  h.tapView(game::kBackButtonView);
  h.wait(1.5);
  EXPECT_EQ(h.screenName(), "Level_3");
  isReviewRunning = false;
  pick(2);
  EXPECT_EQ(s->selectedTool, 2);
}

TEST_F(Level3Test, OneScrewPerPickUpWithItsTurnGateAndIcon) {
  pick(1);
  Vec2 p1 = inLayer(s->screws[0]);
  Vec2 p2 = inLayer(s->screws[1]);
  h.frames(2);
  // One drag along the top row passes over screws 1 and 2: only the first comes out.
  for (int i = 0; i <= 40; ++i) moveTo(fingerFor(1, p1 + (p2 - p1) * (i / 40.0f)));
  double out = h.now() - 41.0 / 60;  // the first of the 41 moves reached screw 1
  EXPECT_EQ(s->screws[0]->getOpacity(), 254);
  EXPECT_TRUE(parked(s->screws[0]));
  EXPECT_EQ(s->screws[1]->getOpacity(), 255);
  EXPECT_FALSE(parked(s->screws[1]));
  EXPECT_TRUE(s->screwTurns[0]->isVisible());
  EXPECT_TRUE(parked(s->tools[0]));
  EXPECT_TRUE(parked(s->probe));
  EXPECT_EQ(s->selectedTool, 0);
  EXPECT_FALSE(touchOn());
  // Only the taken screw's hint stops.
  EXPECT_FALSE(s->hintHelpers[0]->hintHand->isVisible());
  for (int k = 2; k <= 4; ++k) EXPECT_TRUE(s->hintHelpers[k - 1]->hintHand->isVisible()) << k;
  // The burst is prepared where the screw was and starts as the turn ends.
  EXPECT_EQ(s->mainHelper->partiOne->getPosition(), p1);
  release();

  h.wait(out + 1.75 - h.now());
  EXPECT_FALSE(s->panelIcons[0]->isVisible());
  EXPECT_FALSE(parked(s->screwTurns[0]));
  EXPECT_EQ(countSince("particle_sparkle.mp3", 0) + countSince("particle_1.mp3", 0), 0);
  h.wait(out + 1.85 - h.now());
  EXPECT_TRUE(s->panelIcons[0]->isVisible());
  EXPECT_TRUE(parked(s->screwTurns[0]));
  EXPECT_EQ(countSince("particle_sparkle.mp3", 0) + countSince("particle_1.mp3", 0), 1);
  EXPECT_FALSE(touchOn());
  h.wait(out + 2.05 - h.now());
  EXPECT_TRUE(touchOn());
  EXPECT_EQ(s->panelDiscs[0]->getOpacity(), 255);  // three screws to go
}

TEST_F(Level3Test, ScrewTurnPlaysItsSixFramesTwice) {
  pick(1);
  moveTo(fingerFor(1, inLayer(s->screws[2])));
  auto* turn = s->screwTurns[2];
  std::vector<std::string> seen;
  for (int f = 0; f < 110; ++f) {
    std::string name = turn->textureName();
    if (seen.empty() || seen.back() != name) seen.push_back(name);
    h.frames(1);
  }
  std::vector<std::string> want;
  for (int round = 0; round < 2; ++round)
    for (int i = 1; i <= 6; ++i) want.push_back("View_3_Screw_Ani_" + std::to_string(i) + ".png");
  EXPECT_EQ(seen, want);
}

struct ScrewReach {
  Vec2 off;  // probe minus screw
  bool out;
};

TEST_F(Level3Test, AScrewCountsOnlyWithinTenUnitsOnBothAxes) {
  const ScrewReach cases[] = {{{0, 0}, true},      {{10, 10}, true},  {{-10, -10}, true},
                              {{10.5f, 0}, false}, {{0, 10.5f}, false}, {{-11, 3}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.off.x << "," << c.off.y);
    testing_support::GameHarness g;
    g.launch("Level_3", 1);
    g.wait(2.1);
    auto* l = g.screen<Level_3>();
    Vec2 screw = l->gameLayer->convertToNodeSpace(l->carPart->convertToWorldSpace(l->screws[3]->getPosition()));
    g.down(l->panelSlots[0]);
    g.frames(1);
    // The probe sits 15 units left of the finger; the tool is drawn 50 above it.
    Vec2 finger = screw + c.off + Vec2(15, 0);
    g.move(finger);
    g.frames(1);
    EXPECT_EQ(l->screws[3]->getOpacity() == 254, c.out);
    if (!c.out) {
      EXPECT_EQ(l->probe->getPosition(), finger - Vec2(15, 0));
      EXPECT_EQ(l->tools[0]->getPosition(), finger + Vec2(0, 50));
    }
  }
}

TEST_F(Level3Test, TheFourthScrewFinishesTheTaskAsItsTurnEnds) {
  for (int k = 1; k <= 3; ++k) takeScrew(k);
  EXPECT_EQ(s->tasksDone, 0);
  pick(1);
  moveTo(fingerFor(1, inLayer(s->screws[3])));
  release();
  h.wait(1.75);
  EXPECT_EQ(s->tasksDone, 0);
  EXPECT_EQ(s->panelDiscs[0]->getOpacity(), 255);
  h.wait(0.1);
  EXPECT_EQ(s->tasksDone, 1);
  EXPECT_EQ(s->panelDiscs[0]->getOpacity(), 150);
  EXPECT_EQ(s->panelIcons[0]->getOpacity(), 150);
  EXPECT_TRUE(s->panelIcons[0]->isVisible());
  // A done disc ignores touches.
  h.wait(0.3);
  pick(1);
  EXPECT_EQ(s->selectedTool, 0);
  EXPECT_TRUE(parked(s->tools[0]));
}

// --- the spray and the wiper ---

TEST_F(Level3Test, SpraySoundsOnEveryMoveAtMostEveryHalfSecond) {
  pick(2);
  double start = h.now();
  // Two seconds of moving along the bottom of the screen, away from every mark.
  for (int f = 0; f < 120; ++f) moveTo({150.0f + f, 30});
  auto t = timesOf("Spray.mp3");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_LT(t[0] - start, 1.5 / 60);  // the first move sounds at once
  for (std::size_t i = 1; i < t.size(); ++i) {
    EXPECT_GE(t[i] - t[i - 1], 0.5 - 1e-6);
    EXPECT_LE(t[i] - t[i - 1], 0.5 + 2.0 / 60);
  }
  for (auto* m : s->sprayMarks) EXPECT_EQ(m->getOpacity(), 255);
}

TEST_F(Level3Test, WiperSoundsOnlyOnAMarkAtMostEvery1_8Seconds) {
  pick(3);
  for (int f = 0; f < 30; ++f) moveTo({150.0f + f, 30});
  EXPECT_EQ(h.countEffect("towel.mp3"), 0);
  Vec2 on = fingerFor(3, inLayer(s->wipeMarks[1]));
  for (int f = 0; f < 40; ++f) moveTo(on + Vec2(f % 2, 0));  // 40 of the 51 moves: still there
  auto t = timesOf("towel.mp3");
  ASSERT_EQ(t.size(), 1u);
  // Off the mark for a second, then back 1.68 s after the sound: the timer still runs.
  for (int f = 0; f < 60; ++f) moveTo({150.0f + f, 30});
  EXPECT_EQ(h.countEffect("towel.mp3"), 1);
  moveTo(on);
  EXPECT_EQ(h.countEffect("towel.mp3"), 1);
  h.wait(0.15);
  moveTo(on);
  t = timesOf("towel.mp3");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_GE(t[1] - t[0], 1.8 - 1e-6);
  EXPECT_EQ(h.countEffect("Spray.mp3"), 0);
}

TEST_F(Level3Test, SprayAndWiperShareOneSoundTimer) {
  pick(2);
  moveTo({150, 30});
  ASSERT_EQ(h.countEffect("Spray.mp3"), 1);
  double sprayed = timesOf("Spray.mp3")[0];
  release();
  pick(3);
  Vec2 on = fingerFor(3, inLayer(s->wipeMarks[0]));
  for (int f = 0; f < 40; ++f) moveTo(on + Vec2(f % 2, 0));
  auto t = timesOf("towel.mp3");
  ASSERT_EQ(t.size(), 1u);
  // Touching the mark from the first move, but the spray's half second ran first.
  EXPECT_GE(t[0] - sprayed, 0.5 - 1e-6);
  EXPECT_LE(t[0] - sprayed, 0.5 + 2.0 / 60);
  EXPECT_LT(s->wipeMarks[0]->getOpacity(), 255 - 5 * 30);
}

TEST_F(Level3Test, AMarkFadesIn51OverlappingMovesAndGoesWithTheNext) {
  pick(2);
  eng::Sprite* mark = s->sprayMarks[2];
  Vec2 p = inLayer(mark);
  Vec2 on = fingerFor(2, p);
  for (int i = 1; i <= 51; ++i) {
    moveTo(on + Vec2(i % 2, 0));
    ASSERT_EQ(mark->getOpacity(), std::max(0, 255 - 5 * i)) << "move " << i;
  }
  EXPECT_FALSE(parked(mark));
  EXPECT_FALSE(s->hintHelpers[2]->hintHand->isVisible());
  moveTo(on);
  EXPECT_TRUE(parked(mark));
  EXPECT_EQ(mark->getOpacity(), 0);
  EXPECT_EQ(s->mainHelper->partiOne->getPosition(), p);
  for (int k : {0, 1, 3}) EXPECT_EQ(s->sprayMarks[k]->getOpacity(), 255) << k;
  EXPECT_EQ(s->selectedTool, 2);
}

TEST_F(Level3Test, ReleasingOverAHalfFadedMarkKeepsItsOpacity) {
  pick(2);
  Vec2 on = fingerFor(2, inLayer(s->sprayMarks[0]));
  for (int i = 0; i < 20; ++i) moveTo(on);
  release(on);
  EXPECT_EQ(s->sprayMarks[0]->getOpacity(), 155);
  EXPECT_EQ(s->selectedTool, 0);
  EXPECT_TRUE(parked(s->tools[1]));
  EXPECT_TRUE(s->panelIcons[1]->isVisible());
  pick(2);
  for (int i = 0; i < 10; ++i) moveTo(on);
  EXPECT_EQ(s->sprayMarks[0]->getOpacity(), 105);
}

TEST_F(Level3Test, ClearingEveryMarkFinishesSprayAndWiper) {
  clearMarks(2);
  EXPECT_EQ(s->tasksDone, 1);
  EXPECT_EQ(s->panelDiscs[1]->getOpacity(), 150);
  EXPECT_EQ(s->panelIcons[1]->getOpacity(), 150);
  EXPECT_TRUE(s->panelIcons[1]->isVisible());
  for (auto* m : s->sprayMarks) EXPECT_TRUE(parked(m));
  EXPECT_TRUE(parked(s->tools[1]));
  EXPECT_TRUE(parked(s->probe));
  clearMarks(3);
  EXPECT_EQ(s->tasksDone, 2);
  EXPECT_EQ(s->panelDiscs[2]->getOpacity(), 150);
  for (auto* m : s->wipeMarks) EXPECT_TRUE(parked(m));
  EXPECT_EQ(s->screws[0]->getOpacity(), 255);  // the screws are another task
  EXPECT_FALSE(s->buttons.next->isVisible());
}

// --- the x-ray lens ---

TEST_F(Level3Test, TheLensFollowsTheToolAndStaysWhereItWasLeft) {
  pick(4);
  moveTo({700, 250});
  EXPECT_EQ(s->lensStencil->getPosition(), Vec2(700, 300));
  EXPECT_EQ(s->tools[3]->getPosition(), Vec2(700, 300));
  release({700, 250});
  EXPECT_EQ(s->selectedTool, 4);
  EXPECT_EQ(s->lensStencil->getPosition(), Vec2(700, 300));
  EXPECT_EQ(s->tools[3]->getPosition(), Vec2(700, 300));
  EXPECT_FALSE(s->panelIcons[3]->isVisible());
  // The next drag, away from the panel, moves them on.
  h.down({900, 150});
  h.frames(1);
  moveTo({880, 160});
  EXPECT_EQ(s->lensStencil->getPosition(), Vec2(880, 210));
  EXPECT_EQ(s->tools[3]->getPosition(), Vec2(880, 210));
  release({880, 160});
  // Picking another tool leaves the x-ray tool where it is.
  pick(2);
  EXPECT_EQ(s->selectedTool, 2);
  EXPECT_EQ(s->tools[3]->getPosition(), Vec2(880, 210));
  EXPECT_FALSE(s->panelIcons[3]->isVisible());
  release();
  pick(4);
  EXPECT_EQ(s->selectedTool, 4);
}

TEST_F(Level3Test, OnTheTargetTheLensJumpsAndThePuzzleOpensASecondLater) {
  pick(4);
  moveTo(fingerFor(4, s->xrayTarget->getPosition()));
  EXPECT_EQ(s->lensStencil->getPosition(), Vec2(282, 250));
  EXPECT_EQ(s->tools[3]->getPosition(), Vec2(282, 250));
  EXPECT_EQ(h.countEffect("x-ray.mp3"), 1);
  EXPECT_EQ(s->selectedTool, 0);
  EXPECT_FALSE(touchOn());
  EXPECT_EQ(s->mainHelper->partiOne->getPosition(), s->xrayTarget->getPosition());
  release();
  h.wait(0.95);
  EXPECT_FALSE(zoomOpen());
  EXPECT_FALSE(touchOn());
  h.wait(0.1);
  EXPECT_TRUE(zoomOpen());
  EXPECT_TRUE(touchOn());
  EXPECT_EQ(s->zoomLayer->getLocalZOrder(), 1001);
  // The x-ray task waits for the puzzle.
  EXPECT_EQ(s->tasksDone, 0);
  EXPECT_EQ(s->panelDiscs[3]->getOpacity(), 255);
}

// The rendered frame, one pixel per design unit, row 0 at the top.
class Level3PixelTest : public Level3Test {
 protected:
  eng::Image::Pixel shownAt(const eng::Image& frame, Vec2 design) const {
    return frame.at(static_cast<int>(design.x), frame.height - 1 - static_cast<int>(design.y));
  }
  // The pixel of a picture centred at centre that covers the design point.
  static eng::Image::Pixel pictureAt(const eng::Image& pic, Vec2 centre, Vec2 design) {
    int x = static_cast<int>(design.x - (centre.x - pic.width / 2.0f));
    int yUp = static_cast<int>(design.y - (centre.y - pic.height / 2.0f));
    return pic.at(x, pic.height - 1 - yUp);
  }
  static eng::Image load(const std::string& name) {
    auto img = eng::loadPng(std::string(GP_TEST_ASSET_DIR) + "/" + name);
    return img ? *img : eng::Image();
  }
};

TEST_F(Level3PixelTest, TheLensShowsTheHiddenPictureAndTheCarPartElsewhere) {
  eng::Image part = load("View_3_Car_Engage.png");
  eng::Image hidden = load("View_3_Car_Engage_2.png");
  if (part.empty() || hidden.empty()) GTEST_SKIP() << "the generated pictures are not there";
  ASSERT_EQ(part.width, 800);
  ASSERT_EQ(part.height, 394);

  const Vec2 lensAt{660, 330};
  const Vec2 elsewhere{420, 160};
  pick(4);
  moveTo(lensAt - Vec2(0, 50));
  release(lensAt - Vec2(0, 50));
  ASSERT_EQ(s->lensStencil->getPosition(), lensAt);
  // The x-ray tool itself is drawn over its lens; take it off the picture to see through.
  s->tools[3]->setVisible(false);
  h.frames(1);

  eng::SceneRenderer renderer;
  eng::Image frame;
  renderer.render(h.engine().director(), frame);
  ASSERT_EQ(frame.width, 1136);
  ASSERT_EQ(frame.height, 640);

  const Vec2 centre{568, 296};
  const Vec2 probePts[] = {lensAt + Vec2(0.5f, 0.5f), lensAt + Vec2(-10.5f, 8.5f)};
  for (Vec2 p : probePts) {
    SCOPED_TRACE(testing::Message() << "lens pixel " << p.x << "," << p.y);
    auto want = pictureAt(hidden, centre, p);
    ASSERT_NE(want, pictureAt(part, centre, p)) << "the two pictures must differ here for the check to mean anything";
    EXPECT_EQ(shownAt(frame, p), want);
  }
  Vec2 q = elsewhere + Vec2(0.5f, 0.5f);
  for (auto& n : s->carPart->getChildren()) ASSERT_FALSE(n->getBoundingBox().containsPoint(q - Vec2(168, 99)));
  ASSERT_NE(pictureAt(hidden, centre, q), pictureAt(part, centre, q));
  EXPECT_EQ(shownAt(frame, q), pictureAt(part, centre, q));
}

// On a wide frame the game layer sits 125 units in from the left: tools, probe and lens work in
// game-layer units, the corner buttons in the screen's own.
class Level3WideTest : public Level3Test {
 protected:
  Level3WideTest() : Level3Test({2340, 1080}) {}
};

TEST_F(Level3WideTest, ToolsWorkInGameUnitsAndButtonsInViewUnits) {
  ASSERT_GT(s->gameLayer->getPositionX(), 125.0f);
  takeScrew(2);
  EXPECT_EQ(s->screws[1]->getOpacity(), 254);
  EXPECT_EQ(s->screws[0]->getOpacity(), 255);
  pick(4);
  moveTo({700, 250});
  EXPECT_EQ(s->lensStencil->getPosition(), Vec2(700, 300));
  release({700, 250});
  h.tapView(game::kBackButtonView);
  h.wait(1.2);
  EXPECT_EQ(h.screenName(), "Loading_Screen");
}

// --- buttons, keys and the whole station ---

TEST_F(Level3Test, BackButtonWaitsHalfASecondBackKeyLeavesAtOnce) {
  h.tapView(game::kBackButtonView);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  EXPECT_FALSE(touchOn());
  h.wait(0.4);
  EXPECT_EQ(h.screenName(), "Level_3");
  h.wait(0.2 + 0.6);
  EXPECT_EQ(h.screenName(), "Loading_Screen");

  testing_support::GameHarness g;
  g.launch("Level_3", 1);
  g.wait(1.1);  // the key listener is on
  g.backKey();
  g.wait(0.6);
  EXPECT_EQ(g.screenName(), "Loading_Screen");
}

TEST_F(Level3Test, NextButtonIsDeadUntilShown) {
  h.tapView(game::kNextButtonView);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 0);
  EXPECT_TRUE(touchOn());
  h.wait(1.2);
  EXPECT_EQ(h.screenName(), "Level_3");
}

// Every order of the four tasks gives the next button only after the fourth, with the
// full-screen burst after that task's own delay.
class Level3OrderTest : public Level3Test, public testing::WithParamInterface<std::array<int, 4>> {};

TEST_P(Level3OrderTest, TasksInAnyOrderNextButtonAfterTheFourth) {
  auto order = GetParam();
  for (int n = 0; n < 4; ++n) {
    EXPECT_FALSE(s->buttons.next->isVisible()) << "before task " << order[n];
    EXPECT_EQ(s->mainHelper->partiFull, nullptr);
    doTask(order[n]);
    EXPECT_EQ(s->tasksDone, n + 1) << "after task " << order[n];
    EXPECT_EQ(s->panelDiscs[order[n] - 1]->getOpacity(), 150);
  }
  EXPECT_TRUE(s->buttons.next->isVisible());
  ASSERT_NE(s->mainHelper->partiFull, nullptr);
  // The burst's cheer comes the last task's own delay after it was done.
  waitFor(3.0);
  auto cheers = timesOf("cheer.mp3");
  ASSERT_EQ(cheers.size(), 1u);
  EXPECT_NEAR(cheers[0] - doneAt.back(), level3::kBurstDelay[order[3]], 1.5 / 60);

  if (!game::hasScreen("Level_4"))  // station 4 is built elsewhere; a stand-in is enough here
    game::registerScreen("Level_4", [] {
      struct Level_4 : eng::Layer {
        const char* className() const override { return "Level_4"; }
      };
      auto scene = eng::Scene::create();
      scene->addChild(std::make_shared<Level_4>());
      return scene;
    });
  h.tapView(game::kNextButtonView);
  h.wait(0.4);
  EXPECT_EQ(h.screenName(), "Level_3");
  h.wait(0.8);
  EXPECT_EQ(h.screenName(), "Level_4");
}

INSTANTIATE_TEST_SUITE_P(Orders, Level3OrderTest,
                         testing::Values(std::array<int, 4>{1, 2, 3, 4}, std::array<int, 4>{4, 3, 2, 1},
                                         std::array<int, 4>{2, 4, 1, 3}, std::array<int, 4>{3, 1, 4, 2}));

}  // namespace
