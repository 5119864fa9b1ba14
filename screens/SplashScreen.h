#pragma once
// The first scene: the loading picture with its three-second bar, the links behind the main
// menu's more-apps icon, and after 3.1 s the main menu. It takes no input and has no back key.

#include <memory>

#include "app/screen_scaffold.h"

namespace eng {
class Sprite;
class ProgressTimer;
}  // namespace eng

class SplashScreen : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene() { return makeScene<SplashScreen>(); }
  const char* className() const override { return "SplashScreen"; }

  bool init() override;
  // Appends the seven links of the more-apps icon, in their fixed order.
  void setLevelsData();
  // Straight on to the main menu, without a transition.
  void gotoHome();

  eng::Sprite* bgSprite = nullptr;
  eng::Sprite* titleSprite = nullptr;
  eng::Sprite* charSprite = nullptr;
  eng::Sprite* charBlinkSprite = nullptr;
  eng::Sprite* loadingSprite = nullptr;
  eng::Sprite* progressBack = nullptr;
  eng::ProgressTimer* progressBar = nullptr;

  // The main menu follows this long after the build.
  static constexpr float kShowSeconds = 3.1f;
};
