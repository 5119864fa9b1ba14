#include "engine/platform/parental_gate.h"

#include <algorithm>
#include <utility>

namespace eng {

GateQuestion GateQuestion::make(const std::function<std::uint32_t()>& random) {
  constexpr int kLowSum = 2 * kLowest, kHighSum = 2 * kHighest;
  constexpr int kSums = kHighSum - kLowSum + 1;
  // A uniform set of distinct sums (a partial shuffle of every possible one), already in a
  // uniformly random order, so the answer's place is random too.
  std::array<int, kSums> sums{};
  for (int i = 0; i < kSums; ++i) sums[i] = kLowSum + i;
  GateQuestion q;
  for (std::size_t i = 0; i < kChoices; ++i) {
    std::size_t pick = i + random() % (kSums - i);
    std::swap(sums[i], sums[pick]);
    q.choices[i] = sums[i];
  }
  q.correct = random() % kChoices;
  // The sum to ask for: every way of writing the answer as two numbers in range is equally likely.
  const int sum = q.choices[q.correct];
  const int aLow = std::max(kLowest, sum - kHighest), aHigh = std::min(kHighest, sum - kLowest);
  q.a = aLow + static_cast<int>(random() % static_cast<std::uint32_t>(aHigh - aLow + 1));
  q.b = sum - q.a;
  return q;
}

ParentalGate::ParentalGate(std::function<std::uint32_t()> random) : random_(std::move(random)) {}

void ParentalGate::begin() {
  asked_ = 0;
  question_ = GateQuestion::make(random_);
}

ParentalGate::Result ParentalGate::choose(std::size_t choice, double now) {
  if (isLocked(now)) return Result::locked;
  if (choice == question_.correct) {
    wrongInARow_ = 0;
    if (++asked_ == kQuestions) {
      begin();
      return Result::passed;
    }
    question_ = GateQuestion::make(random_);
    return Result::nextQuestion;
  }
  begin();
  if (++wrongInARow_ < kWrongAnswersBeforeLock) return Result::wrong;
  wrongInARow_ = 0;
  lockedUntil_ = now + kLockSeconds;
  return Result::locked;
}

}  // namespace eng
