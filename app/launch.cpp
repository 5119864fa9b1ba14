/*
 * Hands the delegate the first screen's name, puts the shared state in place for a direct start,
 * and only then runs the delegate's start-up.
 */
#include "app/launch.h"

#include "app/AppDelegate.h"
#include "app/game_state.h"
#include "app/screen_registry.h"

namespace game {

void prepareDirectStart(const std::string& screen, int car) {
  if (screen == "SplashScreen") return;
  Which_Car = car;
  Car_Texture = 0;
  Car_Rymes_Color = 1;
  // The splash screen fills the links, station 4 the paint colours.
  if (More_App_Link.empty()) appendMoreAppLinks();
  // The empty test keeps a second direct start from appending the colours again.
  if (Common_Color_Code.empty() && screen == "Level_5") appendPaintColours();
}

void launch(const LaunchOptions& options) {
  AppDelegate* delegate = nativeEntryPoint();
  AppDelegate::setFirstScreen(options.firstScreen);
  prepareDirectStart(options.firstScreen, options.car);
  delegate->applicationDidFinishLaunching();
}

}  // namespace game
