// Station 1: the drive, the crash and the way on.

#include "stations/Level_1.h"

#include <gtest/gtest.h>

#include "gamedata/car_tables.h"

#include <algorithm>
#include <array>

#include "app/game_state.h"
#include "app/metrics.h"
#include "drive_station_support.h"
#include "engine/media/audio_recording.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/scrolling_road.h"
#include "support/game_harness.h"

using drive_test::SceneRequests;
using testing_support::GameHarness;

namespace {

// Plays station 1 in a test harness and compares what the screen shows with fixed times on the
// harness clock: the car's stops, the scrolling road, the crash bursts, the boom picture and the
// two buttons. The fixture launches the screen and then attaches a recorder of scene requests,
// which the button and key tests read. Most waits are written as a target time minus the current
// time, so the checks in a test must stay in rising order of time. Several tests stop one frame
// short of an event and then run a single frame, which ties the event to that frame.
constexpr double kFrame = 1.0 / 60.0;

class Station1 : public testing::Test {
 protected:
  void start(int car = 7) {
    drive_test::ensureScreen("Level_2");
    drive_test::ensureScreen("Loading_Screen");
    h.launch("Level_1", car);
    screen = h.screen<Level_1>();
    ASSERT_NE(screen, nullptr);
    requests = std::make_unique<SceneRequests>(h);
  }
  // Keeps the screen's own array order, not left to right, so index k means the same tile in two
  // readings and they can be subtracted.
  std::array<float, 4> tileXs() const {
    std::array<float, 4> xs{};
    for (int k = 0; k < 4; ++k) xs[k] = screen->backgrounds[k]->getPositionX();
    return xs;
  }
  void tapBack() { h.tapView({50, 594}); }
  void tapNext() { h.tapView({1080, 594}); }

