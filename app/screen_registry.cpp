/*
 * Keeps a table from screen names to factories; each successful lookup runs the factory again.
 */
#include "app/screen_registry.h"

#include <map>

#include "engine/core/log.h"

namespace game {
namespace {
// A function-local static is made on first use, so registering during static initialisation works
// in whatever order that runs.
std::map<std::string, SceneFactory>& registry() {
  static std::map<std::string, SceneFactory> r;
  return r;
}
}  // namespace

// Registering a name again replaces its factory.
void registerScreen(const std::string& name, SceneFactory factory) { registry()[name] = std::move(factory); }

bool hasScreen(const std::string& name) { return registry().count(name) != 0; }

std::shared_ptr<eng::Scene> sceneFor(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end()) {
    eng::log::error("there is no screen named \"" + name + "\"");
    return eng::Scene::create();
  }
  return it->second();
}

// The map keeps the names sorted.
std::vector<std::string> screenNames() {
  std::vector<std::string> names;
  for (auto& [n, f] : registry()) names.push_back(n);
  return names;
}

}  // namespace game
