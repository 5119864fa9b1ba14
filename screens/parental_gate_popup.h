#pragma once
// The parental gate as the game draws it: a grown-up's sum in digits ("23 + 19 = ?"), nine round
// buttons with numbers in two rows, three dots for the three sums of a try, and a close button. A
// wrong number shakes the panel and starts a new try; when the gate is locked (engine/platform/
// parental_gate.h) a padlock and a bar that empties over the lock's time replace the sum, and the
// sum comes back by itself when the lock opens. Passing answers yes; closing answers no.

#include <array>
#include <functional>
#include <memory>

#include "engine/platform/parental_gate.h"
#include "screens/dialog_popup.h"

namespace eng {
class ProgressTimer;
}

namespace game {

class ParentalGatePopup : public DialogPopup {
 public:
  static constexpr const char* kAnswerPicture = "Dialog_Answer.png";
  static constexpr const char* kClosePicture = "Shop_Close.png";
  // Every picture it can show (with the dialogs' own).
  static std::vector<std::string> pictures();

  // now gives the game's time in seconds (the lock counts it).
  static std::shared_ptr<ParentalGatePopup> create(std::shared_ptr<eng::ParentalGate> gate,
                                                   std::function<double()> now, eng::DialogAnswer answer);
  ParentalGatePopup(std::shared_ptr<eng::ParentalGate> gate, std::function<double()> now, eng::DialogAnswer answer);
  const char* className() const override { return "ParentalGatePopup"; }

  bool showsLock() const;
  // The sum now asked (for tests: a grown-up reads it off the screen).
  const eng::GateQuestion& question() const { return gate_->question(); }
  // The number written on answer button i, as shown.
  int shownChoice(std::size_t i) const { return shown_[i]; }

  void update(float dt) override;

 private:
  void build();
  void choose(std::size_t i);
  void showQuestion();
  void showLock();

  std::shared_ptr<eng::ParentalGate> gate_;
  std::function<double()> now_;
  eng::Node* questionView_ = nullptr;
  eng::Node* lockView_ = nullptr;
  eng::Node* sum_ = nullptr;
  std::array<eng::Node*, eng::GateQuestion::kChoices> answerNumbers_{};
  std::array<int, eng::GateQuestion::kChoices> shown_{};
  std::array<eng::Node*, eng::ParentalGate::kQuestions> dots_{};
  eng::ProgressTimer* lockBar_ = nullptr;
};

}  // namespace game
