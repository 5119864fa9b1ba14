#include "app/screen_registry.h"

#include <map>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/texture_cache.h"

namespace game {
namespace {
struct Entry {
  SceneFactory factory;
  PictureList pictures;
  std::vector<std::string> leadsTo;
};
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> r;
  return r;
}
}  // namespace

void registerScreen(const std::string& name, SceneFactory factory, PictureList pictures,
                    std::vector<std::string> leadsTo) {
  registry()[name] = {std::move(factory), std::move(pictures), std::move(leadsTo)};
}

bool hasScreen(const std::string& name) { return registry().count(name) != 0; }

std::shared_ptr<eng::Scene> sceneFor(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end()) {
    eng::log::error("there is no screen named \"" + name + "\"");
    return eng::Scene::create();
  }
  auto scene = it->second.factory();
  eng::Engine::get().textures().preload(picturesAround(name));
  return scene;
}

std::vector<std::string> screenNames() {
  std::vector<std::string> names;
  for (auto& [n, e] : registry()) names.push_back(n);
  return names;
}

std::vector<std::string> screensAfter(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? std::vector<std::string>{} : it->second.leadsTo;
}

std::vector<std::string> picturesOf(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end() || !it->second.pictures) return {};
  auto names = it->second.pictures();
  std::erase_if(names, [](const std::string& n) { return n.empty(); });
  return names;
}

std::vector<std::string> picturesAround(const std::string& name) {
  auto names = picturesOf(name);
  for (const auto& next : screensAfter(name))
    for (auto& n : picturesOf(next)) names.push_back(std::move(n));
  return names;
}

}  // namespace game
