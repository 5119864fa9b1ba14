#pragma once
// The window host's dialogs, shown as SDL message boxes over the game window.

#include <cstdint>
#include <functional>

#include "engine/platform/dialogs.h"

struct SDL_Window;

namespace eng {

class SdlDialogs : public Dialogs {
 public:
  // parent may be null (the boxes then stand alone). random draws the gate's sums.
  SdlDialogs(SDL_Window* parent, std::function<uint32_t()> random);

  void setParent(SDL_Window* parent) { parent_ = parent; }

  // Two buttons, "Yes" and "No"; Escape or closing the box counts as no.
  bool askYesNo(const std::string& name, const std::string& title, const std::string& text) override;
  // One "OK" button.
  void showMessage(const std::string& name, const std::string& title, const std::string& text) override;
  // A sum for grown-ups with four numeric buttons in shuffled order and a "Cancel" button; only
  // the right number passes.
  bool parentalGate() override;

 private:
  SDL_Window* parent_;
  std::function<uint32_t()> random_;
};

}  // namespace eng
