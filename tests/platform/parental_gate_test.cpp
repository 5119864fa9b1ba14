/*
 * Checks the sum that keeps children out of the grown-up parts of the game. First the questions
 * are tested alone, then whole gates are played by rules that tap without adding, and by one that
 * adds. Random numbers come from fixed seeds and the time is passed in as a plain number, so runs
 * repeat and no test waits. The last test walks through the count of wrong answers and the lock.
 */
#include "engine/platform/parental_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using eng::GateQuestion;
using eng::ParentalGate;
using Result = ParentalGate::Result;

namespace {

constexpr std::size_t kChoices = GateQuestion::kChoices;
using Choices = std::array<int, kChoices>;

// The generator sits behind a shared pointer, so copies of the function draw from one stream
// instead of each repeating the same numbers.
std::function<std::uint32_t()> seeded(std::uint32_t seed) {
  auto rng = std::make_shared<std::mt19937>(seed);
  return [rng] { return static_cast<std::uint32_t>((*rng)()); };
}

TEST(GateQuestionTest, OneRightAnswerAmongDistinctPlausibleNumbers) {
  auto random = seeded(7);
  std::array<int, kChoices> rightAt{};
  for (int i = 0; i < 20000; ++i) {
    GateQuestion q = GateQuestion::make(random);
    ASSERT_GE(q.a, GateQuestion::kLowest);
    ASSERT_LE(q.a, GateQuestion::kHighest);
    ASSERT_GE(q.b, GateQuestion::kLowest);
    ASSERT_LE(q.b, GateQuestion::kHighest);
    ASSERT_LT(q.correct, kChoices);
    ASSERT_EQ(q.choices[q.correct], q.a + q.b);
    // A set drops duplicates, so its size equals kChoices only if all the choices differ.
    ASSERT_EQ(std::set<int>(q.choices.begin(), q.choices.end()).size(), kChoices);
    for (int c : q.choices) {
      // Wrong choices too must be possible sums, from twice the lowest number to twice the
      // highest, or a child could rule them out by size.
      ASSERT_GE(c, 2 * GateQuestion::kLowest);
      ASSERT_LE(c, 2 * GateQuestion::kHighest);
    }
    ++rightAt[q.correct];
  }
  // Each place expects 4000 of the 20000. The standard deviation is about 57, so 300 leaves more
  // than five of them for chance.
  for (int n : rightAt) EXPECT_NEAR(n, 20000 / 5, 300);  // every place equally often
}

// --- Playing a million gates ------------------------------------------------------------------
// A rule sees what a child sees: the five numbers in their places, and the two numbers of the sum
// as shapes (it cannot add). It returns the place it taps.
struct Rule {
  const char* name;
  std::function<std::size_t(const GateQuestion&, std::mt19937&)> pick;
};

// A value that is not among the choices gives kChoices, which is no valid place, so callers pass
// only values taken from the choices or the right sum.
std::size_t placeOf(const Choices& c, int value) {
  return static_cast<std::size_t>(std::find(c.begin(), c.end(), value) - c.begin());
}

template <class Score>
std::size_t best(const Choices& c, Score score) {  // the first place with the highest score
  std::size_t at = 0;
  // Strictly greater, so on a tie the earlier place stays.
  for (std::size_t i = 1; i < kChoices; ++i)
    if (score(c[i]) > score(c[at])) at = i;
  return at;
}

std::string digits(int n) { return std::to_string(n); }

std::vector<Rule> childRules() {
  // Counts the choices that differ from v by 1, 2, 9, 10 or 11, as slips in adding do. Among 30,
  // 32, 41 and 50, the 30 scores 2: 32 is 2 away, 41 is 11 away and 50 is too far. The rule below
  // holds a copy of this lambda because it runs after childRules has returned.
  auto nearMisses = [](const Choices& c, int v) {
    int n = 0;
    for (int o : c)
      for (int d : {1, 2, 9, 10, 11})
        if (o == v + d || o == v - d) ++n;
    return n;
  };
  return {
      {"middle value", [](const GateQuestion& q, std::mt19937&) {
         Choices s = q.choices;
         std::sort(s.begin(), s.end());
         // Sorting a copy finds the middle value, and placeOf then looks up where it stands in the
         // order shown.
         return placeOf(q.choices, s[kChoices / 2]);
       }},
      {"most near misses", [nearMisses](const GateQuestion& q, std::mt19937&) {
         return best(q.choices, [&](int v) { return nearMisses(q.choices, v); });
       }},
      {"smallest", [](const GateQuestion& q, std::mt19937&) {
         return placeOf(q.choices, *std::min_element(q.choices.begin(), q.choices.end()));
       }},
      {"largest", [](const GateQuestion& q, std::mt19937&) {
         return placeOf(q.choices, *std::max_element(q.choices.begin(), q.choices.end()));
       }},
      {"closest to the mean", [](const GateQuestion& q, std::mt19937&) {
         double mean = 0;
         for (int v : q.choices) mean += v / double(kChoices);
         // The distance is negated because best takes the highest score.
         return best(q.choices, [&](int v) { return -std::abs(v - mean); });
       }},
      {"most common digit", [](const GateQuestion& q, std::mt19937&) {
         std::map<char, int> count;
         for (int v : q.choices)
           for (char d : digits(v)) ++count[d];
         // The map is ordered by digit and max_element keeps the first maximum, so on a tie the
         // smallest digit wins.
         char top = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
         return best(q.choices, [&](int v) {
           std::string d = digits(v);
           return std::count(d.begin(), d.end(), top);
         });
       }},
      {"odd one out (even or odd)", [](const GateQuestion& q, std::mt19937&) {
         int odd = 0;
         for (int v : q.choices) odd += v % 2;
         // Looks for the kind in the minority. With two odd numbers among five it wants an odd one
         // and taps the first. If all are even, no number scores and the first place is tapped.
         bool wantOdd = odd <= int(kChoices) / 2;
         return best(q.choices, [&](int v) { return (v % 2 == 1) == wantOdd ? 1 : 0; });
       }},
      {"shares most digits with the sum", [](const GateQuestion& q, std::mt19937&) {
         std::string shown = digits(q.a) + digits(q.b);
         return best(q.choices, [&](int v) {
           int n = 0;
           // Each digit of the choice counts if it appears anywhere in the sum shown. For 17 + 25,
           // the choice 27 scores 2 and the right answer 42 scores only 1.
           for (char d : digits(v)) n += shown.find(d) != std::string::npos;
           return n;
         });
       }},
      {"always the first place", [](const GateQuestion&, std::mt19937&) { return std::size_t{0}; }},
      {"always the middle place", [](const GateQuestion&, std::mt19937&) { return kChoices / 2; }},
      {"random taps", [](const GateQuestion&, std::mt19937& rng) { return std::size_t(rng() % kChoices); }},
  };
}

// Plays `gates` tries and returns how many passed. Each try starts after any lock has run out, so
// the rate is the chance of one try.
int playGates(const Rule& rule, int gates, std::uint32_t seed) {
  ParentalGate gate(seeded(seed));
  // The taps have a generator and seed of their own, so they do not follow the numbers the gate
  // draws.
  std::mt19937 taps(seed + 1);
  double now = 0;
  int passed = 0;
  for (int g = 0; g < gates; ++g) {
    now += ParentalGate::kLockSeconds + 1;
    gate.begin();
    for (;;) {
      Result r = gate.choose(rule.pick(gate.question(), taps), now);
      // A try goes on only while the answers are right. Wrong and locked both end it as a failure,
      // and the next try begins with a fresh question.
      if (r == Result::nextQuestion) continue;
      passed += r == Result::passed;
      break;
    }
  }
  return passed;
}

TEST(ParentalGateTest, NoRuleAChildCouldFollowGetsThrough) {
  constexpr int kGates = 1'000'000;
  for (const Rule& rule : childRules()) {
    double rate = playGates(rule, kGates, 1234) / double(kGates);
    std::printf("  %-34s passes %.4f %% of tries\n", rule.name, 100 * rate);
    // A random tap is right one time in five. Two questions would let 4 % through, and three let
    // 0.8 % through, so the tighter limit below needs at least three in a row.
    EXPECT_LE(rate, 1.0 / 20) << rule.name;
    EXPECT_LE(rate, 1.0 / 100) << rule.name;  // no better than tapping at random
  }
}

TEST(ParentalGateTest, AGrownUpWhoAddsAlwaysGetsThrough) {
  Rule adds{"adds", [](const GateQuestion& q, std::mt19937&) { return placeOf(q.choices, q.a + q.b); }};
  // Every one of the 1000 tries must pass, so the right sum has to be on offer in each question.
  EXPECT_EQ(playGates(adds, 1000, 5), 1000);
}

TEST(ParentalGateTest, ThreeWrongAnswersInARowLockTheGateForAMinute) {
  ParentalGate gate(seeded(3));
  gate.begin();
  // Both helpers ask for the current question when they are called, as it may have changed since
  // the last answer. The remainder wraps the last place round to the first, so the wrong place is
  // always a valid one.
  auto wrong = [&] { return (gate.question().correct + 1) % kChoices; };
  auto right = [&] { return gate.question().correct; };
  double t = 100;

  // A right answer in between resets the count.
  EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
  EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
  EXPECT_EQ(gate.questionNumber(), 0);  // a wrong answer starts the try again
  EXPECT_EQ(gate.choose(right(), t), Result::nextQuestion);
  EXPECT_EQ(gate.questionNumber(), 1);
  // These would be the third and fourth wrong answers if the right one had not reset the count,
  // and the gate would lock.
  EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
  EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
  EXPECT_FALSE(gate.isLocked(t));
  // The third in a row answers locked instead of wrong, and the minute is counted from this
  // moment, t = 100.
  EXPECT_EQ(gate.choose(wrong(), t), Result::locked);

  // Locked: nothing is taken, right answers neither, and opening the gate again changes nothing.
  for (double dt : {0.0, 1.0, 30.0, 59.9}) {
    EXPECT_TRUE(gate.isLocked(t + dt)) << dt;
    EXPECT_NEAR(gate.lockLeft(t + dt), 60 - dt, 1e-9);
    gate.begin();
    for (int q = 0; q < ParentalGate::kQuestions; ++q) EXPECT_EQ(gate.choose(right(), t + dt), Result::locked) << dt;
  }
  // A minute later it opens, with the count back at zero.
  EXPECT_FALSE(gate.isLocked(t + 60));
  EXPECT_EQ(gate.lockLeft(t + 60), 0);
  // Two wrong answers pass without a lock, which shows that the old three were forgotten. The full
  // run of right answers after them must still get through.
  EXPECT_EQ(gate.choose(wrong(), t + 60), Result::wrong);
  EXPECT_EQ(gate.choose(wrong(), t + 60), Result::wrong);
  for (int q = 0; q < ParentalGate::kQuestions - 1; ++q) EXPECT_EQ(gate.choose(right(), t + 60), Result::nextQuestion);
  EXPECT_EQ(gate.choose(right(), t + 60), Result::passed);
}

}  // namespace
