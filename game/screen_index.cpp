#include "game/screen_index.h"

#include "app/screen_registry.h"

// Each screen adds its line here.
#include "screens/Level_Screen.h"
#include "screens/Loading_Screen.h"
#include "screens/Main_Scrren.h"
#include "screens/SplashScreen.h"
#include "screens/game_dialogs.h"
#include "screens/loading_picture.h"
#include "stations/Level_1.h"
#include "stations/Level_2.h"
#include "stations/Level_5.h"
#include "stations/Level_3.h"
#include "stations/Level_4.h"

namespace game {

void registerAllScreens() {
  // Name, how it is built, the pictures it shows once built and those of its popups, where it
  // can lead (the next screen first, then the way back), and whether it goes on by itself.
  registerScreen("SplashScreen", {[] { return SplashScreen::createScene(); }, loadingPictures, {}, {"Main_Scrren"}});
  registerScreen("Main_Scrren", {[] { return Main_Scrren::createScene(); }, Main_Scrren::pictures, GameDialogs::pictures,
                                 {"Loading_Screen"}});
  registerScreen("Loading_Screen",
                 {[] { return Loading_Screen::createScene(); }, loadingPictures, {}, {"Level_Screen"}, /*passesOn=*/true});
  registerScreen("Level_Screen", {[] { return Level_Screen::createScene(); }, Level_Screen::pictures, {},
                                  {"Level_1", "Main_Scrren"}});
  registerScreen("Level_1", {[] { return Level_1::createScene(); }, Level_1::pictures, {}, {"Level_2", "Loading_Screen"}});
  registerScreen("Level_2", {[] { return Level_2::createScene(); }, Level_2::pictures, {}, {"Level_3", "Loading_Screen"}});
  registerScreen("Level_3", {[] { return Level_3::createScene(); }, Level_3::pictures, Level_3::zoomPictures,
                             {"Level_4", "Loading_Screen"}});
  registerScreen("Level_4", {[] { return Level_4::createScene(); }, Level_4::pictures, Level_4::popupPictures,
                             {"Level_5", "Loading_Screen"}});
  registerScreen("Level_5", {[] { return Level_5::createScene(); }, Level_5::pictures, {}, {"Loading_Screen"}});
}

}  // namespace game
