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
    ASSERT_EQ(std::set<int>(q.choices.begin(), q.choices.end()).size(), kChoices);
    for (int c : q.choices) {
      ASSERT_GE(c, 2 * GateQuestion::kLowest);
      ASSERT_LE(c, 2 * GateQuestion::kHighest);
    }
    // Every pairing of three tens digits with three ones digits.
    std::set<int> tens, ones;
    for (int c : q.choices) tens.insert(c / 10), ones.insert(c % 10);
    ASSERT_EQ(tens.size(), GateQuestion::kDigits);
    ASSERT_EQ(ones.size(), GateQuestion::kDigits);
    ++rightAt[q.correct];
  }
  for (int n : rightAt) EXPECT_NEAR(n, 20000 / kChoices, 300);  // every place equally often
}

// Whatever the random source gives (a broken one too), a question is made at once.
TEST(GateQuestionTest, AnyRandomSourceMakesAQuestion) {
  for (std::uint32_t constant : {0u, 1u, 7u, 0xffffffffu}) {
    GateQuestion q = GateQuestion::make([constant] { return constant; });
    EXPECT_EQ(q.choices[q.correct], q.a + q.b);
    EXPECT_EQ(std::set<int>(q.choices.begin(), q.choices.end()).size(), kChoices);
  }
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

// A random place among the numbers a digit rule takes (any place when it takes none).
template <class Takes>
std::size_t withDigit(const GateQuestion& q, std::mt19937& rng, Takes takes) {
  std::vector<std::size_t> places;
  for (std::size_t i = 0; i < kChoices; ++i)
    if (takes(q.choices[i])) places.push_back(i);
  if (places.empty()) return rng() % kChoices;
  return places[rng() % places.size()];
}

bool isDigitRule(const std::string& name) { return name.find("digits added") != std::string::npos; }

std::vector<Rule> childRules() {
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
         return best(q.choices, [&](int v) { return -std::abs(v - mean); });
       }},
      {"most common digit", [](const GateQuestion& q, std::mt19937&) {
         std::map<char, int> count;
         for (int v : q.choices)
           for (char d : digits(v)) ++count[d];
         char top = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
         return best(q.choices, [&](int v) {
           std::string d = digits(v);
           return std::count(d.begin(), d.end(), top);
         });
       }},
      {"odd one out (even or odd)", [](const GateQuestion& q, std::mt19937&) {
         int odd = 0;
         for (int v : q.choices) odd += v % 2;
         bool wantOdd = odd <= int(kChoices) / 2;
         return best(q.choices, [&](int v) { return (v % 2 == 1) == wantOdd ? 1 : 0; });
       }},
      {"shares most digits with the sum", [](const GateQuestion& q, std::mt19937&) {
         std::string shown = digits(q.a) + digits(q.b);
         return best(q.choices, [&](int v) {
           int n = 0;
           for (char d : digits(v)) n += shown.find(d) != std::string::npos;
           return n;
         });
       }},
      // A child who adds only the ones digits (or only the tens, carrying what the ones give, or
      // not) and taps one of the numbers with that digit.
      {"ones digits added", [](const GateQuestion& q, std::mt19937& rng) {
         return withDigit(q, rng, [&](int v) { return v % 10 == (q.a + q.b) % 10; });
       }},
      {"tens digits added, with the carry", [](const GateQuestion& q, std::mt19937& rng) {
         return withDigit(q, rng, [&](int v) { return v / 10 == (q.a + q.b) / 10; });
       }},
      {"tens digits added, no carry", [](const GateQuestion& q, std::mt19937& rng) {
         return withDigit(q, rng, [&](int v) { return v / 10 == q.a / 10 + q.b / 10; });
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
  std::mt19937 taps(seed + 1);
  double now = 0;
  int passed = 0;
  for (int g = 0; g < gates; ++g) {
    now += gate.lockLeft(now) + 1;
    gate.begin();
    for (;;) {
      Result r = gate.choose(rule.pick(gate.question(), taps), now);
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
    EXPECT_LE(rate, 1.0 / 20) << rule.name;
    // A rule that ignores the sum is no better than tapping at random; one that works out a digit
    // still needs luck on each sum (one in three at best).
    EXPECT_LE(rate, isDigitRule(rule.name) ? 1.0 / 27 + 0.002 : 1.0 / 400) << rule.name;
  }
}

TEST(ParentalGateTest, AGrownUpWhoAddsAlwaysGetsThrough) {
  Rule adds{"adds", [](const GateQuestion& q, std::mt19937&) { return placeOf(q.choices, q.a + q.b); }};
  // Every one of the 1000 tries must pass, so the right sum has to be on offer in each question.
  EXPECT_EQ(playGates(adds, 1000, 5), 1000);
}

TEST(ParentalGateTest, ThreeWrongAnswersInARowLockTheGateLongerEachTimeUntilAGrownUpPasses) {
  ParentalGate gate(seeded(3));
  std::vector<eng::GateRecord> stored;
  gate.onRecordChanged = [&](const eng::GateRecord& r) { stored.push_back(r); };
  gate.begin();
  auto wrong = [&] { return (gate.question().correct + 1) % kChoices; };
  auto right = [&] { return gate.question().correct; };
  double t = 1000;

  // A right answer in between resets the count.
  EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
  EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
  EXPECT_EQ(gate.questionNumber(), 0);  // a wrong answer starts the try again
  EXPECT_EQ(gate.choose(right(), t), Result::nextQuestion);
  EXPECT_EQ(gate.questionNumber(), 1);

  // Each lock is longer: 1, 2, 5, 10, 20, 30 minutes, then an hour every time.
  const double minutes[] = {1, 2, 5, 10, 20, 30, 60, 60, 60};
  for (double m : minutes) {
    SCOPED_TRACE(m);
    EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
    EXPECT_EQ(gate.choose(wrong(), t), Result::wrong);
    EXPECT_FALSE(gate.isLocked(t));
    EXPECT_EQ(gate.choose(wrong(), t), Result::locked);
    // Locked: nothing is taken, right answers neither, and opening the gate again changes nothing.
    for (double part : {0.0, 0.5, 0.999}) {
      const double at = t + part * m * 60;
      EXPECT_TRUE(gate.isLocked(at));
      EXPECT_NEAR(gate.lockLeft(at), (1 - part) * m * 60, 1e-6);
      gate.begin();
      EXPECT_EQ(gate.choose(right(), at), Result::locked);
    }
    t += m * 60;
    EXPECT_FALSE(gate.isLocked(t));
    EXPECT_EQ(gate.lockLeft(t), 0);
  }
  EXPECT_EQ(stored.back(), (eng::GateRecord{0, 9, t}));

  // A grown-up passes: the next lock is a minute again.
  for (int q = 0; q < ParentalGate::kQuestions - 1; ++q) EXPECT_EQ(gate.choose(right(), t), Result::nextQuestion);
  EXPECT_EQ(gate.choose(right(), t), Result::passed);
  EXPECT_EQ(stored.back(), eng::GateRecord{});
  for (int i = 0; i < ParentalGate::kWrongAnswersBeforeLock; ++i) gate.choose(wrong(), t);
  EXPECT_NEAR(gate.lockLeft(t), 60, 1e-9);
}

// The record outlives the game: a gate made from it is as locked as the one that wrote it, with
// the wrong answers it had counted; a clock put back a day does not make the lock a day longer.
TEST(ParentalGateTest, AStoredRecordKeepsTheLockAndTheCountAcrossRestarts) {
  eng::GateRecord record;
  {
    ParentalGate gate(seeded(4));
    gate.onRecordChanged = [&](const eng::GateRecord& r) { record = r; };
    gate.begin();
    for (int lock = 0; lock < 3; ++lock)
      for (int i = 0; i < ParentalGate::kWrongAnswersBeforeLock; ++i)
        gate.choose((gate.question().correct + 1) % kChoices, 5000 + lock * 1000);
    EXPECT_EQ(record.locks, 3);
  }
  const eng::GateRecord back = eng::GateRecord::fromText(record.text());
  EXPECT_EQ(back, record);
  ParentalGate again(seeded(5), back);
  again.begin();
  EXPECT_NEAR(again.lockLeft(7000), 300, 1e-9);  // the third lock, five minutes from 7000
  EXPECT_EQ(again.choose(again.question().correct, 7100), Result::locked);

  // Two wrong answers, then a restart: the third locks.
  ParentalGate counting(seeded(6), {2, 0, 0});
  counting.begin();
  EXPECT_EQ(counting.choose((counting.question().correct + 1) % kChoices, 10), Result::locked);

  // The clock put back a day: the lock ends its own length from now.
  ParentalGate early(seeded(7), back);
  early.settle(7300 - 86400);
  EXPECT_NEAR(early.lockLeft(7300 - 86400), 300, 1e-9);
  EXPECT_FALSE(early.isLocked(7300 - 86400 + 301));

  // A record that is not one reads as a fresh gate.
  for (const char* text : {"", "1 2", "1 2 3 4", "-1 2 3", "a b c", "1 2 nan", "1 2 3x"})
    EXPECT_EQ(eng::GateRecord::fromText(text), eng::GateRecord{}) << text;
}

}  // namespace
