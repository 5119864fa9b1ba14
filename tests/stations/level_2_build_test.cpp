// The repair bay as it is built: its tables, the car driving in with its marks, the panel, the
// tools and the gauges.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/metrics.h"
#include "engine/core/log.h"
#include "level_2_test_driver.h"

namespace level2_test {
namespace {

// The pump rests beside the back valve exactly as it rests beside the front valve: the two rest
// points lie the wheels' distance apart (within 2 units), for every car.
TEST(Level2Tables, BackPumpPointIsTheFrontOneMovedByTheWheelDistance) {
  testing_support::GameHarness h;
  h.launch("Level_2", 1);  // start-up fills the wheel tables
  for (int n = 1; n <= gamedata::kCarCount; ++n) {
    Vec2 want = level2::kFrontPumpPoints[n] - (Car_Front_Wheel[n] - Car_Back_Wheel[n]);
    Vec2 got = level2::kBackPumpPoints[n];
    EXPECT_NEAR(want.x, got.x, 2) << "car " << n;
    EXPECT_NEAR(want.y, got.y, 2) << "car " << n;
  }
  EXPECT_EQ(Vec2(409, 274), level2::kBackPumpPoints[9]);
}

class Level2Build : public ::testing::TestWithParam<int> {};

TEST_P(Level2Build, CarDrivesInWithItsMarksAndThePanelDropsIn) {
  const int n = GetParam();
  Driver d(n);
  ASSERT_NE(nullptr, d.L());
  EXPECT_EQ("Level_2", d.h.screenName());
  // The state right after the build: a second screen, built but not yet running.
  auto built = Level_2::createScene();
  ASSERT_FALSE(built->getChildren().empty());
  auto* L = dynamic_cast<Level_2*>(built->getChildren().front().get());
  ASSERT_NE(nullptr, L);

  // The car starts left of the screen at its final height.
  EXPECT_FLOAT_EQ(-400, L->carLayers.body->getPositionX());
  EXPECT_FLOAT_EQ(level2::kCarTargets[n].y, L->carLayers.body->getPositionY());
  EXPECT_EQ(Vec2(0.5f, 0.5f), L->carLayers.body->getAnchorPoint());
  EXPECT_EQ(game::colourAt(Color_Code, n - 1), L->carLayers.body->getColor());
  EXPECT_EQ(L->gameLayer, L->carLayers.body->getParent());
  expectNear(game::gameLayerPosition(), L->gameLayer->getPosition());

  // Inside the car: back layer, cut-out layer, front wheel, its cover, back wheel, its cover, then
  // the marks (dent, dirt, weld for k = 1..5) and the fuel cap.
  std::vector<const eng::Node*> want = {L->carLayers.back, L->carLayers.cut, L->carLayers.frontWheel, L->frontTyreCover,
                                        L->carLayers.backWheel, L->backTyreCover};
  for (int k = 1; k <= 5; ++k) {
    if (k <= 2) want.push_back(L->dentMarks[k - 1]);
    if (k <= 4) want.push_back(L->dirtMarks[k - 1]);
    want.push_back(L->weldMarks[k - 1]);
  }
  want.push_back(L->fuelCap);
  std::vector<const eng::Node*> got;
  for (auto& c : L->carLayers.body->sortedChildren()) got.push_back(c.get());
  EXPECT_EQ(want, got);
  EXPECT_EQ(-1, L->carLayers.back->getLocalZOrder());
  EXPECT_EQ(L->carLayers.frontWheel, L->frontValve->getParent());
  EXPECT_EQ(L->carLayers.backWheel, L->backValve->getParent());
  expectNear({85, 18}, L->frontValve->getPosition());
  expectNear({85, 18}, L->backValve->getPosition());
  expectNear(Car_Front_Wheel[n] - Vec2{0, 8}, L->frontTyreCover->getPosition());
  expectNear(Car_Back_Wheel[n] - Vec2{0, 8}, L->backTyreCover->getPosition());

  // The marks lie where the table puts them on the body, untouched.
  const level2::MarkRow& row = level2::kMarkTable[n];
  for (int k = 0; k < 2; ++k) expectNear(row.dents[k], L->dentMarks[k]->getPosition());
  for (int k = 0; k < 4; ++k) expectNear(row.dirt[k], L->dirtMarks[k]->getPosition());
  for (int k = 0; k < 5; ++k) expectNear(row.welds[k], L->weldMarks[k]->getPosition());
  expectNear(row.fuelCap, L->fuelCap->getPosition());

  // Discs start 500 above their slots; tools are parked, the probe is parked and never shown.
  for (int i = 0; i < 5; ++i) {
    expectNear(level2::kPanelSlots[i] + Vec2{0, 500}, L->panelDiscs[i]->getPosition());
    EXPECT_EQ(L->panelDiscs[i], L->panelIcons[i]->getParent());
    EXPECT_TRUE(parked(L->tools[i]));
  }
  EXPECT_TRUE(parked(L->probe));
  EXPECT_FALSE(L->probe->isVisible());
  EXPECT_FLOAT_EQ(0.5f, L->probe->getScale());
  EXPECT_FALSE(L->buttons.next->isVisible());
  EXPECT_FALSE(L->airMeter->isVisible());
  EXPECT_FALSE(L->fuelMeter->isVisible());
  EXPECT_FALSE(L->fuelFlow->isVisible());
  EXPECT_TRUE(L->weldFlame->isVisible());
  EXPECT_EQ(-1, L->fuelFlow->getLocalZOrder());
  EXPECT_FLOAT_EQ(-122, L->airNeedle->getRotation());
  EXPECT_FLOAT_EQ(-86, L->fuelNeedle->getRotation());
  // Each tool is held at the anchor its picture is drawn for (the art checks measure the same table).
  for (int i = 0; i < level2::kToolCount; ++i)
    EXPECT_EQ(level2::kToolReach[i + 1].anchor, L->tools[i]->getAnchorPoint()) << "tool " << i + 1;
  EXPECT_EQ(0, L->selectedTool);
  EXPECT_EQ(0, L->tasksDone);
  EXPECT_EQ(0u, L->weldSoundId);

  // Disc i starts dropping at 0.5 + 0.3 (i - 1) s and is in its slot 0.5 s later.
  L = d.L();
  d.h.wait(0.45);
  for (int i = 0; i < 5; ++i) expectNear(level2::kPanelSlots[i] + Vec2{0, 500}, L->panelDiscs[i]->getPosition());
  d.h.wait(2.15);  // 2.6 s
  expectNear(level2::kCarTargets[n], L->carLayers.body->getPosition());
  EXPECT_NEAR(720, L->carLayers.frontWheel->getRotation(), 0.01);
  EXPECT_NEAR(720, L->carLayers.backWheel->getRotation(), 0.01);
  for (int i = 0; i < 5; ++i) expectNear(level2::kPanelSlots[i], L->panelDiscs[i]->getPosition());
}

INSTANTIATE_TEST_SUITE_P(Cars, Level2Build, ::testing::Values(1, 5, 9, 10));

// Parking draws from the engine's one random source: the same seed parks every node at the same
// place, another seed elsewhere.
TEST(Level2Build, ParkingRepeatsWithTheSeed) {
  auto parkedPlaces = [](std::uint32_t seed) {
    testing_support::GameHarness h({1136, 640}, seed);
    h.launch("Level_2", 3);
    auto* L = h.screen<Level_2>();
    std::vector<Vec2> at;
    for (auto* t : L->tools) at.push_back(t->getPosition());
    at.push_back(L->probe->getPosition());
    return at;
  };
  auto a = parkedPlaces(7);
  EXPECT_EQ(a, parkedPlaces(7));
  EXPECT_NE(a, parkedPlaces(8));
  for (Vec2 p : a) EXPECT_TRUE(p.x >= 9000 && p.x < 10000 && p.y >= 9000 && p.y < 10000);
}

// A car number past the last car is reported and the station shows car 1 instead of reading past
// its tables.
TEST(Level2Build, CarNumberOutOfRangeIsReportedAndShowsCarOne) {
  testing_support::GameHarness h;
  h.launch("Level_Screen", 1);
  Which_Car = gamedata::kCarCount + 1;
  std::vector<std::string> messages;
  int sink = eng::log::addSink([&](eng::log::Level level, const std::string& m) {
    if (level == eng::log::Level::error && m.find(std::to_string(Which_Car)) != std::string::npos) messages.push_back(m);
  });
  auto scene = Level_2::createScene();
  eng::log::removeSink(sink);
  ASSERT_FALSE(scene->getChildren().empty());
  auto* L = dynamic_cast<Level_2*>(scene->getChildren().front().get());
  ASSERT_NE(nullptr, L);
  EXPECT_EQ(1, L->car());
  EXPECT_EQ(1u, messages.size());
  expectNear(level2::kMarkTable[1].fuelCap, L->fuelCap->getPosition());
}

}  // namespace
}  // namespace level2_test
