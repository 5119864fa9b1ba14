#pragma once
// The host's dialogs: the exit question, the network error message and the parental gate that
// stands before every link out of the game.
//
// Every dialog answers through a callback, later (a grown-up taps) or at once (a scripted run).
// The game keeps running while one is up; the caller must not assume the answer has come when
// the call returns. A dialog that goes away unanswered (its screen is replaced, the engine shuts
// down) answers no.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// The dialogs' names, as logs and event logs give them.
inline constexpr const char* kExitDialog = "exit";
inline constexpr const char* kNetworkErrorDialog = "network_error";
inline constexpr const char* kParentalGateDialog = "parental_gate";

using DialogAnswer = std::function<void(bool yes)>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A yes/no question named name ("exit"); answer gets true for yes.
  virtual void askYesNo(const std::string& name, DialogAnswer answer) = 0;
  // A message with one button to close it ("network_error").
  virtual void showMessage(const std::string& name) = 0;
  // answer gets true when a grown-up passed the gate; a small child tapping at random does not.
  virtual void parentalGate(DialogAnswer answer) = 0;
};

// Dialogs for headless runs and tests: every question takes the next scripted answer (no / false
// once the script runs out) and answers at once; messages take none. Everything shown is recorded.
class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    std::string name;
    bool answer;  // false for messages
  };

  void pushAnswer(bool answer) { answers_.push_back(answer); }
  size_t answersLeft() const { return answers_.size(); }
  const std::vector<Shown>& shown() const { return shown_; }

  void askYesNo(const std::string& name, DialogAnswer answer) override;
  void showMessage(const std::string& name) override;
  void parentalGate(DialogAnswer answer) override;  // recorded under the name "parental_gate"

  // Told of every dialog with its answer (the headless runner writes these into its event log),
  // before the answer is passed on.
  std::function<void(const std::string& name, bool answer)> onDialog;

 private:
  bool record(const std::string& name, bool takesAnswer);
  std::deque<bool> answers_;
  std::vector<Shown> shown_;
};

}  // namespace eng
