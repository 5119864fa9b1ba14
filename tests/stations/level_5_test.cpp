// Station 5: the finished car's drive, the painted-body image and the way back.

#include "stations/Level_5.h"

#include <gtest/gtest.h>

#include "gamedata/car_tables.h"

#include <filesystem>
#include <fstream>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "drive_station_support.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/image_codec.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "stations/scrolling_road.h"
#include "support/game_harness.h"

using drive_test::ErrorsMentioning;
using drive_test::SceneRequests;
using testing_support::GameHarness;

namespace {

// One step of the game clock at 60 frames a second. The tests use it to stop a single frame short
// of an event and then step onto it.
constexpr double kFrame = 1.0 / 60.0;

// The station is built by start(), not by the constructor, so a test can first put files on disk
// or set game::paintedBody(), which have to be in place before Level_5 is built.
class Station5 : public testing::Test {
 protected:
  void start(int car = 7) {
    drive_test::ensureScreen("Loading_Screen");
    h.launch("Level_5", car);
    screen = h.screen<Level_5>();
    ASSERT_NE(screen, nullptr);
    requests = std::make_unique<SceneRequests>(h);
  }
  // The file name is appended directly, so this relies on saveDir() ending with a separator.
  std::string paintedBodyPath() const { return h_const().saveDir() + "Main_Item_Car.png"; }
  const GameHarness& h_const() const { return h; }
  // A painted-body picture of w x h pixels in the writable directory.
  void writePicture(int w, int hgt) {
    std::filesystem::create_directories(h.saveDir());
    eng::Image img(w, hgt);
    // Every byte, alpha included, gets the same value. Only the picture's size tells one written
    // picture from another.
    for (auto& b : img.rgba) b = 200;
    ASSERT_TRUE(eng::savePng(img, paintedBodyPath()));
  }
  // The positions are listed by tile index, not from left to right, so two snapshots can be
  // compared tile by tile even after one has jumped behind the others.
  std::array<float, 4> tileXs() const {
    std::array<float, 4> xs{};
    for (int k = 0; k < 4; ++k) xs[k] = screen->backgrounds[k]->getPositionX();
    return xs;
  }
  void tapBack() { h.tapView({50, 594}); }

