#include "engine/platform/parental_gate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace eng {
namespace {

// k of the n values in `from` (a partial shuffle), in a uniformly random order.
template <std::size_t N>
std::array<int, GateQuestion::kDigits> pick(std::array<int, N> from, std::size_t n,
                                            const std::function<std::uint32_t()>& random) {
  std::array<int, GateQuestion::kDigits> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::size_t at = i + random() % (n - i);
    std::swap(from[i], from[at]);
    out[i] = from[i];
  }
  return out;
}

}  // namespace

GateQuestion GateQuestion::make(const std::function<std::uint32_t()>& random) {
  constexpr int kLowSum = 2 * kLowest, kHighSum = 2 * kHighest;
  // Three tens digits of the sums there can be, then three ones digits that make a sum in range
  // with each of them.
  std::array<int, 10> tens{};
  std::size_t nTens = 0;
  for (int t = kLowSum / 10; t <= kHighSum / 10; ++t) tens[nTens++] = t;
  const auto t = pick(tens, nTens, random);
  const int lowTens = *std::min_element(t.begin(), t.end()), highTens = *std::max_element(t.begin(), t.end());
  std::array<int, 10> ones{};
  std::size_t nOnes = 0;
  for (int o = 0; o <= 9; ++o)
    if (lowTens * 10 + o >= kLowSum && highTens * 10 + o <= kHighSum) ones[nOnes++] = o;
  const auto o = pick(ones, nOnes, random);

  GateQuestion q;
  for (std::size_t i = 0; i < kChoices; ++i) q.choices[i] = t[i / kDigits] * 10 + o[i % kDigits];
  // In a uniformly random order, so the answer's place is random too and no place tells a digit.
  for (std::size_t i = kChoices - 1; i > 0; --i) std::swap(q.choices[i], q.choices[random() % (i + 1)]);
  q.correct = random() % kChoices;
  // The sum to ask for: every way of writing the answer as two numbers in range is equally likely.
  const int sum = q.choices[q.correct];
  const int aLow = std::max(kLowest, sum - kHighest), aHigh = std::min(kHighest, sum - kLowest);
  q.a = aLow + static_cast<int>(random() % static_cast<std::uint32_t>(aHigh - aLow + 1));
  q.b = sum - q.a;
  return q;
}

std::string GateRecord::text() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d %d %.0f", wrongInARow, locks, std::floor(lockedUntil));
  return buf;
}

GateRecord GateRecord::fromText(const std::string& text) {
  GateRecord r;
  int wrong = 0, locks = 0, used = 0;
  double until = 0;
  if (std::sscanf(text.c_str(), "%d %d %lf%n", &wrong, &locks, &until, &used) != 3 ||
      static_cast<std::size_t>(used) != text.size() || wrong < 0 || locks < 0 || !std::isfinite(until) || until < 0)
    return r;
  r.wrongInARow = std::min(wrong, ParentalGate::kWrongAnswersBeforeLock - 1);
  r.locks = std::min(locks, 1000000);
  r.lockedUntil = until;
  return r;
}

double ParentalGate::lockSeconds(int n) {
  const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 1)) - 1, kLockMinutes.size() - 1);
  return 60.0 * kLockMinutes[at];
}

ParentalGate::ParentalGate(std::function<std::uint32_t()> random, GateRecord record)
    : random_(std::move(random)), record_(record) {}

void ParentalGate::begin() {
  asked_ = 0;
  question_ = GateQuestion::make(random_);
}

double ParentalGate::lockLeft(double now) const {
  if (record_.locks == 0 || now >= record_.lockedUntil) return 0;
  return std::min(record_.lockedUntil - now, lockLength());
}

void ParentalGate::settle(double now) {
  if (record_.locks > 0 && record_.lockedUntil - now > lockLength()) {
    record_.lockedUntil = now + lockLength();
    changed();
  }
}

void ParentalGate::changed() {
  if (onRecordChanged) onRecordChanged(record_);
}

ParentalGate::Result ParentalGate::choose(std::size_t choice, double now) {
  settle(now);
  if (isLocked(now)) return Result::locked;
  if (choice == question_.correct) {
    if (++asked_ == kQuestions) {
      // A grown-up: the ladder starts again.
      const bool had = record_ != GateRecord{};
      record_ = {};
      if (had) changed();
      begin();
      return Result::passed;
    }
    if (record_.wrongInARow != 0) {
      record_.wrongInARow = 0;
      changed();
    }
    question_ = GateQuestion::make(random_);
    return Result::nextQuestion;
  }
  begin();
  if (++record_.wrongInARow < kWrongAnswersBeforeLock) {
    changed();
    return Result::wrong;
  }
  record_.wrongInARow = 0;
  ++record_.locks;
  record_.lockedUntil = now + lockSeconds(record_.locks);
  changed();
  return Result::locked;
}

}  // namespace eng
