#pragma once
// Screens by class name. Screens that lead to a screen of a higher layer (car selection to
// station 1, start-up to the splash screen) and the headless runner's --start reach it here.
//
// Each screen is registered with the pictures it shows and the screens it can lead to. When one
// is built, the texture cache is given its pictures and those of the screens it leads to: it keeps
// them, decodes ahead the ones it does not hold yet, and lets go of the pictures of screens left
// behind (engine/media/texture_cache.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace game {

using SceneFactory = std::function<std::shared_ptr<eng::Scene>()>;
// A screen's pictures as the game names them, for the car being played.
using PictureList = std::function<std::vector<std::string>()>;

void registerScreen(const std::string& name, SceneFactory factory, PictureList pictures = {},
                    std::vector<std::string> leadsTo = {});
bool hasScreen(const std::string& name);
// Builds the named screen's scene and hands the texture cache the pictures around it; an
// unknown name is reported and gives an empty scene.
std::shared_ptr<eng::Scene> sceneFor(const std::string& name);
std::vector<std::string> screenNames();

// The named screen's pictures, as registered.
std::vector<std::string> picturesOf(const std::string& name);
// The screens the named one can lead to, as registered.
std::vector<std::string> screensAfter(const std::string& name);
// The named screen's pictures, then those of each screen it can lead to, in the order registered.
std::vector<std::string> picturesAround(const std::string& name);

}  // namespace game