  // Declared before requests, which is built on it: members are destroyed in reverse order, so the
  // harness outlives the recorder.
  GameHarness h;
  Level_5* screen = nullptr;
  std::unique_ptr<SceneRequests> requests;
};


TEST(Station5Cars, EachCarDrivesAtItsOwnRoadHeight) {
  for (int car = 1; car <= gamedata::kCarCount; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    GameHarness h;
    h.launch("Level_5", car);
    auto* s = h.screen<Level_5>();
    ASSERT_NE(s, nullptr);
    const eng::Vec2 stop = gamedata::car(car).station5Stop;
    ASSERT_EQ(s->carLayers.body->getParent(), s->gameLayer);
    // With the anchor at the bottom-right corner, the body's position is that corner. An x below
    // -390 therefore puts the car's right edge, and not just its middle, left of that mark.
    EXPECT_EQ(s->carLayers.body->getAnchorPoint(), (eng::Vec2{1, 0}));
    EXPECT_FLOAT_EQ(s->carLayers.body->getPositionY(), stop.y);
    EXPECT_LT(s->carLayers.body->getPositionX(), -390);
    // Waits are given as a target time minus now(), so the time already spent launching is not
    // counted twice and each check lands on the station's own timeline: arrived by 4.5 s, still
    // standing at 5.5 s, driven off by 7 s.
    h.wait(4.5 - h.now());
    EXPECT_EQ(s->carLayers.body->getPosition(), stop);
    h.wait(5.5 - h.now());
    EXPECT_EQ(s->carLayers.body->getPosition(), stop) << "the car stands 1 s";
    h.wait(7.0 - h.now());
    EXPECT_EQ(s->carLayers.body->getPosition(), (eng::Vec2{2000, stop.y}));
  }
}

TEST_F(Station5, TheFinishedCarHasItsStickerAndTintedRims) {
  start(7);
  // A direct start is a car that was never given a sticker or a rim colour.
  EXPECT_EQ(screen->carLayers.sticker->textureName(), "View_4_strickers_7_0.png");
  EXPECT_EQ(screen->carLayers.sticker->getParent(), screen->carLayers.body);
  EXPECT_EQ(screen->carLayers.cut->getParent(), screen->carLayers.body);
  EXPECT_EQ(screen->carLayers.back->getLocalZOrder(), -1);
  ASSERT_NE(screen->carLayers.frontRim, nullptr);
  ASSERT_NE(screen->carLayers.backRim, nullptr);
  EXPECT_EQ(screen->carLayers.frontRim->getParent(), screen->carLayers.frontWheel);
  EXPECT_EQ(screen->carLayers.frontRim->getColor(), (eng::Color3B{0, 126, 86}));
  EXPECT_EQ(screen->carLayers.backRim->getColor(), (eng::Color3B{0, 126, 86}));
  // Wheels: 720 degrees in, 100 standing, 720 leaving.
  h.wait(4.5 - h.now());
  // The rotation adds up over the phases and is never reset: 720 at the stop, then 720 + 100 + 720
  // = 1540 once the car has left.
  EXPECT_FLOAT_EQ(screen->carLayers.frontWheel->getRotation(), 720);
  h.wait(7.0 - h.now());
  EXPECT_FLOAT_EQ(screen->carLayers.backWheel->getRotation(), 1540);
}

TEST_F(Station5, TheRoadScrollsFourUnitsAFrameWithoutGaps) {
  start(7);
  // Sorts a copy of the tile pointers by x, then requires each right edge to equal the next left
  // edge exactly. Tiles change places as they wrap, so index order says nothing about who is next
  // to whom.
  auto abut = [&](int frame) {
    std::array<eng::Sprite*, 4> byX;
    std::copy(std::begin(screen->backgrounds), std::end(screen->backgrounds), byX.begin());
    std::sort(byX.begin(), byX.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
    for (int i = 0; i + 1 < 4; ++i)
      ASSERT_EQ(byX[i]->getPositionX() + byX[i]->getContentSize().width, byX[i + 1]->getPositionX())
          << "gap at frame " << frame;
  };
  int frame = 1;
  // Ends one frame before the 8 s timer stops the road. The 1e-9 absorbs rounding in the summed
  // frame times, which could otherwise let one more frame through.
  for (; h.now() < 8.0 - kFrame - 1e-9; ++frame) {
    auto before = tileXs();
    h.frames(1);
    abut(frame);
    // An ASSERT inside the lambda leaves only the lambda, so the test itself has to stop here;
    // otherwise one gap would be reported again on frame after frame.
    if (HasFatalFailure()) return;
    auto after = tileXs();
    // Only tiles that had not passed the wrap limit before the frame must move by exactly 4. One
    // already past it jumps to the far end instead, and abut() checks where it lands.
    for (int k = 0; k < 4; ++k)
      if (before[k] >= game::kRoadWrapX) {
        ASSERT_EQ(after[k], before[k] - 4) << "tile " << k + 1 << " frame " << frame;
      }
  }
  // The rest of a minute through the per-frame step itself.
  for (; frame <= 3600; ++frame) {
    // Calling update() directly keeps the road moving past the 8 s at which the station would
    // leave. Frame 3600 is 60 s at 60 frames a second, long enough for the tiles to wrap.
    screen->update(static_cast<float>(kFrame));
    abut(frame);
    if (HasFatalFailure()) return;
  }
}

TEST_F(Station5, ATileExactlyAtTheLimitStaysAndGoesBehindItsNeighbourOneFrameLater) {
  start(7);
  // Lays the tiles edge to edge with the first one exactly on the limit. The first frame only
  // moves it, from -1400 to -1404; now it is past the limit, so the second frame wraps it.
  float x = -1400;
  for (auto* t : screen->backgrounds) {
    t->setPositionX(x);
    x += t->getContentSize().width;
  }
  h.frames(1);
  EXPECT_EQ(screen->backgrounds[0]->getPositionX(), -1404);
  const float x4 = screen->backgrounds[3]->getPositionX();
  const float w4 = screen->backgrounds[3]->getContentSize().width;
  h.frames(1);
  // x4 was read before this frame, in which tile 4 also moves 4 to the left, hence the -4. With x4
  // = 2000 and w4 = 1000, tile 4 goes to 1996 and the wrapped tile to 2996, exactly at its right
  // edge.
  EXPECT_EQ(screen->backgrounds[0]->getPositionX(), x4 + w4 - 4);
}

TEST_F(Station5, LeavesForTheLoadingScreenEightSecondsAfterTheBuild) {
  start(7);
  h.wait(8.0 - kFrame - h.now());
  EXPECT_TRUE(requests->list.empty());
  auto before = tileXs();
  h.frames(1);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].screen, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
  EXPECT_NEAR(requests->list[0].at, 8.0, 1e-9);
  // The road stopped with the timer (the screen still shows during the fade).
  auto stopped = tileXs();
  // The road still moved in the frame that made the request, so the standstill is measured from
  // the positions after it, not from those before.
  EXPECT_NE(stopped, before);
  h.frames(10);
  EXPECT_EQ(tileXs(), stopped);
  EXPECT_EQ(requests->list.size(), 1u);
}

// A tap on the back button cancels the 8 s timer and leaves 0.5 s later, once.
class Station5BackButton : public Station5, public testing::WithParamInterface<double> {};

TEST_P(Station5BackButton, LeavesHalfASecondAfterTheTapOnce) {
  start(7);
  const double tapAt = GetParam();
  h.wait(tapAt - h.now());
  tapBack();
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  // For the tap at 7.9 s this check falls at 8.35 s, after the cancelled timer would have fired
  // and three frames before the tap's own request is due at 8.4 s.
  h.wait(tapAt + 0.5 - 3 * kFrame - h.now());
  EXPECT_TRUE(requests->list.empty()) << "not before 0.5 s, and not at 8 s";
  h.wait(0.1);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].screen, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
  EXPECT_NEAR(requests->list[0].at, tapAt + 0.5, 1.5 * kFrame);
  h.wait(2.0);
  EXPECT_EQ(requests->list.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TapTimes, Station5BackButton, testing::Values(2.0, 7.9),
                         [](const testing::TestParamInfo<double>& info) {
                           // Test names may not contain a dot, so the time is written in tenths:
                           // 7.9 becomes At79Tenths.
                           return "At" + std::to_string(static_cast<int>(info.param * 10)) + "Tenths";
                         });

TEST_F(Station5, TheBackKeyLeavesAtOnceAndTheTimerDoesNotFollow) {
  start(7);
  h.wait(7.9 - h.now());
  h.backKey();
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].screen, "Loading_Screen");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
  h.wait(1.0);  // the 8 s mark passes while the old screen fades out
  EXPECT_EQ(requests->list.size(), 1u);
}

