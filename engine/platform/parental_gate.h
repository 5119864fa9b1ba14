#pragma once
// The parental gate's rules: what stands between a child and a link out of the game (or any other
// door a grown-up must open). A try is three sums in a row, each with five numbers to pick from.
//
// Why the numbers look the way they do: a child who cannot add still looks for patterns (the
// middle value, the number with the most neighbours, the biggest ...). So the five numbers are
// drawn first, as a random set of distinct plausible sums, the answer is picked uniformly among
// them, and only then is the sum built to match. Nothing about the shown numbers tells the answer
// from the others; any rule that ignores the sum passes one question in five, one try in 125.
//
// Three wrong answers in a row lock the gate for a minute of game time; while locked every
// answer is refused. The lock and the count outlive a single try (opening the gate again does
// not reset them); a right answer resets the count.
//
// Use: begin(now); show question(); for each tap, choose(index, now) tells what to show next.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace eng {

struct GateQuestion {
  static constexpr std::size_t kChoices = 5;
  static constexpr int kLowest = 11, kHighest = 39;  // the two numbers added, both two-digit
  int a = 0;
  int b = 0;
  std::array<int, kChoices> choices{};  // distinct, between 2 * kLowest and 2 * kHighest
  std::size_t correct = 0;             // index into choices; choices[correct] == a + b

  // random() gives uniform 32-bit numbers.
  static GateQuestion make(const std::function<std::uint32_t()>& random);
};

class ParentalGate {
 public:
  static constexpr int kQuestions = 3;
  static constexpr int kWrongAnswersBeforeLock = 3;
  static constexpr double kLockSeconds = 60;

  enum class Result {
    nextQuestion,  // right; question() is the next one
    passed,        // right, and it was the last question: the gate opens
    wrong,         // wrong; a new try starts from its first question
    locked,        // wrong for the third time in a row, or the gate is locked: nothing is taken
  };

  // random is first called by begin(), which must come before question() and choose().
  explicit ParentalGate(std::function<std::uint32_t()> random);

  // Starts a new try from its first question (also while locked, so one is ready when it ends).
  void begin();
  const GateQuestion& question() const { return question_; }
  int questionNumber() const { return asked_; }  // 0-based within the try

  Result choose(std::size_t choice, double now);

  bool isLocked(double now) const { return now < lockedUntil_; }
  // Seconds until the lock opens (0 when open).
  double lockLeft(double now) const { return isLocked(now) ? lockedUntil_ - now : 0; }

 private:
  std::function<std::uint32_t()> random_;
  GateQuestion question_;
  int asked_ = 0;
  int wrongInARow_ = 0;
  double lockedUntil_ = -1;
};

}  // namespace eng
