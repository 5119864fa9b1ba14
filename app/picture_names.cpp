/*
 * Builds lists of picture names, by filtering the asset folder on a prefix or by chaining lists in
 * order with duplicates kept.
 */
#include "app/picture_names.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"

namespace game {

std::vector<std::string> picturesStartingWith(const std::string& prefix) {
  auto names = eng::pictureFilesIn(eng::Engine::get().paths().assetDir());
  // A name shorter than the prefix compares unequal and is dropped; an empty prefix keeps all.
  std::erase_if(names, [&](const std::string& n) { return n.compare(0, prefix.size(), prefix) != 0; });
  return names;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> out;
  for (const auto& l : lists) out.insert(out.end(), l.begin(), l.end());
  return out;
}

}  // namespace game
