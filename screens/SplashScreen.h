#pragma once
// The first scene: the loading picture with its three-second bar, the links behind the main
// menu's more-apps icon, and after 3.1 s the main menu. It takes no input and has no back key.

#include <memory>

#include "app/screen_scaffold.h"
#include "screens/loading_picture.h"

// The picture's nodes (bgSprite, titleSprite, ... progressBar) are members through LoadingPicture.
class SplashScreen : public ScreenLayer, public game::LoadingPicture {
 public:
  static std::shared_ptr<eng::Scene> createScene() { return makeScene<SplashScreen>(); }
  const char* className() const override { return "SplashScreen"; }

  bool init() override;
  // Appends the seven links of the more-apps icon, in their fixed order.
  void setLevelsData();
  // Straight on to the main menu, without a transition.
  void gotoHome();

  // The main menu follows this long after the build.
  static constexpr float kShowSeconds = 3.1f;
};
