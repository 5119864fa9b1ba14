#include "engine/platform/dialogs.h"

#include <algorithm>
#include <utility>

namespace eng {

std::string ParentalGateQuestion::text() const {
  return "For grown-ups: what is " + std::to_string(a) + " + " + std::to_string(b) + "?";
}

ParentalGateQuestion ParentalGateQuestion::make(const std::function<uint32_t()>& random, size_t choiceCount) {
  ParentalGateQuestion q;
  q.a = 11 + static_cast<int>(random() % 29);  // 11 ... 39
  q.b = 11 + static_cast<int>(random() % 29);
  const int sum = q.a + q.b;
  choiceCount = std::clamp<size_t>(choiceCount, 2, 6);

  // The wrong answers are drawn from near misses of the right one.
  std::vector<int> offsets = {-10, 10, -1, 1, -2, 2, -11, 11, -9, 9};
  q.choices.push_back(sum);
  while (q.choices.size() < choiceCount && !offsets.empty()) {
    size_t pick = random() % offsets.size();
    q.choices.push_back(sum + offsets[pick]);  // sum >= 22, so every choice stays positive
    offsets.erase(offsets.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  for (size_t i = q.choices.size() - 1; i > 0; --i) std::swap(q.choices[i], q.choices[random() % (i + 1)]);
  q.correct = static_cast<size_t>(std::find(q.choices.begin(), q.choices.end(), sum) - q.choices.begin());
  return q;
}

bool ScriptedDialogs::record(const std::string& name, const std::string& title, const std::string& text,
                             bool takesAnswer) {
  bool answer = false;
  if (takesAnswer && !answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  shown_.push_back({name, title, text, answer});
  if (onDialog) onDialog(name, answer);
  return answer;
}

bool ScriptedDialogs::askYesNo(const std::string& name, const std::string& title, const std::string& text) {
  return record(name, title, text, true);
}

void ScriptedDialogs::showMessage(const std::string& name, const std::string& title, const std::string& text) {
  record(name, title, text, false);
}

bool ScriptedDialogs::parentalGate() {
  return record("parental_gate", "Grown-ups only", "", true);
}

}  // namespace eng
