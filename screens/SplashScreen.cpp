#include "screens/SplashScreen.h"

#include "app/game_state.h"
#include "screens/Level_Screen.h"
#include "screens/Main_Scrren.h"
#include "screens/loading_picture.h"
#include "screens/picture_preload.h"

bool SplashScreen::init() {
  registerTouchListener();  // the three handlers do nothing

  bgSprite = game::addLoadingBackground(this);
  setLevelsData();

  game::addLoadingPicture(this, *this, nullptr);  // the bar just stays full

  scheduleOnce([this](float) { gotoHome(); }, kShowSeconds, "gotoHome");

  // While the bar fills, the pictures of the menu and of car selection are read ahead.
  auto ahead = Main_Scrren::pictures();
  for (auto& name : Level_Screen::pictures()) ahead.push_back(name);
  game::preloadPictures(this, std::move(ahead));
  return true;
}

void SplashScreen::setLevelsData() { game::appendMoreAppLinks(); }

void SplashScreen::gotoHome() { gotoScreen("Main_Scrren", 0); }
