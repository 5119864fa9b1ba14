/*
 * Answers each question at once from a queue of scripted answers, recording it before the caller's
 * callback runs.
 */
#include "engine/platform/dialogs.h"

namespace eng {

bool ScriptedDialogs::record(const std::string& name, bool takesAnswer) {
  bool answer = false;
  // A message leaves the queue untouched, so the next question still gets its answer.
  if (takesAnswer && !answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({name, answer});
  if (onDialog) onDialog(name, answer);
  return answer;
}

void ScriptedDialogs::askYesNo(const std::string& name, DialogAnswer answer) {
  bool yes = record(name, true);
  if (answer) answer(yes);
}

void ScriptedDialogs::showMessage(const std::string& name) { record(name, false); }

void ScriptedDialogs::parentalGate(DialogAnswer answer) {
  bool yes = record(kParentalGateDialog, true);
  if (answer) answer(yes);
}

}  // namespace eng
