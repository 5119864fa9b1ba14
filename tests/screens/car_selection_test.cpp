// Car selection: the strip of ten cars, paging with next and previous, choosing a car, and the
// ways back to the main menu.

#include <gtest/gtest.h>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "engine/render/sprite.h"
#include "menu_test_support.h"
#include "screens/Level_Screen.h"

namespace {

using menu_tests::SceneRequests;
using menu_tests::tapNode;
using testing_support::GameHarness;

// Drives the car selection screen through a simulated game at three frame sizes. SetUp leaves the
// values of an earlier visit in the globals, shows the screen and starts collecting scene
// requests, so each case begins on car 1 with no sounds counted. The cases then tap buttons or
// cars, let game time pass, and compare the strip's offset, the button opacities, the globals, the
// sounds played and the scene changes asked for. A separate test at the end goes through the
// loading screen and back.
class CarSelectionTest : public ::testing::TestWithParam<eng::Size> {
 protected:
  CarSelectionTest() : h(GetParam()) {}
  void SetUp() override {
    menu_tests::ensureLevel1();
    h.launch("Loading_Screen");
    // Values a fresh visit does not start with: the screen must replace the first three, while
    // Which_Car has to survive, so 6 also serves to show that no car was chosen.
    Car_Texture = 4;
    Car_Rymes_Color = 7;
    game::paintedBody() = {true, 3};
    Which_Car = 6;
    menu_tests::showScreen(h, "Level_Screen");
    screen = h.screen<Level_Screen>();
    ASSERT_NE(screen, nullptr);
    requests = std::make_unique<SceneRequests>(h);
    // Drops the sounds of launching and showing the screen, so the effect counts below hold only
    // what a test's own taps caused.
    h.audio().clearCalls();
  }
  // The car in the middle of the view, by the strip's offset.
  float stripOffset() { return screen->carLayer->getPositionX() - GameLayerPositionX; }
  // Waits slightly longer than one page takes, because a tap made while the strip still moves is
  // not delivered. On a dimmed button it only lets the same time pass.
  void page(eng::Sprite* button) {
    tapNode(h, button);
    h.wait(Level_Screen::kPageSeconds + 0.05);
  }

