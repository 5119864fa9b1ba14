#include "engine/hosts/sdl_dialogs.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace eng {
namespace {

constexpr int kClosed = -1;

// Shows a box and returns the id of the button pressed, or kClosed when it was closed or could
// not be shown (then with one message naming the dialog).
int showBox(SDL_Window* parent, const std::string& name, Uint32 flags, const std::string& title,
            const std::string& text, const std::vector<SDL_MessageBoxButtonData>& buttons) {
  SDL_MessageBoxData data{};
  data.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = parent;
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = kClosed;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    log::error("cannot show the \"" + name + "\" dialog: " + SDL_GetError());
    return kClosed;
  }
  return pressed;
}

}  // namespace

SdlDialogs::SdlDialogs(SDL_Window* parent, std::function<uint32_t()> random)
    : parent_(parent), random_(std::move(random)) {}

bool SdlDialogs::askYesNo(const std::string& name, const std::string& title, const std::string& text) {
  const std::vector<SDL_MessageBoxButtonData> buttons = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  return showBox(parent_, name, SDL_MESSAGEBOX_INFORMATION, title, text, buttons) == 1;
}

void SdlDialogs::showMessage(const std::string& name, const std::string& title, const std::string& text) {
  const std::vector<SDL_MessageBoxButtonData> buttons = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"},
  };
  showBox(parent_, name, SDL_MESSAGEBOX_WARNING, title, text, buttons);
}

// Two sums in a row, five answers each: a child tapping at random gets through one time in
// twenty-five at most (less with the Cancel button among them).
bool SdlDialogs::parentalGate() {
  constexpr int kQuestions = 2;
  for (int round = 1; round <= kQuestions; ++round) {
    ParentalGateQuestion q = ParentalGateQuestion::make(random_, 5);
    std::vector<std::string> labels;
    for (int choice : q.choices) labels.push_back(std::to_string(choice));
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < labels.size(); ++i) buttons.push_back({0, static_cast<int>(i), labels[i].c_str()});
    // Neither Return nor Escape may pick a number; Escape cancels.
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kClosed, "Cancel"});
    std::string text = q.text() + "\n\n(" + std::to_string(round) + " of " + std::to_string(kQuestions) +
                       ") This opens a web page outside the game.";
    int pressed = showBox(parent_, "parental_gate", SDL_MESSAGEBOX_INFORMATION, "Grown-ups only", text, buttons);
    if (pressed < 0 || static_cast<size_t>(pressed) != q.correct) return false;
  }
  return true;
}

}  // namespace eng
