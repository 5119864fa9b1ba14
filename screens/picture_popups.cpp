/*
 * Assembles two small dialogs on the frame that DialogPopup provides. Each create makes the popup,
 * builds the frame, then adds the picture and the buttons, and returns it to the caller to show.
 * Every button ends in finish, which carries the answer.
 */
#include "screens/picture_popups.h"

#include "engine/platform/dialogs.h"

using namespace eng;

namespace game {
namespace {
// Placed from the panel's centre, in design units.
constexpr Vec2 kPictureAt{0, 100};
constexpr Vec2 kStayAt{-200, -125};
constexpr Vec2 kLeaveAt{200, -125};
constexpr Vec2 kCloseAt{0, -125};
constexpr const char* kExitPicture = "Dialog_Exit.png";
constexpr const char* kNoNetworkPicture = "Dialog_No_Network.png";
}  // namespace

std::vector<std::string> picturePopupPictures() {
  auto names = DialogPopup::pictures();
  // The leave and close buttons use the same file, so its name is in the list twice.
  for (const char* n : {kExitPicture, kNoNetworkPicture, ExitPopup::kStayPicture, ExitPopup::kLeavePicture,
                        MessagePopup::kClosePicture})
    names.emplace_back(n);
  return names;
}

std::shared_ptr<ExitPopup> ExitPopup::create(const std::string& name, DialogAnswer answer) {
  auto p = std::make_shared<ExitPopup>(name, std::move(answer));
  p->buildFrame();
  p->addPicture(kExitPicture, kPictureAt);
  // A plain pointer, because the popup's own buttons keep the callbacks: a shared pointer in them
  // would make the popup hold itself alive.
  ExitPopup* self = p.get();
  p->addButton(kStayPicture, kStayAt, [self] { self->finish(false); });
  p->addButton(kLeavePicture, kLeaveAt, [self] { self->finish(true); });
  return p;
}

std::shared_ptr<MessagePopup> MessagePopup::create(const std::string& name, DialogAnswer closed) {
  auto p = std::make_shared<MessagePopup>(name, std::move(closed));
  p->buildFrame();
  p->addPicture(kNoNetworkPicture, kPictureAt);
  MessagePopup* self = p.get();
  p->addButton(kClosePicture, kCloseAt, [self] { self->finish(false); });
  return p;
}

}  // namespace game
