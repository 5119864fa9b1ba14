#pragma once
// The host's dialogs: the exit question, the network error message and the parental gate that
// stands before every link out of the game.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The texts of the host's own dialogs, in one place for every host.
struct DialogText {
  const char* name;  // the dialog's name in logs
  const char* title;
  const char* text;
};
inline constexpr DialogText kExitDialog{"exit", "Garage Pals", "Leave the game?"};
inline constexpr DialogText kNetworkErrorDialog{"network_error", "Garage Pals",
                                                "No connection to the internet. Please try again later."};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A yes/no question; true = yes. name identifies it in logs ("exit").
  virtual bool askYesNo(const std::string& name, const std::string& title, const std::string& text) = 0;
  // A message with one button to close it ("network_error").
  virtual void showMessage(const std::string& name, const std::string& title, const std::string& text) = 0;
  // True when a grown-up passed the gate; a small child tapping at random does not.
  virtual bool parentalGate() = 0;
};

// The gate's question: a sum of two two-digit numbers, with one right and several wrong answers
// in shuffled order. Wrong answers lie close to the right one (±1, ±2, ±10 ...), so none stands out.
struct ParentalGateQuestion {
  int a = 0;
  int b = 0;
  std::vector<int> choices;
  size_t correct = 0;  // index into choices
  std::string text() const;  // "For grown-ups: what is 23 + 19?"

  static ParentalGateQuestion make(const std::function<uint32_t()>& random, size_t choiceCount = 4);
};

// Dialogs for headless runs and tests: every question takes the next scripted answer (no / false
// once the script runs out), messages take none. Everything shown is recorded.
class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    std::string name;
    std::string title;
    std::string text;
    bool answer;  // false for messages
  };

  void pushAnswer(bool answer) { answers_.push_back(answer); }
  size_t answersLeft() const { return answers_.size(); }
  const std::vector<Shown>& shown() const { return shown_; }

  bool askYesNo(const std::string& name, const std::string& title, const std::string& text) override;
  void showMessage(const std::string& name, const std::string& title, const std::string& text) override;
  bool parentalGate() override;  // recorded under the name "parental_gate"

  // Told of every dialog with its answer (the headless runner writes these into its event log).
  std::function<void(const std::string& name, bool answer)> onDialog;

 private:
  bool record(const std::string& name, const std::string& title, const std::string& text, bool takesAnswer);
  std::deque<bool> answers_;
  std::vector<Shown> shown_;
};

}  // namespace eng
