/*
 * Loads a list of pictures into the texture cache one by one, from a repeating callback on the
 * owner node.
 */
#include "screens/picture_preload.h"

#include <memory>

#include "engine/engine.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"

namespace game {

void preloadPictures(eng::Node* owner, std::vector<std::string> names) {
  if (!owner || names.empty()) return;
  // List and position are shared with the callback, which outlives this call; the bounds check
  // makes extra runs harmless.
  auto list = std::make_shared<std::vector<std::string>>(std::move(names));
  auto next = std::make_shared<std::size_t>(0);
  owner->schedule(
      [list, next](float) {
        if (*next >= list->size()) return;
        const std::string& name = (*list)[(*next)++];
        auto& engine = eng::Engine::get();
        if (engine.paths().fileExists(name)) engine.textures().addImage(name);
      },
      0, static_cast<unsigned>(list->size()), 0, "preloadPictures");
}

}  // namespace game
