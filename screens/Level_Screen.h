#pragma once
// Car selection: the ten cars of the garage on a strip, one in view at a time. The next and
// previous buttons roll the strip one view width, the car in the middle is chosen by a tap and
// station 1 starts; the home button and the back key lead back to the main menu.
// A button is enabled at opacity 255 and disabled at 150; the opacity is the only record of it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/screen_scaffold.h"

namespace eng {
class Sprite;
}
class helper_class;

class Level_Screen : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene() { return makeScene<Level_Screen>(); }
  const char* className() const override { return "Level_Screen"; }

  bool init() override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;

  // Every picture the screen shows, for decoding ahead.
  static std::vector<std::string> pictures();

  static constexpr std::uint8_t kEnabled = 255;
  static constexpr std::uint8_t kDisabled = 150;
  // A page of the strip takes this long; the gate stays closed for it.
  static constexpr float kPageSeconds = 2.0f;

  eng::Sprite* bgSprite = nullptr;
  eng::Layer* carLayer = nullptr;
  eng::Layer* buttonLayer = nullptr;
  eng::Sprite* homeButton = nullptr;
  eng::Sprite* nextButton = nullptr;
  eng::Sprite* previousButton = nullptr;
  // Indexed by car number, 1-10.
  game::CarLayers cars[game::kCarCount + 1] = {};
  std::int32_t currentCar = 1;
  helper_class* helper = nullptr;

 private:
  // Rolls the strip one page: +1 brings the next car into the middle, -1 the previous one.
  void page(int direction);
  void rollWheels(int car, float degrees);
};
