#include "stations/screen_index.h"

#include "app/screen_registry.h"

// Each screen adds its line here.
// #include "screens/SplashScreen.h"

namespace game {

void registerAllScreens() {
  // registerScreen("SplashScreen", [] { return SplashScreen::createScene(); });
}

}  // namespace game
