#pragma once
// The dialogs every host of the game shows: drawn by the game over the running screen (see
// dialog_popup.h), never by the system. One dialog at a time: a question asked while one is up is
// answered no at once. The parental gate's lock lives here, so it holds across openings, and in
// the settings (under kGateSetting), so it holds across runs of the game: the gate's record is read
// when the gate is first shown and written whenever it changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/dialogs.h"
#include "engine/platform/parental_gate.h"

namespace game {

class DialogPopup;

class GameDialogs : public eng::Dialogs {
 public:
  // The setting that keeps the gate's record (engine/platform/parental_gate.h).
  static constexpr const char* kGateSetting = "parentalGate";

  // random draws the gate's sums; now gives the time in seconds for the gate's lock: the wall
  // clock (seconds since 1970) by default, since the lock is stored and outlives the run.
  explicit GameDialogs(std::function<std::uint32_t()> random, std::function<double()> now = {});

  void askYesNo(const std::string& name, eng::DialogAnswer answer) override;
  void showMessage(const std::string& name) override;
  void parentalGate(eng::DialogAnswer answer) override;

  // Every picture the dialogs can show.
  static std::vector<std::string> pictures();

  // The dialog now up, or null.
  DialogPopup* current() const;
  // Told of every dialog when it answers (also the message, with false).
  std::function<void(const std::string& name, bool answer)> onDialog;

 private:
  bool busy(const eng::DialogAnswer& answer) const;
  eng::DialogAnswer told(const std::string& name, eng::DialogAnswer answer);
  // The gate, made with its stored record when first shown.
  eng::ParentalGate& gate();
  std::function<std::uint32_t()> random_;
  std::shared_ptr<eng::ParentalGate> gate_;
  std::function<double()> now_;
  std::weak_ptr<DialogPopup> current_;
};

}  // namespace game
