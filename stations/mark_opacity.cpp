#include "stations/mark_opacity.h"

#include <algorithm>

#include "engine/core/node.h"

namespace game {

void fadeMark(eng::Node* node, int step) {
  if (!node) return;
  const int now = node->getOpacity();
  node->setOpacity(static_cast<std::uint8_t>(std::clamp(now - std::max(step, 0), static_cast<int>(opacity::removed), now)));
}

}  // namespace game