TEST_F(Station5, NothingButTheBackButtonReactsAndAReviewBlocksEverything) {
  start(7);
  h.wait(1.5);
  h.tap({568, 320});
  h.drag({300, 300}, {800, 200}, 0.3);
  // This flag is not part of the fixture, so it has to be cleared again at the end or it would
  // block input in later tests of the same run.
  isReviewRunning = true;
  h.backKey();
  tapBack();
  h.frames(2);
  EXPECT_TRUE(requests->list.empty());
  // Two frames are shorter than the back button's 0.5 s delay, so the empty request list alone
  // would not show that its tap was ignored; the missing tap sound does.
  EXPECT_EQ(h.countEffect("tap button.mp3"), 0);
  isReviewRunning = false;
}

TEST_F(Station5, TheFullScreenBurstStartsAtSixAndAHalfSeconds) {
  start(7);
  h.wait(6.5 - kFrame - h.now());
  EXPECT_EQ(h.countEffect("cheer.mp3"), 0);
  h.frames(1);
  EXPECT_EQ(h.countEffect("cheer.mp3"), 1);
}

// Without a painted-body image written for this car in this run, the car is shown without it
// (body, sticker, cut-out, rims) and one message says so; a picture left over is never shown.
enum class Leftover { none, earlierRun, otherCar, missingFile, damagedFile };

class Station5WithoutPaint : public Station5, public testing::WithParamInterface<Leftover> {};

