/*
 * Fades one node in place.
 */
#include "stations/mark_opacity.h"

#include <algorithm>

#include "engine/core/node.h"

namespace game {

void fadeMark(eng::Node* node, int step) {
  if (!node) return;
  const int now = node->getOpacity();
  // Opacity 10 and step 25 give max(-15, 0) = 0; a negative step counts as 0.
  const int lowered = std::max(now - std::max(step, 0), static_cast<int>(opacity::removed));
  node->setOpacity(static_cast<std::uint8_t>(lowered));
}

}  // namespace game
