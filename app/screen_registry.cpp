/*
 * Keeps a table from screen names to the functions that build them and list their pictures, and
 * works out which pictures to load around a screen. registerScreen must have filled in an entry
 * before sceneFor is asked for it. sceneFor builds the scene and then preloads what picturesAround
 * gathers by following leadsTo one step, or two through a screen that passes on.
 */
#include "app/screen_registry.h"

#include <map>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/texture_cache.h"

namespace game {
namespace {
// The table is made on first use, so screens can register during static initialisation whatever
// the order of the source files.
std::map<std::string, ScreenEntry>& registry() {
  static std::map<std::string, ScreenEntry> r;
  return r;
}

std::vector<std::string> listed(const PictureList& list) {
  if (!list) return {};
  auto names = list();
  std::erase_if(names, [](const std::string& n) { return n.empty(); });
  return names;
}
}  // namespace

// Registering a name again replaces its whole entry.
void registerScreen(const std::string& name, ScreenEntry entry) { registry()[name] = std::move(entry); }

void registerScreen(const std::string& name, SceneFactory factory) {
  registerScreen(name, ScreenEntry{std::move(factory), {}, {}, {}});
}

bool hasScreen(const std::string& name) { return registry().count(name) != 0; }

std::shared_ptr<eng::Scene> sceneFor(const std::string& name) {
  auto it = registry().find(name);
  if (it == registry().end()) {
    eng::log::error("there is no screen named \"" + name + "\"");
    return eng::Scene::create();
  }
  auto scene = it->second.factory();
  // The lists are asked after the factory has run, so they see any state it changed. They are
  // called anew each time, not remembered.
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
  if (it == registry().end()) return {};
  auto names = listed(it->second.pictures);
  for (auto& n : listed(it->second.popupPictures)) names.push_back(std::move(n));
  return names;
}

std::vector<std::string> picturesOnceBuilt(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? std::vector<std::string>{} : listed(it->second.pictures);
}

std::vector<std::string> picturesAround(const std::string& name) {
  auto names = picturesOf(name);
  const auto after = screensAfter(name);
  // A name in leadsTo that nobody registered simply adds nothing. Names shared by several screens
  // stay in the result more than once.
  for (const auto& next : after)
    for (auto& n : picturesOnceBuilt(next)) names.push_back(std::move(n));
  // Calling front() on an empty list is undefined, so a screen that leads nowhere ends here.
  if (after.empty()) return names;
  auto next = registry().find(after.front());
  if (next != registry().end() && next->second.passesOn && !next->second.leadsTo.empty())
    for (auto& n : picturesOnceBuilt(next->second.leadsTo.front())) names.push_back(std::move(n));
  return names;
}

}  // namespace game
