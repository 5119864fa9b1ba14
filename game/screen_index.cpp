/*
 * Pairs screen names with lambdas that build the matching scene. The names are plain strings which
 * other code repeats: both hosts start at "SplashScreen" by default, and Level_Screen leaves for
 * "Main_Scrren" or "Level_1". The compiler cannot check them, so a changed spelling has to be
 * changed at its users too.
 */
#include "game/screen_index.h"

#include "app/screen_registry.h"

// Each screen adds its line here.
#include "screens/Level_Screen.h"
#include "screens/Loading_Screen.h"
#include "screens/Main_Scrren.h"
#include "screens/SplashScreen.h"
#include "stations/Level_1.h"
#include "stations/Level_2.h"
#include "stations/Level_5.h"
#include "stations/Level_3.h"
#include "stations/Level_4.h"

namespace game {

void registerAllScreens() {
  registerScreen("SplashScreen", [] { return SplashScreen::createScene(); });
  registerScreen("Main_Scrren", [] { return Main_Scrren::createScene(); });
  registerScreen("Loading_Screen", [] { return Loading_Screen::createScene(); });
  registerScreen("Level_Screen", [] { return Level_Screen::createScene(); });
  registerScreen("Level_1", [] { return Level_1::createScene(); });
  registerScreen("Level_2", [] { return Level_2::createScene(); });
  registerScreen("Level_5", [] { return Level_5::createScene(); });
  registerScreen("Level_3", [] { return Level_3::createScene(); });
  registerScreen("Level_4", [] { return Level_4::createScene(); });
}

}  // namespace game
