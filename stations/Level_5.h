#pragma once
// Station 5: the finished car, with the paint, sticker and rim colour chosen at station 4, drives
// along the scrolling road, stops and drives off while a full-screen burst plays; 8 s after the
// build the game returns through the loading screen. The back button and the back key leave
// earlier.

#include <array>
#include <memory>
#include <string>
#include <vector>
#include <string>

#include "app/car_assembly.h"
#include "app/screen_scaffold.h"
#include "stations/station_buttons.h"
#include "gamedata/car_tables.h"

namespace eng {
class Sprite;
}
class helper_class;

class Level_5 : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene();
  // The pictures it shows, for the car being played (decoded ahead while the screen before runs).
  static std::vector<std::string> pictures();
  ~Level_5() override;

  const char* className() const override { return "Level_5"; }
  bool init() override;
  // The road scroll, every frame from the build until the screen leaves at 8 s.
  void update(float dt) override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;

  // Where the body's bottom-right corner stops, by car number; the car keeps this y.
  static constexpr gamedata::ByCarNumber<eng::Vec2> carStops =
      gamedata::byCarNumber(&gamedata::CarData::station5Stop);
  static constexpr float kScrollStep = 4.0f;
  // The screen goes back to the loading screen this long after its build.
  static constexpr float kStayTime = 8.0f;
  static constexpr const char* kPaintedBodyFile = "Main_Item_Car.png";

  // The painted-body image to show for the car now in the garage: its full path, or empty (after
  // one message saying why) when the photo step did not write it for this car in this run, or
  // the file is missing or cannot be decoded. The texture cache is emptied first, so the file is
  // read afresh.
  static std::string freshPaintedBody();

  helper_class* mainHelper = nullptr;
  eng::Sprite* backgrounds[4] = {};
  eng::Layer* gameLayer = nullptr;
  game::CarLayers carLayers;  // its paintedBody is null when there is no painted-body image to show
  game::StationButtons buttons;  // the back button only

 private:
  void timeUp();
};
