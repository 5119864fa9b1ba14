#pragma once
// The running scene's node tree as JSON, for headless runs and tests.

#include <string>

namespace eng {
class Node;
}

namespace game {

// One object per node: class, texture, tag, z, pos, world, anchor, size, scale, rotation,
// opacity, color, visible, actions, children; progress bars add percent, particles active and
// particles.
std::string dumpNode(eng::Node* node);

}  // namespace game
