/*
 * Writes a node tree as nested JSON, depth first, for whoever needs to inspect a scene as text.
 * dumpNode chooses the space in which "world" positions are told, and dumpInto passes it unchanged
 * through the recursion, so positions from different depths can be compared. Fields that only some
 * node classes have are added after a dynamic cast succeeds.
 */
#include "app/scene_dump.h"

#include "app/json_writer.h"
#include "engine/core/node.h"
#include "engine/render/particle_system.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"

namespace game {
namespace {

std::string pair(float a, float b) { return "[" + jsonNumber(a) + "," + jsonNumber(b) + "]"; }

std::string dumpInto(eng::Node* n, const eng::Node* screenSpace) {
  JsonObject o;
  o.field("class", n->className());
  if (auto* s = dynamic_cast<eng::Sprite*>(n)) o.field("texture", s->textureName());
  o.field("tag", n->getTag());
  o.field("z", n->getLocalZOrder());
  o.raw("pos", pair(n->getPositionX(), n->getPositionY()));
  // Where the node's anchor lies in the screen's own space (the scene's, for the scene itself).
  eng::Vec2 anchorWorld = n->convertToWorldSpace(n->getAnchorPointInPoints());
  // Going back from world space takes out the screen's own placement: with an unscaled, unrotated
  // screen whose origin lies at (100, 0), an anchor at world (150, 20) is written as [50,20].
  eng::Vec2 w = screenSpace ? screenSpace->convertToNodeSpace(anchorWorld) : anchorWorld;
  o.raw("world", pair(w.x, w.y));
  o.raw("anchor", pair(n->getAnchorPoint().x, n->getAnchorPoint().y));
  o.raw("size", pair(n->getContentSize().width, n->getContentSize().height));
  o.raw("scale", pair(n->getScaleX(), n->getScaleY()));
  o.field("rotation", static_cast<double>(n->getRotation()));
  o.field("opacity", static_cast<int>(n->getOpacity()));
  auto c = n->getColor();
  o.raw("color", "[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]");
  o.field("visible", n->isVisible());
  o.field("actions", n->getNumberOfRunningActions());
  if (auto* p = dynamic_cast<eng::ProgressTimer*>(n)) o.field("percent", static_cast<double>(p->getPercentage()));
  if (auto* p = dynamic_cast<eng::ParticleSystem*>(n)) {
    o.field("active", p->isActive());
    o.field("particles", p->getParticleCount());
  }
  std::string kids;
  // The comma is put before a child when kids already holds text, which works because a dumped
  // node is never an empty string.
  for (auto& child : n->sortedChildren()) kids += (kids.empty() ? "" : ",") + dumpInto(child.get(), screenSpace);
  o.raw("children", "[" + kids + "]");
  return o.str();
}

}  // namespace

std::string dumpNode(eng::Node* node) {
  if (!node) return "null";
  // The screen is the scene's first child; "world" positions are in its space.
  const eng::Node* screen = node->getChildren().empty() ? nullptr : node->getChildren().front().get();
  return dumpInto(node, screen);
}

}  // namespace game
