/*
 * Asks through the browser's blocking boxes, so each call returns with the answer already known.
 * These boxes take a single text, so the dialog's name and title are dropped.
 */
#include "engine/hosts/web_dialogs.h"

#include <emscripten/emscripten.h>

#include <string>

namespace eng {

bool WebDialogs::askYesNo(const std::string&, const std::string&, const std::string& text) {
  return EM_ASM_INT({ return window.confirm(UTF8ToString($0)) ? 1 : 0; }, text.c_str()) != 0;
}

void WebDialogs::showMessage(const std::string&, const std::string&, const std::string& text) {
  EM_ASM({ window.alert(UTF8ToString($0)); }, text.c_str());
}

bool WebDialogs::parentalGate() {
  constexpr int kQuestions = 2;
  for (int round = 1; round <= kQuestions; ++round) {
    ParentalGateQuestion q = ParentalGateQuestion::make(random_, 5);
    std::string text = q.text() + " (" + std::to_string(round) + " of " + std::to_string(kQuestions) +
                       ") This opens a web page outside the game.";
    // Cancelling, or typing anything but one to four digits with optional spaces around them,
    // gives -1: " 12 " is read as 12, "12a" as -1.
    int typed = EM_ASM_INT(
        {
          var answer = window.prompt(UTF8ToString($0), "");
          if (answer === null || !/^\s*\d{1,4}\s*$/.test(answer)) return -1;
          return parseInt(answer, 10);
        },
        text.c_str());
    // The typed number is compared with the answer's value, not its index; one miss ends the gate.
    if (typed != q.choices[q.correct]) return false;
  }
  return true;
}

}  // namespace eng
