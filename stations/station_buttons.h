#pragma once
// The corner buttons of the five stations. The back button ("setting_2.png", top left) leads to the
// loading screen and from there to car selection; the next button ("setting_Next.png", top right)
// leads to the next station. Stations 1-3 show their next button once every task is done, station
// 4's is its photo button and shows from the start, station 5 has none. The next button pulses
// without end. A tap on either plays the tap sound and gives it one press pulse; then the station
// leaves: the touch gate closes for 0.5 s, and 0.5 s later the next screen fades in over 0.5 s.
//
//   buttons.build(*this, *mainHelper, StationButtons::Next::afterTasks, 10, 10);
//   if (buttons.tap(touchPoint(touches), "Level_3") != StationButtons::Hit::none) return;
//   ... once every task is done: buttons.next->setVisible(true);

#include "app/screen_scaffold.h"
#include "engine/core/math.h"

#include <string>
#include <vector>

namespace eng {
class Sprite;
}
class helper_class;

namespace game {

// View positions of the two buttons.
inline constexpr eng::Vec2 kBackButtonView{50, 594};
inline constexpr eng::Vec2 kNextButtonView{1080, 594};
// Where the back button and the back key lead, and the fade of every station's way out.
inline constexpr const char* kStationBackScreen = "Loading_Screen";
inline constexpr float kStationLeaveFade = 0.5f;
// A button's tap leaves this long after it, with the touch gate closed meanwhile.
inline constexpr float kButtonLeaveWait = 0.5f;

class StationButtons {
 public:
  enum class Next { none, afterTasks, fromStart };
  enum class Hit { none, back, next };

  // Adds the buttons to the station's screen, each at its own z (stations differ in the back
  // button's); the next button pulses through the helper.
  void build(ScreenLayer& screen, helper_class& helper, Next next, int backZ, int nextZ);
  // A touch at point s of the screen's own space. On the back button, or on the next button while
  // it shows: the tap sound, one press pulse and, for the back button and for a next button with
  // a screen to go to, the way out. nextScreen null: the station takes over (station 4's photo).
  Hit tap(eng::Vec2 s, const char* nextScreen);
  // The buttons' pictures.
  static std::vector<std::string> pictures();

  eng::Sprite* back = nullptr;
  eng::Sprite* next = nullptr;  // null at station 5

 private:
  void press(eng::Sprite* button);

  ScreenLayer* screen_ = nullptr;
  helper_class* helper_ = nullptr;
};

}  // namespace game