  GameHarness h;
  Level_1* screen = nullptr;
  // Declared after the harness because members are destroyed in reverse order: the recorder goes
  // before the harness it was built on.
  std::unique_ptr<SceneRequests> requests;
};


TEST(Station1Cars, EachCarDrivesAtItsOwnRoadHeight) {
  for (int car = 1; car <= gamedata::kCarCount; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    // A new harness for each car, so the clock and the screen start afresh on every pass.
    GameHarness h;
    h.launch("Level_1", car);
    auto* s = h.screen<Level_1>();
    ASSERT_NE(s, nullptr);
    const eng::Vec2 stop = gamedata::car(car).station1Stop;
    ASSERT_EQ(s->carLayers.body->getParent(), s->gameLayer);
    // With this anchor the position is the body's bottom right corner, so the x values below are
    // those of the car's right edge.
    EXPECT_EQ(s->carLayers.body->getAnchorPoint(), (eng::Vec2{1, 0}));
    EXPECT_EQ(s->carLayers.body->textureName(), "Car_Main_" + std::to_string(car) + ".png");
    EXPECT_FLOAT_EQ(s->carLayers.body->getPositionY(), stop.y);
    EXPECT_LT(s->carLayers.body->getPositionX(), -390);  // entering from the left
    // Waits until 4.5 s on the clock, not for 4.5 s, so time already used by the launch does not
    // shift the check.
    h.wait(4.5 - h.now());
    EXPECT_EQ(s->carLayers.body->getPosition(), stop);
    h.wait(6.0 - h.now());
    EXPECT_EQ(s->carLayers.body->getPosition(), stop) << "the car stands 1.5 s";
    h.wait(9.5 - h.now());
    EXPECT_EQ(s->carLayers.body->getPosition(), (eng::Vec2{2000, stop.y}));
  }
}

TEST_F(Station1, TheCarIsAssembledOnItsBody) {
  start(7);
  EXPECT_EQ(screen->carLayers.back->getParent(), screen->carLayers.body);
  EXPECT_EQ(screen->carLayers.back->getLocalZOrder(), -1);
  EXPECT_EQ(screen->carLayers.cut->getParent(), screen->carLayers.body);
  EXPECT_EQ(screen->carLayers.frontWheel->getPosition(), Car_Front_Wheel[7]);
  EXPECT_EQ(screen->carLayers.backWheel->getPosition(), Car_Back_Wheel[7]);
  EXPECT_EQ(screen->carLayers.body->getColor(), (eng::Color3B{255, 28, 145}));
  // Wheels: 720 degrees while driving in, 140 while standing, 720 more while leaving.
  h.wait(4.5 - h.now());
  // The angle adds up and is not wrapped at 360: 720 after driving in, 720 + 140 = 860 after the
  // stand, 860 + 720 = 1580 after leaving.
  EXPECT_FLOAT_EQ(screen->carLayers.frontWheel->getRotation(), 720);
  h.wait(6.0 - h.now());
  EXPECT_FLOAT_EQ(screen->carLayers.backWheel->getRotation(), 860);
  h.wait(9.5 - h.now());
  EXPECT_FLOAT_EQ(screen->carLayers.frontWheel->getRotation(), 1580);
}

TEST_F(Station1, TheBackButtonIsAtZeroAboveTheGameLayerAndTheBurstsAndTheNextButtonAboveIt) {
  start(7);
  EXPECT_EQ(screen->buttons.back->getLocalZOrder(), 0);
  EXPECT_EQ(screen->buttons.next->getLocalZOrder(), 10);
  const auto& order = screen->sortedChildren();
  // Gives a node's index in drawing order, where a higher index lies further in front. Nodes with
  // equal z order can only be told apart this way. A node that is not in the list gets the list's
  // size.
  auto at = [&](const eng::Node* n) {
    return std::find_if(order.begin(), order.end(), [n](const auto& c) { return c.get() == n; }) - order.begin();
  };
  const auto back = at(screen->buttons.back);
  EXPECT_GT(back, at(screen->gameLayer));
  EXPECT_GT(back, at(screen->boomSign));
  for (auto* burst : screen->crashBursts) EXPECT_GT(back, at(burst));
  EXPECT_GT(at(screen->buttons.next), back);
}

// The road, checked every frame: the four tiles, from left to right, abut (by their content
// widths), and the strip moves 3 units a frame until the drive ends, then stands still.
TEST_F(Station1, TheRoadScrollsThreeUnitsAFrameWithoutGapsUntilTheDriveEnds) {
  start(7);
  // Sorts a copy of the pointers, so the screen's array keeps its order. A failed ASSERT leaves
  // only this lambda, which is why the callers test HasFatalFailure after each call.
  auto abut = [&](int frame) {
    std::array<eng::Sprite*, 4> byX;
    std::copy(std::begin(screen->backgrounds), std::end(screen->backgrounds), byX.begin());
    std::sort(byX.begin(), byX.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
    for (int i = 0; i + 1 < 4; ++i)
      ASSERT_EQ(byX[i]->getPositionX() + byX[i]->getContentSize().width, byX[i + 1]->getPositionX())
          << "gap at frame " << frame;
    for (auto* t : byX) ASSERT_FLOAT_EQ(t->getPositionY(), game::viewPosition(0, 320).y);
  };
  // While the car drives, through the game's own frames.
  int frame = 1;
  // The small tolerance absorbs rounding in the summed frame times; without it one frame too many
  // could run after the drive end, when the road no longer moves.
  for (; h.now() < 9.5 - 1e-9; ++frame) {
    auto before = tileXs();
    h.frames(1);
    abut(frame);
    if (HasFatalFailure()) return;
    // A tile either moved 3 to the left, or went behind its neighbour.
    auto after = tileXs();
    // A tile that was already left of the limit jumps in this frame, so the step of 3 does not
    // hold for it; the abut check covers where it lands.
    for (int k = 0; k < 4; ++k)
      if (before[k] >= game::kRoadWrapX) {
        ASSERT_EQ(after[k], before[k] - 3) << "tile " << k + 1 << " frame " << frame;
      }
  }
  // From the drive end on the road stands still.
  auto still = tileXs();
  h.wait(3.0);
  EXPECT_EQ(tileXs(), still);
  // The per-frame step itself, for the rest of a minute of scrolling.
  for (; frame <= 3600; ++frame) {
    // Called directly because the game's own frames leave the road still by now. The count goes on
    // from the first loop up to frame 3600, which is 60 s at 60 frames a second.
    screen->update(static_cast<float>(kFrame));
    abut(frame);
    if (HasFatalFailure()) return;
  }
}

TEST_F(Station1, ATileExactlyAtTheLimitStaysAndGoesBehindItsNeighbourOneFrameLater) {
  start(7);
  // Lay the strip so that tile 1 is at -1400 exactly, the others behind it.
  float x = -1400;
  for (auto* t : screen->backgrounds) {
    t->setPositionX(x);
    x += t->getContentSize().width;
  }
  h.frames(1);
  EXPECT_EQ(screen->backgrounds[0]->getPositionX(), -1403);
  const float x4 = screen->backgrounds[3]->getPositionX();
  const float w4 = screen->backgrounds[3]->getContentSize().width;
  h.frames(1);
  // x4 was read before this frame, in which tile 4 also moves 3 to the left. Landing at x4 + w4
  // would therefore leave a gap of 3 units.
  EXPECT_EQ(screen->backgrounds[0]->getPositionX(), x4 + w4 - 3);
  EXPECT_EQ(screen->backgrounds[0]->getPositionX(),
            screen->backgrounds[3]->getPositionX() + screen->backgrounds[3]->getContentSize().width);
}

TEST_F(Station1, TheNextButtonIgnoresTapsUntilItIsShownAtNineAndAHalfSeconds) {
  start(7);
  h.wait(9.0 - h.now());
  EXPECT_FALSE(screen->buttons.next->isVisible());
  tapNext();
  // Stops one frame before 9.5 s, so the single frame below must be the one that shows the button.
  // The tap made at 9.0 s must have left neither a sound nor a request.
  h.wait(9.5 - kFrame - h.now());
  EXPECT_FALSE(screen->buttons.next->isVisible());
  EXPECT_TRUE(requests->list.empty());
  EXPECT_EQ(h.countEffect("tap button.mp3"), 0);
  h.frames(1);
  EXPECT_TRUE(screen->buttons.next->isVisible());
  tapNext();
  const double tappedAt = h.now() - kFrame;  // the touch began one frame before the end of the tap
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  h.wait(0.4);
  EXPECT_TRUE(requests->list.empty()) << "the scene changes 0.5 s after the tap";
  h.wait(0.2);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].screen, "Level_2");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
  EXPECT_NEAR(requests->list[0].at, tappedAt + 0.5, kFrame + 1e-9);
}

