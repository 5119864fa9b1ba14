#pragma once
// Screens by class name. Screens that lead to a screen of a higher layer (car selection to
// station 1, start-up to the splash screen) and the headless runner's --start reach it here.
//
// Each screen is registered with the pictures it shows once built, those it may show later (its
// popups), and the screens it can lead to. When one is built, the texture cache is given all of
// its own pictures and those the screens it leads to show once built: it keeps them, decodes
// ahead the ones it does not hold yet (a popup's while the screen runs), and lets go of the
// pictures of the screens left behind (engine/media/texture_cache.h). A screen the game only
// passes through on its way (the loading screen, which goes on to one screen by itself) adds the
// pictures of that screen too, to the list of a screen whose next screen it is: the car selection
// is decoded while the menu waits for a tap, not only in the loading screen's few seconds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace game {

using SceneFactory = std::function<std::shared_ptr<eng::Scene>()>;
// A screen's pictures as the game names them, for the car being played.
using PictureList = std::function<std::vector<std::string>()>;

struct ScreenEntry {
  SceneFactory factory;
  PictureList pictures;       // shown once it is built
  PictureList popupPictures;  // shown later, by its popups
  std::vector<std::string> leadsTo;
  bool passesOn = false;  // goes on by itself to the first screen it leads to
};
void registerScreen(const std::string& name, ScreenEntry entry);
void registerScreen(const std::string& name, SceneFactory factory);
bool hasScreen(const std::string& name);
// Builds the named screen's scene and hands the texture cache the pictures around it; an
// unknown name is reported and gives an empty scene.
std::shared_ptr<eng::Scene> sceneFor(const std::string& name);
std::vector<std::string> screenNames();

// The named screen's pictures, as registered: shown once built, then those of its popups.
std::vector<std::string> picturesOf(const std::string& name);
// Only those it shows once built.
std::vector<std::string> picturesOnceBuilt(const std::string& name);
// The screens the named one can lead to, as registered.
std::vector<std::string> screensAfter(const std::string& name);
// The named screen's pictures, then those each screen it can lead to shows once built, in the
// order registered; when its next screen (the first) passes on, then those of the screen it goes on to.
std::vector<std::string> picturesAround(const std::string& name);

}  // namespace game
