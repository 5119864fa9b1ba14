#pragma once
// Station 1: the chosen car drives along the scrolling road, stops, drives off to the right and
// crashes (five bursts, the boom picture sliding in, five crash sounds). Then the road stands
// still and the next button leads to the repair bay; the back button and the back key lead to the
// loading screen.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/car_assembly.h"
#include "app/screen_scaffold.h"
#include "stations/station_buttons.h"
#include "gamedata/car_tables.h"

namespace eng {
class Sprite;
class ParticleSystem;
}  // namespace eng
class helper_class;

class Level_1 : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene();
  // The pictures it shows, for the car being played (decoded ahead while the screen before runs).
  static std::vector<std::string> pictures();
  ~Level_1() override;

  const char* className() const override { return "Level_1"; }
  bool init() override;
  // The road scroll, every frame from the build to the drive end.
  void update(float dt) override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;

  // Where the body's bottom-right corner stops, by car number; the car keeps this y all through
  // the drive.
  static constexpr gamedata::ByCarNumber<eng::Vec2> carStops =
      gamedata::byCarNumber(&gamedata::CarData::station1Stop);
  // The crash bursts, in the order they go off (view positions).
  static constexpr std::array<eng::Vec2, 5> burstPositions{{
      {1017, 464}, {869, 365}, {1039, 289}, {882, 198}, {1058, 111},
  }};
  // The road moves this many units left every frame.
  static constexpr float kScrollStep = 3.0f;
  // The drive ends (road stops, next button shown) this long after the build.
  static constexpr float kDriveEnd = 9.5f;

  eng::Sprite* backgrounds[4] = {};
  eng::Layer* gameLayer = nullptr;
  game::CarLayers carLayers;
  eng::ParticleSystem* crashBursts[5] = {};
  eng::Sprite* boomSign = nullptr;
  int nextBurst = 1;
  game::StationButtons buttons;  // the next button shows when the drive ends
  helper_class* mainHelper = nullptr;

 private:
  void crashStep();
  void driveEnd();
};
