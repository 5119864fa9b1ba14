/*
 * Creates a station's corner buttons and turns touches on them into feedback and a screen change.
 * The build step stores the screen and helper that later taps work through, so it has to come
 * first; until then a tap reports no hit.
 */
#include "stations/station_buttons.h"

#include "app/helper_class.h"
#include "app/metrics.h"
#include "engine/render/sprite.h"

namespace game {

namespace {
constexpr const char* kBackPicture = "setting_2.png";
constexpr const char* kNextPicture = "setting_Next.png";

eng::Sprite* addButton(ScreenLayer& screen, const char* image, eng::Vec2 view, int z) {
  auto* button = screen.addChild(eng::Sprite::create(image), z);
  button->setPosition(viewPosition(view.x, view.y));
  return button;
}
}  // namespace

void StationButtons::build(ScreenLayer& screen, helper_class& helper, Next nextKind, int backZ, int nextZ) {
  screen_ = &screen;
  helper_ = &helper;
  back = addButton(screen, kBackPicture, kBackButtonView, backZ);
  // Leaves next null, which the tap test checks before using it.
  if (nextKind == Next::none) return;
  next = addButton(screen, kNextPicture, kNextButtonView, nextZ);
  // With afterTasks the button starts hidden but already pulsing, so the station only has to make
  // it visible.
  next->setVisible(nextKind == Next::fromStart);
  helper.Scale_in_out(next);
}

std::vector<std::string> StationButtons::pictures() { return {kBackPicture, kNextPicture}; }

void StationButtons::press(eng::Sprite* button) {
  helper_->Tap_sound();
  helper_->Scale_in_out_once(button);
}

StationButtons::Hit StationButtons::tap(eng::Vec2 s, const char* nextScreen) {
  // Set together with helper_ and back, so this one check covers all three.
  if (!screen_) return Hit::none;
  if (back->getBoundingBox().containsPoint(s)) {
    press(back);
    screen_->leaveByButton(kButtonLeaveWait, kStationBackScreen, kStationLeaveFade);
    return Hit::back;
  }
  // A hidden next button must not react, hence the visibility test before its box.
  if (next && next->isVisible() && next->getBoundingBox().containsPoint(s)) {
    press(next);
    if (nextScreen) screen_->leaveByButton(kButtonLeaveWait, nextScreen, kStationLeaveFade);
    return Hit::next;
  }
  return Hit::none;
}

}  // namespace game