TEST_P(Station5WithoutPaint, ShowsTheCarWithoutItAndSaysSoOnce) {
  // Each case is set up before start(), since the picture is chosen while the station is built.
  // The pair in paintedBody() says that a picture was written in this run, and for which car;
  // start(7) makes 3 the wrong car.
  const Leftover c = GetParam();
  switch (c) {
    case Leftover::none:
      break;
    case Leftover::earlierRun:  // a valid file on disk, but this run never wrote it
      writePicture(8, 4);
      break;
    case Leftover::otherCar:  // written in this run, for car 3
      writePicture(8, 4);
      game::paintedBody() = {true, 3};
      break;
    case Leftover::missingFile:
      game::paintedBody() = {true, 7};
      break;
    case Leftover::damagedFile: {
      game::paintedBody() = {true, 7};
      std::filesystem::create_directories(h.saveDir());
      // The bytes open with a real PNG signature, so the damage shows only when the rest is
      // decoded.
      std::ofstream(paintedBodyPath(), std::ios::binary) << "\x89PNG\r\n\x1a\n not really a picture";
      break;
    }
  }
  eng::log::setEchoToStderr(false);
  // The collectors have to exist before start(), because the message is given during the build.
  ErrorsMentioning messages("Main_Item_Car.png");
  ErrorsMentioning everything("");
  start(7);
  eng::log::setEchoToStderr(true);
  // Apart from generated assets not yet made (they name the asset folder), nothing else is said.
  std::vector<std::string> others;
  for (const auto& m : everything.messages)
    if (m.find(GP_TEST_ASSET_DIR) == std::string::npos) others.push_back(m);
  EXPECT_EQ(screen->carLayers.paintedBody, nullptr);
  // Looks through the body's children as well, so a stale picture is caught even if it was
  // attached without being stored in paintedBody.
  for (const auto& child : screen->carLayers.body->getChildren()) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get())) {
      EXPECT_EQ(sprite->textureName().find("Main_Item_Car"), std::string::npos) << "a stale picture is shown";
    }
  }
  EXPECT_NE(screen->carLayers.sticker, nullptr);
  EXPECT_NE(screen->carLayers.cut, nullptr);
  EXPECT_NE(screen->carLayers.frontRim, nullptr);
  EXPECT_NE(screen->carLayers.backRim, nullptr);
  EXPECT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(others, messages.messages) << "one message, and no other";
}

std::string leftoverName(const testing::TestParamInfo<Leftover>& info) {
  // Indexed by the value of Leftover, so the order here must match the enum; missingFile is 3 and
  // gives FileMissing.
  static const char* const names[] = {"NothingWritten", "LeftFromAnEarlierRun", "WrittenForAnotherCar",
                                      "FileMissing", "FileDamaged"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Cases, Station5WithoutPaint,
                         testing::Values(Leftover::none, Leftover::earlierRun, Leftover::otherCar,
                                         Leftover::missingFile, Leftover::damagedFile),
                         leftoverName);

TEST_F(Station5, AFreshPaintedBodyIsShownAtTheBodysCentreReadAfresh) {
  // An earlier picture of the same file sits in the texture cache; the photo step then wrote a
  // new one for this car.
  writePicture(4, 4);
  // Puts the 4 x 4 picture in the cache under the same path that the 12 x 6 one then overwrites. A
  // width of 12 later proves that the file was read again.
  ASSERT_NE(h.engine().textures().addImage(paintedBodyPath()), nullptr);
  writePicture(12, 6);
  game::paintedBody() = {true, 7};
  ErrorsMentioning messages("Main_Item_Car.png");
  start(7);
  ASSERT_NE(screen->carLayers.paintedBody, nullptr);
  EXPECT_EQ(screen->carLayers.paintedBody->getParent(), screen->carLayers.body);
  EXPECT_EQ(screen->carLayers.paintedBody->getContentSize().width, 12) << "the new picture, not the cached one";
  EXPECT_EQ(screen->carLayers.paintedBody->getContentSize().height, 6);
  EXPECT_EQ(screen->carLayers.paintedBody->getPosition(), game::centreOf(screen->carLayers.body));
  EXPECT_TRUE(messages.messages.empty());
  // Drawn over the body, under the sticker and the cut-out layer.
  auto& kids = screen->carLayers.body->getChildren();
  // Gives a node's place in the body's child list, comparing addresses. A node that is not a child
  // gets the list's size, which is greater than any real index.
  auto indexOf = [&](eng::Node* n) {
    return std::find_if(kids.begin(), kids.end(), [n](auto& k) { return k.get() == n; }) - kids.begin();
  };
  EXPECT_LT(indexOf(screen->carLayers.paintedBody), indexOf(screen->carLayers.sticker));
  EXPECT_LT(indexOf(screen->carLayers.sticker), indexOf(screen->carLayers.cut));
}

}  // namespace
