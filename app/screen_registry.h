#pragma once
// Screens by class name. Screens that lead to a screen of a higher layer (car selection to
// station 1, start-up to the splash screen) and the headless runner's --start reach it here.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace game {

using SceneFactory = std::function<std::shared_ptr<eng::Scene>()>;

void registerScreen(const std::string& name, SceneFactory factory);
bool hasScreen(const std::string& name);
// Builds the named screen's scene; an unknown name is reported and gives an empty scene.
std::shared_ptr<eng::Scene> sceneFor(const std::string& name);
std::vector<std::string> screenNames();

}  // namespace game
