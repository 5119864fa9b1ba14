#pragma once
// The two simple dialogs: the exit question (a picture of leaving, a red "stay" and a green
// "leave" button) and the no-connection message (a picture and one green button).

#include <memory>

#include "screens/dialog_popup.h"

namespace game {

// The pictures of both (with the dialogs' own).
std::vector<std::string> picturePopupPictures();

class ExitPopup : public DialogPopup {
 public:
  static constexpr const char* kStayPicture = "Dialog_No.png";
  static constexpr const char* kLeavePicture = "Dialog_Yes.png";
  static std::shared_ptr<ExitPopup> create(const std::string& name, eng::DialogAnswer answer);
  const char* className() const override { return "ExitPopup"; }

  ExitPopup(const std::string& name, eng::DialogAnswer answer) : DialogPopup(name, std::move(answer)) {}
};

class MessagePopup : public DialogPopup {
 public:
  static constexpr const char* kClosePicture = "Dialog_Yes.png";
  // answer is told false when the message is closed.
  static std::shared_ptr<MessagePopup> create(const std::string& name, eng::DialogAnswer closed);
  const char* className() const override { return "MessagePopup"; }

  MessagePopup(const std::string& name, eng::DialogAnswer closed) : DialogPopup(name, std::move(closed)) {}
};

}  // namespace game
