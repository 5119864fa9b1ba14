/*
 * Shows one dialog at a time and remembers it by a weak pointer. A request first asks busy(),
 * which turns a second dialog away with a no, then wraps the answer with told() so that onDialog
 * hears it, and shows the popup. The parental gate is made on first use and its record is kept in
 * the settings.
 */
#include "screens/game_dialogs.h"

#include <chrono>
#include <utility>

#include "engine/core/context.h"
#include "engine/engine.h"
#include "engine/platform/settings_store.h"
#include "screens/parental_gate_popup.h"
#include "screens/picture_popups.h"

namespace game {

GameDialogs::GameDialogs(std::function<std::uint32_t()> random, std::function<double()> now)
    : random_(std::move(random)), now_(std::move(now)) {
  if (!now_) now_ = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
}

eng::ParentalGate& GameDialogs::gate() {
  if (gate_) return *gate_;
  auto& settings = eng::Engine::get().settings();
  gate_ = std::make_shared<eng::ParentalGate>(random_, eng::GateRecord::fromText(settings.getString(kGateSetting)));
  // Connected before settle(), so a change that settling reports is saved too.
  gate_->onRecordChanged = [](const eng::GateRecord& record) {
    eng::Engine::get().settings().setString(kGateSetting, record.text());
  };
  gate_->settle(now_());
  return *gate_;
}

std::vector<std::string> GameDialogs::pictures() {
  auto names = picturePopupPictures();
  for (auto& n : ParentalGatePopup::pictures()) names.push_back(std::move(n));
  return names;
}

DialogPopup* GameDialogs::current() const {
  // The scene owns the popup, so it may be gone; one that is answered but still waiting for
  // fingers no longer counts.
  auto p = current_.lock();
  return p && !p->isAnswered() ? p.get() : nullptr;
}

bool GameDialogs::busy(const eng::DialogAnswer& answer) const {
  if (!current()) return false;
  if (answer) answer(false);
  return true;
}

eng::DialogAnswer GameDialogs::told(const std::string& name, eng::DialogAnswer answer) {
  // Captures this, so the GameDialogs object must outlive the popups it shows.
  return [this, name, answer = std::move(answer)](bool yes) {
    if (onDialog) onDialog(name, yes);
    if (answer) answer(yes);
  };
}

void GameDialogs::askYesNo(const std::string& name, eng::DialogAnswer answer) {
  if (busy(answer)) return;
  auto popup = ExitPopup::create(name, told(name, std::move(answer)));
  current_ = popup;
  DialogPopup::show(popup);
}

void GameDialogs::showMessage(const std::string& name) {
  if (busy(nullptr)) return;
  auto popup = MessagePopup::create(name, told(name, nullptr));
  current_ = popup;
  DialogPopup::show(popup);
}

void GameDialogs::parentalGate(eng::DialogAnswer answer) {
  if (busy(answer)) return;
  // Called for its side effect: gate_ is null until the first call.
  gate();
  auto popup = ParentalGatePopup::create(gate_, now_, told(eng::kParentalGateDialog, std::move(answer)));
  current_ = popup;
  DialogPopup::show(popup);
}

}  // namespace game