  // Declared before requests, which is built from it: members are destroyed in reverse order, so
  // requests goes first.
  GameHarness h;
  Level_Screen* screen = nullptr;
  std::unique_ptr<SceneRequests> requests;
};

TEST_P(CarSelectionTest, EveryVisitStartsAtCarOneWithAFreshCar) {
  EXPECT_EQ(screen->currentCar, 1);
  EXPECT_EQ(screen->previousButton->getOpacity(), Level_Screen::kDisabled);
  EXPECT_EQ(screen->nextButton->getOpacity(), Level_Screen::kEnabled);
  EXPECT_EQ(Car_Texture, 0);
  EXPECT_EQ(Car_Rymes_Color, 1);
  EXPECT_FALSE(game::paintedBody().written);
  EXPECT_EQ(Which_Car, 6);  // kept until a car is chosen
  EXPECT_EQ(screen->carLayer->getPosition(), game::gameLayerPosition());
  EXPECT_EQ(screen->buttonLayer->getPosition(), game::gameLayerPosition());
  // Next and previous are expected at the same coordinates in every frame size, while the home
  // button and the background go through game::viewPosition.
  EXPECT_EQ(screen->nextButton->getPosition(), (eng::Vec2{1059, 306}));
  EXPECT_EQ(screen->previousButton->getPosition(), (eng::Vec2{67, 306}));
  EXPECT_EQ(screen->nextButton->getLocalZOrder(), 10);
  EXPECT_EQ(screen->homeButton->getPosition(), game::viewPosition(50, 594));
  EXPECT_EQ(screen->bgSprite->getPosition(), game::viewPosition(568, 320));
}

// Ten cars one visible width apart, each with its own layers, tint and wheels.
TEST_P(CarSelectionTest, CarsStandOnAStripOneViewApart) {
  for (int n = 1; n <= gamedata::kCarCount; ++n) {
    eng::Sprite* body = screen->cars[n].body;
    ASSERT_NE(body, nullptr) << n;
    EXPECT_EQ(body->getParent(), screen->carLayer);
    // Later cars stand further left, so the strip moves right to show them. With a view 1136 wide,
    // car 2 is at 568 - 1136 = -568, and a strip offset of 1136 brings it to 568, the place car 1
    // had.
    EXPECT_NEAR(body->getPositionX(), 568 - (n - 1) * ViewResolutionSize.width, 1e-2) << n;
    EXPECT_EQ(body->getPositionY(), 100);
    EXPECT_EQ(body->getAnchorPoint(), (eng::Vec2{0.5f, 0.0f}));
    // Color_Code counts from 0 and the cars from 1, hence n - 1; the wheel tables below are
    // indexed by the car number itself.
    EXPECT_EQ(body->getColor(), Color_Code[static_cast<std::size_t>(n - 1)]) << n;
    EXPECT_EQ(body->textureName(), game::bodyImage(n));
    EXPECT_EQ(screen->cars[n].back->textureName(), game::backImage(n));
    EXPECT_EQ(screen->cars[n].back->getLocalZOrder(), -1);
    EXPECT_EQ(screen->cars[n].cut->textureName(), game::cutImage(n));
    EXPECT_EQ(screen->cars[n].frontWheel->getPosition(), Car_Front_Wheel[n]);
    EXPECT_EQ(screen->cars[n].backWheel->getPosition(), Car_Back_Wheel[n]);
    EXPECT_EQ(screen->cars[n].frontWheel->getParent(), body);
  }
  EXPECT_EQ(screen->cars[9].body->getColor(), (eng::Color3B{7, 7, 7}));
}

// With ten cars: nine taps on next reach car 10 and dim it.
TEST_P(CarSelectionTest, TapsOnNextReachTheLastCarAndDimNext) {
  constexpr int kLast = gamedata::kCarCount;
  for (int i = 1; i <= kLast - 1; ++i) {
    page(screen->nextButton);
    EXPECT_EQ(screen->currentCar, i + 1);
    EXPECT_EQ(screen->previousButton->getOpacity(), Level_Screen::kEnabled);
    // After i taps the offset is i widths, as car i + 1 stands i widths to the left of car 1.
    EXPECT_NEAR(stripOffset(), i * ViewResolutionSize.width, 0.05f);
  }
  EXPECT_EQ(screen->nextButton->getOpacity(), Level_Screen::kDisabled);
  // One sound for each page turned. The count is taken again after the tap on the dimmed button,
  // which must not add to it.
  EXPECT_EQ(h.countEffect("tap button.mp3"), kLast - 1);

  // A dimmed button does nothing.
  page(screen->nextButton);
  EXPECT_EQ(screen->currentCar, kLast);
  EXPECT_NEAR(stripOffset(), (kLast - 1) * ViewResolutionSize.width, 0.05f);
  EXPECT_EQ(h.countEffect("tap button.mp3"), kLast - 1);
  EXPECT_TRUE(requests->list.empty());

  // And back to car 1: previous dims, next is bright again.
  for (int i = kLast - 1; i >= 1; --i) {
    page(screen->previousButton);
    EXPECT_EQ(screen->currentCar, i);
    EXPECT_EQ(screen->nextButton->getOpacity(), Level_Screen::kEnabled);
  }
  EXPECT_EQ(screen->previousButton->getOpacity(), Level_Screen::kDisabled);
  EXPECT_NEAR(stripOffset(), 0, 0.05f);
  page(screen->previousButton);
  EXPECT_EQ(screen->currentCar, 1);
}

TEST_P(CarSelectionTest, ATapDuringThePageIsNotDelivered) {
  tapNode(h, screen->nextButton);
  // The second tap comes one second into the page. Had it counted, the strip would be heading for
  // car 3; the later wait lets the first page finish, so both the car number and the offset are
  // final.
  h.wait(1.0);
  tapNode(h, screen->nextButton);
  h.wait(1.2);
  EXPECT_EQ(screen->currentCar, 2);
  EXPECT_NEAR(stripOffset(), ViewResolutionSize.width, 0.05f);
}

// The incoming and the outgoing car roll one turn, the others stand.
TEST_P(CarSelectionTest, WheelsOfBothMovingCarsRollOneTurn) {
  page(screen->nextButton);
  for (int n : {1, 2}) {
    EXPECT_FLOAT_EQ(screen->cars[n].frontWheel->getRotation(), 360) << n;
    EXPECT_FLOAT_EQ(screen->cars[n].backWheel->getRotation(), 360) << n;
  }
  EXPECT_FLOAT_EQ(screen->cars[3].frontWheel->getRotation(), 0);
  page(screen->previousButton);
  // Paging back brings the wheels to 0 rather than on to 720, so turns do not add up over visits
  // to the same car.
  EXPECT_FLOAT_EQ(screen->cars[1].frontWheel->getRotation(), 0);
  EXPECT_FLOAT_EQ(screen->cars[2].backWheel->getRotation(), 0);
}

TEST_P(CarSelectionTest, ChoosingACarStoresItAtOnceAndLeavesForStationOne) {
  page(screen->nextButton);
  page(screen->nextButton);
  tapNode(h, screen->cars[3].body);
  EXPECT_EQ(Which_Car, 3);
  // Two taps on next and one on the car.
  EXPECT_EQ(h.countEffect("tap button.mp3"), 3);
  EXPECT_TRUE(requests->list.empty());
  // The choice is stored at once but the scene change is delayed: nothing is asked for after 0.4
  // seconds, and exactly one request is there after 0.55.
  h.wait(0.4);
  EXPECT_TRUE(requests->list.empty());
  h.wait(0.15);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].name, "Level_1");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.25f);
}

