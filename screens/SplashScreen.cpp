#include "screens/SplashScreen.h"

#include "app/game_state.h"
#include "screens/loading_picture.h"

bool SplashScreen::init() {
  registerTouchListener();  // the three handlers do nothing

  bgSprite = game::addLoadingBackground(this);
  setLevelsData();

  game::addLoadingPicture(this, *this, nullptr);  // the bar just stays full

  scheduleOnce([this](float) { gotoHome(); }, kShowSeconds, "gotoHome");
  return true;
}

void SplashScreen::setLevelsData() { game::appendMoreAppLinks(); }

void SplashScreen::gotoHome() { gotoScreen("Main_Scrren", 0); }
