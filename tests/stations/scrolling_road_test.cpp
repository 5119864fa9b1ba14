// The road strip of the driving stations, with tiles of made-up widths (plain nodes), so the wrap
// rule is checked whatever the real pictures measure.

#include "stations/scrolling_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace {

struct Strip {
  std::vector<std::shared_ptr<eng::Node>> owned;
  std::array<eng::Node*, 4> tiles{};

  explicit Strip(std::array<float, 4> widths, float y = 320) {
    for (std::size_t k = 0; k < 4; ++k) {
      owned.push_back(eng::Node::create());
      owned.back()->setContentSize({widths[k], 100});
      tiles[k] = owned.back().get();
    }
    game::layRoad(tiles, y);
  }
  // Shifts the whole strip so that tile 1 starts at x.
  void startAt(float x) {
    float dx = x - tiles[0]->getPositionX();
    for (auto* t : tiles) t->setPositionX(t->getPositionX() + dx);
  }
  float x(int k) const { return tiles[static_cast<std::size_t>(k - 1)]->getPositionX(); }
  float w(int k) const { return tiles[static_cast<std::size_t>(k - 1)]->getContentSize().width; }
  void step(float s) { game::scrollRoad(tiles, s); }
};

TEST(ScrollingRoad, LaysTheTilesEdgeToEdgeOnOneLine) {
  Strip s({1200, 900, 1200, 900}, 426);
  EXPECT_EQ(s.x(1), 0);
  EXPECT_EQ(s.x(2), 1200);
  EXPECT_EQ(s.x(3), 2100);
  EXPECT_EQ(s.x(4), 3300);
  for (auto* t : s.tiles) EXPECT_EQ(t->getPositionY(), 426);
}

// Tile 1 starts at the given x with the others abutting behind it; after one step it is either
// simply 'step' further left, or it went behind tile 4 first.
struct WrapCase {
  float step;
  float startX;
  bool moved;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << "step " << c.step << ", tile 1 at " << c.startX << (c.moved ? ", moved" : ", stays");
}

class ScrollingRoadWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(ScrollingRoadWrap, OnlyATileBeyondTheLimitGoesBehindItsNeighbourBeforeTheStep) {
  const WrapCase c = GetParam();
  Strip s({1000, 800, 1000, 800});
  s.startAt(c.startX);
  const float before[] = {s.x(2), s.x(3), s.x(4)};
  s.step(c.step);
  if (c.moved) {
    EXPECT_EQ(s.x(1), before[2] + s.w(4) - c.step);
    EXPECT_EQ(s.x(1), s.x(4) + s.w(4)) << "tile 1 must continue the strip right after tile 4";
  } else {
    EXPECT_EQ(s.x(1), c.startX - c.step);
  }
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(s.x(k), before[k - 2] - c.step) << "tile " << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollingRoadWrap,
                         testing::Values(WrapCase{3, -1400, false}, WrapCase{3, -1403, true},
                                         WrapCase{4, -1400, false}, WrapCase{4, -1404, true},
                                         WrapCase{3, -1400.5f, true}, WrapCase{4, -1399, false}));

TEST(ScrollingRoad, ATileExactlyAtTheLimitGoesOneStepLater) {
  Strip s({1000, 800, 1000, 800});
  s.startAt(-1397);
  s.step(3);
  EXPECT_EQ(s.x(1), -1400);  // at the limit, not beyond it
  s.step(3);
  EXPECT_EQ(s.x(1), -1403);
  const float x4 = s.x(4);
  s.step(3);
  EXPECT_EQ(s.x(1), x4 + 800 - 3);
}

TEST(ScrollingRoad, ALaterTileFollowsATileMovedEarlierInTheSameFrame) {
  // Tiles 1 and 2 are both beyond the limit: tile 1 goes behind tile 4, then tile 2 behind the
  // moved tile 1.
  Strip s({100, 100, 1000, 1000});
  s.startAt(-1510);
  ASSERT_LT(s.x(2), game::kRoadWrapX);
  const float x4 = s.x(4);
  s.step(3);
  EXPECT_EQ(s.x(1), x4 + 1000 - 3);
  EXPECT_EQ(s.x(2), s.x(1) + 100);
}

// Sixty seconds of frames: after every step the four tiles, taken from left to right, abut, and
// the strip covers the whole visible width.
struct RunCase {
  float step;
  std::array<float, 4> widths;
};
void PrintTo(const RunCase& c, std::ostream* os) {
  *os << "step " << c.step << ", widths " << c.widths[0] << " " << c.widths[1] << " " << c.widths[2] << " " << c.widths[3];
}

class ScrollingRoadRun : public testing::TestWithParam<RunCase> {};

TEST_P(ScrollingRoadRun, NeverOpensAGapInSixtySeconds) {
  const RunCase c = GetParam();
  Strip s(c.widths);
  float total = 0;
  for (float w : c.widths) total += w;
  for (int frame = 1; frame <= 60 * 60; ++frame) {
    s.step(c.step);
    std::array<eng::Node*, 4> byX = s.tiles;
    std::sort(byX.begin(), byX.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
    for (int i = 0; i + 1 < 4; ++i)
      ASSERT_EQ(byX[i]->getPositionX() + byX[i]->getContentSize().width, byX[i + 1]->getPositionX())
          << "gap after frame " << frame;
    ASSERT_GE(byX[0]->getPositionX(), game::kRoadWrapX - c.step) << "frame " << frame;
    ASSERT_LE(byX[0]->getPositionX(), 0) << "frame " << frame;
    ASSERT_GE(byX[0]->getPositionX() + total, 1136) << "the strip ends inside the view, frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, ScrollingRoadRun,
                         testing::Values(RunCase{3, {1136, 1136, 1136, 1136}}, RunCase{4, {1136, 1136, 1136, 1136}},
                                         RunCase{3, {1400, 1000, 1400, 1000}}, RunCase{4, {1387, 701, 1387, 701}},
                                         RunCase{3, {1201, 1201, 1201, 1201}}, RunCase{4, {1399, 1399, 1399, 1399}}));

}  // namespace