TEST_F(Station1, ABackTapBeforeTheDriveEndCancelsItAndTheRoadKeepsScrolling) {
  start(7);
  h.wait(9.2 - h.now());
  tapBack();
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  // 9.6 s lies between two events: the drive end would have come at 9.5 s, and the scene change
  // follows the tap by half a second, at about 9.7 s. The road can thus be seen still moving
  // before the screen is left.
  h.wait(9.6 - h.now());
  EXPECT_FALSE(screen->buttons.next->isVisible()) << "the drive end was cancelled";
  auto before = tileXs();
  h.frames(1);
  auto after = tileXs();
  for (int k = 0; k < 4; ++k)
    if (before[k] >= game::kRoadWrapX) {
      EXPECT_EQ(after[k], before[k] - 3) << "tile " << k + 1;
    }
  EXPECT_TRUE(requests->list.empty());
  h.wait(0.2);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].screen, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
  h.wait(1.0);
  EXPECT_EQ(requests->list.size(), 1u) << "leaves once";
}

TEST_F(Station1, FiveCrashSoundsAQuarterSecondApartRestartTheBurstsInOrder) {
  start(7);
  std::vector<double> crashes;
  // Notes the clock inside the audio callback, since the effect count used later gives a total but
  // no times.
  h.audio().onCall = [&](const eng::AudioCall& c) {
    if (c.kind == eng::AudioCall::Kind::playEffect && c.name == "tire_crash.mp3") crashes.push_back(h.now());
  };
  // Each burst is restarted by its own crash step and not before.
  for (int i = 0; i < 5; ++i) {
    const double at = 8.5 + 0.25 * i;
    h.wait(at - kFrame - h.now());
    // nextBurst counts from 1 and moves on with each crash: it is 1 before the crash at 8.5 s, 2
    // after it, and 6 after the fifth at 9.5 s.
    EXPECT_EQ(screen->nextBurst, i + 1);
    h.frames(1);
    EXPECT_EQ(screen->nextBurst, i + 2);
    // This step's burst emits now; the later ones are still stopped (earlier ones may be over).
    ASSERT_TRUE(screen->crashBursts[i]->isLoaded());
    EXPECT_TRUE(screen->crashBursts[i]->isActive()) << "burst " << i + 1;
    for (int j = i + 1; j < 5; ++j)
      EXPECT_FALSE(screen->crashBursts[j]->isActive()) << "burst " << j + 1 << " after crash step " << i + 1;
  }
  ASSERT_EQ(crashes.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(crashes[i], 8.5 + 0.25 * i, 1e-9);
  h.wait(3.0);
  EXPECT_EQ(h.countEffect("tire_crash.mp3"), 5);
  for (auto* b : screen->crashBursts) {
    EXPECT_FLOAT_EQ(b->getScaleX(), 0.35f);
    EXPECT_FLOAT_EQ(b->getScaleY(), 0.35f);
  }
}

TEST_F(Station1, TheBoomPictureSlidesInWithTheFirstCrashStaysAndFades) {
  start(7);
  const eng::Vec2 outside = game::viewPosition(1400, 350);
  const eng::Vec2 inPlace = game::viewPosition(955, 350);
  h.wait(8.5 - kFrame - h.now());
  EXPECT_EQ(screen->boomSign->getPosition(), outside);
  h.wait(9.25 - h.now());
  EXPECT_EQ(screen->boomSign->getPosition(), inPlace);
  // Still opaque at 11.25 s and gone at 13.25 s, so the whole fade has to fall within these two
  // seconds.
  h.wait(11.25 - h.now());
  EXPECT_EQ(screen->boomSign->getOpacity(), 255);
  h.wait(13.25 - h.now());
  EXPECT_EQ(screen->boomSign->getOpacity(), 0);
  EXPECT_EQ(screen->boomSign->getPosition(), inPlace);
}

TEST_F(Station1, TheBackKeyLeavesAtOnceButNotDuringAReview) {
  start(7);
  h.wait(1.5);
  isReviewRunning = true;
  h.backKey();
  tapBack();
  h.frames(2);
  EXPECT_TRUE(requests->list.empty());
  // The missing sound is what shows that the button tap was refused: an accepted tap would ask for
  // its scene only after 0.5 s, far later than the two frames waited here.
  EXPECT_EQ(h.countEffect("tap button.mp3"), 0);
  isReviewRunning = false;
  h.backKey();
  h.backKey();  // a second press in the same frame asks for nothing more
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].screen, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
}

TEST_F(Station1, TouchesElsewhereDoNothing) {
  start(7);
  // Past 9.5 s the next button is visible too, so both buttons could answer a stray touch. The
  // last wait of 1 s outlasts their half-second delay, so a late request would still be caught.
  h.wait(10.0);
  h.tap({568, 320});
  h.drag({300, 300}, {800, 200}, 0.5);
  h.wait(1.0);
  EXPECT_TRUE(requests->list.empty());
  EXPECT_EQ(h.countEffect("tap button.mp3"), 0);
}

}  // namespace
