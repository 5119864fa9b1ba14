#pragma once
// The parental gate's rules: what stands between a child and a link out of the game (or any other
// door a grown-up must open). A try is three sums in a row, each with nine numbers to pick from.
//
// Why the numbers look the way they do. A child who cannot add still looks for patterns (the
// middle value, the number with the most neighbours, the biggest ...), and a child who can add a
// little adds only the last digits, or only the first ones. So the nine numbers are every pairing
// of three tens digits with three ones digits (34 37 31 54 57 51 64 67 61, in a random order),
// drawn first as a random set of plausible sums; the answer is picked uniformly among them, and
// only then is the sum built to match. Nothing about the shown numbers tells the answer from the
// others: any rule that ignores the sum passes one question in nine, one try in 729. And whatever
// digit of the answer a child works out, two other numbers share it: a rule that knows only the
// ones digit, or only the tens digit, passes one question in three, one try in 27. Nine is the
// fewest numbers for which both hold: when all the numbers are alike, a rule that knows one digit
// passes as many questions as that digit has values among them, out of how many numbers there
// are, and both digits at a third at most need three values each, nine numbers.
//
// Three wrong answers in a row lock the gate, for longer each time (kLockMinutes: 1, 2, 5, 10
// minutes ...), until a grown-up passes it, which starts the ladder again. While locked every
// answer is refused. What outlives a single try (the wrong answers in a row, the locks, when the
// lock opens) is a GateRecord, which the caller stores (onRecordChanged) and hands back when the
// game starts again, so that restarting the game lifts nothing. Times are seconds on the caller's
// clock, which for a stored record must be the wall clock.
//
// Use: begin(); show question(); for each tap, choose(index, now) tells what to show next.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

struct GateQuestion {
  static constexpr std::size_t kDigits = 3;                 // tens digits, and ones digits
  static constexpr std::size_t kChoices = kDigits * kDigits;  // every pairing of the two
  static constexpr int kLowest = 11, kHighest = 39;          // the two numbers added, both two-digit
  int a = 0;
  int b = 0;
  std::array<int, kChoices> choices{};  // distinct, between 2 * kLowest and 2 * kHighest
  std::size_t correct = 0;             // index into choices; choices[correct] == a + b

  // random() gives uniform 32-bit numbers.
  static GateQuestion make(const std::function<std::uint32_t()>& random);
};

// What the gate remembers beyond one try, kept by the caller between runs of the game.
struct GateRecord {
  int wrongInARow = 0;
  int locks = 0;            // locks since the gate was last passed
  double lockedUntil = 0;   // the clock's time at which the last lock opens
  bool operator==(const GateRecord&) const = default;

  // As text for a settings store ("2 3 1767350000") and back; text that is not a record reads as
  // a fresh one.
  std::string text() const;
  static GateRecord fromText(const std::string& text);
};

class ParentalGate {
 public:
  static constexpr int kQuestions = 3;
  static constexpr int kWrongAnswersBeforeLock = 3;
  // The first lock, the second, ...; every lock after the last is as long as the last.
  static constexpr std::array<int, 7> kLockMinutes = {1, 2, 5, 10, 20, 30, 60};
  // How long the n-th lock (1 for the first) lasts, in seconds.
  static double lockSeconds(int n);

  enum class Result {
    nextQuestion,  // right; question() is the next one
    passed,        // right, and it was the last question: the gate opens
    wrong,         // wrong; a new try starts from its first question
    locked,        // wrong for the third time in a row, or the gate is locked: nothing is taken
  };

  // random is first called by begin(), which must come before question() and choose().
  explicit ParentalGate(std::function<std::uint32_t()> random, GateRecord record = {});

  // Starts a new try from its first question (also while locked, so one is ready when it ends).
  void begin();
  const GateQuestion& question() const { return question_; }
  int questionNumber() const { return asked_; }  // 0-based within the try

  Result choose(std::size_t choice, double now);

  bool isLocked(double now) const { return lockLeft(now) > 0; }
  // Seconds until the lock opens (0 when open), never more than the lock's own length (a clock
  // put back does not lengthen it).
  double lockLeft(double now) const;
  // The length of the lock now running, or of the next one.
  double lockLength() const { return lockSeconds(record_.locks > 0 ? record_.locks : 1); }
  // A lock that ends further away than its length (the clock was put back, or the record came
  // from another machine) ends its length from now instead. choose() does it too.
  void settle(double now);

  const GateRecord& record() const { return record_; }
  // Told whenever the record changes (a wrong answer, a lock, a pass), to store it.
  std::function<void(const GateRecord&)> onRecordChanged;

 private:
  void changed();

  std::function<std::uint32_t()> random_;
  GateQuestion question_;
  int asked_ = 0;
  GateRecord record_;
};

}  // namespace eng
