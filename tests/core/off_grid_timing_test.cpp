// Durations that are no whole number of frames (0.51 s is 30.6 frames): schedules, sequences and
// repeats carry the part of a frame left over into the next period, so the n-th call comes in the
// first frame at or after its exact time, however many periods have passed. A timer that dropped
// its leftover would fire every 31 frames and be 2 s late after 300 periods.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core_fixture.h"
#include "engine/core/action.h"

using namespace eng;

namespace {

using testing_core::CoreFixture;

constexpr double kFrame = 1.0 / 60;
constexpr int kPeriods = 300;

// Each call k (from 0) is due at due(k) seconds after the start; it must come in the first frame
// that reaches that time: not early, and less than a frame late.
void expectOnTime(const std::vector<double>& calls, const std::function<double(int)>& due, std::size_t expected) {
  ASSERT_EQ(calls.size(), expected);
  for (std::size_t k = 0; k < calls.size(); ++k) {
    const double late = calls[k] - due(static_cast<int>(k));
    ASSERT_GE(late, -1e-6) << "call " << k + 1 << " came early";
    ASSERT_LT(late, kFrame - 1e-9) << "call " << k + 1 << " came a frame late or more: the timer drifts";
  }
}

struct ScheduleCase {
  const char* name;
  double interval, firstDelay;
};

TEST_F(CoreFixture, RepeatingSchedulesOffTheFrameGridDoNotDrift) {
  const ScheduleCase cases[] = {
      {"0.51 s from the start", 0.51, 0.51},
      {"0.37 s first, then every 0.51 s", 0.51, 0.37},
      {"every 0.1 s (six frames, in binary never exact)", 0.1, 0.1},
      {"every 1.013 s", 1.013, 0.25},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = addNode();
    const double start = now();
    std::vector<double> calls;
    n->schedule([&](float) { calls.push_back(now() - start); }, static_cast<float>(c.interval), kPeriods,
                static_cast<float>(c.firstDelay), "tick");
    frames(static_cast<int>((c.firstDelay + c.interval * kPeriods) * 60) + 3);
    // The node takes float seconds: the exact times are those of the float values.
    const double interval = static_cast<float>(c.interval), first = static_cast<float>(c.firstDelay);
    expectOnTime(calls, [&](int k) { return first + interval * k; }, kPeriods);
    n->removeFromParent();
  }
}

struct SequenceCase {
  const char* name;
  std::function<ActionPtr(std::function<void()>)> make;  // given the call to make at each due time
  std::function<double(int)> due;
  std::size_t calls;
};

TEST_F(CoreFixture, SequencesAndRepeatsOffTheFrameGridDoNotDrift) {
  const SequenceCase cases[] = {
      {"repeat(seq(delay 0.51, call))",
       [](auto call) { return repeat(seq(delayTime(0.51), callFunc(call)), kPeriods); },
       [](int k) { return 0.51 * (k + 1); }, kPeriods},
      {"repeatForever(seq(delay 0.2, call, delay 0.31, call))",
       [](auto call) { return repeatForever(seq(delayTime(0.2), callFunc(call), delayTime(0.31), callFunc(call))); },
       [](int k) { return 0.51 * (k / 2) + (k % 2 == 0 ? 0.2 : 0.51); }, 2 * kPeriods},
      {"repeat(seq(delay 1.013, call))",
       [](auto call) { return repeat(seq(delayTime(1.013), callFunc(call)), kPeriods); },
       [](int k) { return 1.013 * (k + 1); }, kPeriods},
      {"repeat(delay 0.1) then a call, each round (six frames, in binary never exact)",
       [](auto call) { return repeat(seq(delayTime(0.1), callFunc(call)), kPeriods); },
       [](int k) { return 0.1 * (k + 1); }, kPeriods},
      {"repeat of a move and a call",
       [](auto call) { return repeat(seq(moveBy(0.43, {1, 0}), callFunc(call)), kPeriods); },
       [](int k) { return 0.43 * (k + 1); }, kPeriods},
      {"a sequence of repeats",
       [](auto call) {
         return seq(repeat(seq(delayTime(0.27), callFunc(call)), kPeriods / 2),
                    repeat(seq(delayTime(0.61), callFunc(call)), kPeriods / 2));
       },
       [](int k) { return k < kPeriods / 2 ? 0.27 * (k + 1) : 0.27 * (kPeriods / 2) + 0.61 * (k - kPeriods / 2 + 1); },
       kPeriods},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Node* n = addNode();
    const double start = now();
    std::vector<double> calls;
    n->runAction(c.make([&] { calls.push_back(now() - start); }));
    const double last = c.due(static_cast<int>(c.calls) - 1);
    frames(static_cast<int>(last * 60) + 2);
    n->stopAllActions();
    expectOnTime(calls, c.due, c.calls);
    n->removeFromParent();
  }
}

// A repeated move keeps its pace across rounds: after any number of frames the node has gone
// exactly as far as the time says, the part of a frame past each round's end included.
TEST_F(CoreFixture, ARepeatedMoveKeepsItsPaceFrameByFrame) {
  Node* n = addNode();
  n->setPosition(0, 0);
  const double period = 0.51;
  n->runAction(repeat(moveBy(period, {1, 0}), kPeriods));
  for (int m = 1; m <= static_cast<int>(period * kPeriods * 60); ++m) {
    frames(1);
    ASSERT_NEAR(n->getPositionX(), m * kFrame / period, 2e-3) << "frame " << m;
  }
  frames(2);
  EXPECT_FLOAT_EQ(n->getPositionX(), kPeriods);
}

}  // namespace