TEST_P(CarSelectionTest, HomeButtonLeadsBackToTheMainMenu) {
  tapNode(h, screen->homeButton);
  EXPECT_EQ(h.countEffect("tap button.mp3"), 1);
  h.wait(0.4);
  EXPECT_TRUE(requests->list.empty());
  // Tapped between the home tap and the scene change it leads to, when the screen must no longer
  // page.
  tapNode(h, screen->nextButton);  // the gate is closed
  EXPECT_EQ(screen->currentCar, 1);
  h.wait(0.15);
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].name, "Main_Scrren");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
}

TEST_P(CarSelectionTest, BackKeyLeadsBackToTheMainMenu) {
  h.backKey();
  // Unlike the home button, the key asks for the scene without a delay, so there is no wait before
  // this check.
  ASSERT_EQ(requests->list.size(), 1u);
  EXPECT_EQ(requests->list[0].name, "Main_Scrren");
  EXPECT_FLOAT_EQ(requests->list[0].fade, 0.5f);
}

TEST_P(CarSelectionTest, AModalPopupBlocksTouchesAndTheBackKey) {
  isReviewRunning = true;
  h.backKey();
  tapNode(h, screen->nextButton);
  tapNode(h, screen->cars[1].body);
  tapNode(h, screen->homeButton);
  // Longer than the roughly half a second by which a chosen car or the home button delays its
  // scene change, so a request that slipped through would be in the list by now.
  h.wait(1);
  EXPECT_TRUE(requests->list.empty());
  EXPECT_EQ(screen->currentCar, 1);
  EXPECT_EQ(Which_Car, 6);
  EXPECT_TRUE(h.effects().empty());
}

// A tap on the dimmed previous button that misses the car does nothing at all.
TEST_P(CarSelectionTest, DimmedPreviousButtonIgnoresTaps) {
  tapNode(h, screen->previousButton);
  h.wait(1);
  EXPECT_EQ(screen->currentCar, 1);
  EXPECT_TRUE(h.effects().empty());
  EXPECT_TRUE(requests->list.empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, CarSelectionTest,
                         ::testing::Values(eng::Size{1136, 640}, eng::Size{2048, 1536}, eng::Size{2340, 1080}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores. The casts
                           // keep a decimal point out of them, giving names such as 1136x640.
                           return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                  std::to_string(static_cast<int>(info.param.height));
                         });

// Back through the loading screen (a station's back key): three seconds later car selection
// starts again at car 1.
TEST(CarSelectionVisits, EachVisitThroughTheLoadingScreenStartsAtCarOne) {
  menu_tests::ensureLevel1();
  GameHarness h;
  h.launch("Level_Screen");
  auto* first = h.screen<Level_Screen>();
  ASSERT_NE(first, nullptr);
  tapNode(h, first->nextButton);
  h.wait(2.1);
  tapNode(h, first->nextButton);
  h.wait(2.1);
  // Makes sure the first visit really moved on, otherwise finding car 1 later would prove nothing.
  ASSERT_EQ(first->currentCar, 3);

  menu_tests::showScreen(h, "Loading_Screen");
  // Brackets the three seconds: still loading at 2.9, car selection by 3.05.
  h.wait(2.9);
  EXPECT_EQ(h.screenName(), "Loading_Screen");
  h.wait(0.15);
  ASSERT_EQ(h.screenName(), "Level_Screen");
  // Fetched anew, since the pointer from the first visit belongs to the screen that was replaced.
  auto* again = h.screen<Level_Screen>();
  EXPECT_EQ(again->currentCar, 1);
  EXPECT_EQ(again->previousButton->getOpacity(), Level_Screen::kDisabled);
  EXPECT_NEAR(again->carLayer->getPositionX(), GameLayerPositionX, 1e-3);
}

}  // namespace
