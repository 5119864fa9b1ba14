#include "screens/SplashScreen.h"

#include "app/game_state.h"
#include "screens/loading_picture.h"

bool SplashScreen::init() {
  registerTouchListener();  // the three handlers do nothing

  bgSprite = game::addLoadingBackground(this);
  setLevelsData();

  game::LoadingPicture picture;
  game::addLoadingPicture(this, picture, nullptr);  // the bar just stays full
  titleSprite = picture.titleSprite;
  charSprite = picture.charSprite;
  charBlinkSprite = picture.charBlinkSprite;
  loadingSprite = picture.loadingSprite;
  progressBack = picture.progressBack;
  progressBar = picture.progressBar;

  scheduleOnce([this](float) { gotoHome(); }, kShowSeconds, "gotoHome");
  return true;
}

void SplashScreen::setLevelsData() { game::appendMoreAppLinks(); }

void SplashScreen::gotoHome() { gotoScreen("Main_Scrren", 0); }
