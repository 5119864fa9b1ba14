/*
 * Turns pointer and key input from the host into listener calls on the running scene. Each event
 * gathers the nodes with matching listeners in drawing order, reverses them, and calls the
 * listeners until one takes all. A touch is stored by id from down until up or cancel, so every
 * event of one gesture passes the same Touch object. This bookkeeping goes on during a transition,
 * although no listener is called then.
 */
#include "engine/core/events.h"

#include <algorithm>

#include "engine/core/context.h"
#include "engine/core/node.h"

namespace eng {
namespace {

// Nodes in drawing order, listing only those that hold listeners of the wanted kind.
template <class Pick>
void collect(Node* node, std::vector<Node*>& out, Pick pick) {
  // Children below zero are drawn before their parent, the others after it. With children at z -1,
  // 0 and 2 the order is -1, the node, 0, 2, which relies on the list being sorted by z.
  auto& kids = node->sortedChildren();
  std::size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(kids[i].get(), out, pick);
  if (pick(node)) out.push_back(node);
  for (; i < kids.size(); ++i) collect(kids[i].get(), out, pick);
}

// Returns raw pointers, so callers take shared ownership before they run any handler. The result
// is empty during a transition or without a scene.
template <class Pick>
std::vector<Node*> frontToBack(Pick pick) {
  std::vector<Node*> nodes;
  auto& d = core().director();
  if (d.isInTransition() || !d.getRunningScene()) return nodes;
  collect(d.getRunningScene(), nodes, pick);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

}  // namespace

void InputDispatcher::dispatchTouches(TouchPhase phase, const Touches& touches) {
  auto nodes = frontToBack([](Node* n) { return n->touchListeners() != nullptr; });
  // Hold the nodes and listeners: a handler may remove them.
  std::vector<std::pair<NodePtr, std::shared_ptr<TouchListener>>> targets;
  for (Node* n : nodes)
    for (auto& l : *n->touchListeners()) targets.emplace_back(n->shared_from_this(), l);
  for (auto& [node, l] : targets) {
    // Checked again for each target, because an earlier handler may have removed this node or
    // disabled this listener. A disabled listener is skipped before takesAll is looked at, so it
    // does not block those behind it.
    if (!node->isRunning() || !l->isEnabled()) continue;
    if (core().director().isInTransition()) return;
    auto* fn = phase == TouchPhase::began   ? &l->onTouchesBegan
               : phase == TouchPhase::moved ? &l->onTouchesMoved
               : phase == TouchPhase::ended ? &l->onTouchesEnded
                                            : &l->onTouchesCancelled;
    if (*fn) (*fn)(touches);
    // Stops the event even when this listener has no handler for the phase.
    if (l->takesAll()) return;
  }
}

void InputDispatcher::touchDown(int id, Vec2 view) {
  Vec2 gl = core().director().convertToGL(view);
  auto& slot = touches_[id];
  // A second down for an id still held moves the existing touch and reports began again, with no
  // ended between.
  if (slot) slot->moveTo(view, gl);
  else slot = std::make_unique<Touch>(id, view, gl);
  dispatchTouches(TouchPhase::began, {slot.get()});
}

void InputDispatcher::touchMove(int id, Vec2 view) {
  auto it = touches_.find(id);
  // Moves without a preceding down are dropped, so a hovering mouse reaches no listener.
  if (it == touches_.end()) return;
  it->second->moveTo(view, core().director().convertToGL(view));
  dispatchTouches(TouchPhase::moved, {it->second.get()});
}

void InputDispatcher::touchUp(int id, Vec2 view) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  // Taken out of the map before dispatch, so isDown(id) is already false in the handlers. The
  // local pointer keeps the Touch alive only until they return; a handler must not store it.
  auto touch = std::move(it->second);
  touches_.erase(it);
  touch->moveTo(view, core().director().convertToGL(view));
  dispatchTouches(TouchPhase::ended, {touch.get()});
}

void InputDispatcher::touchCancelAll() {
  if (touches_.empty()) return;
  // Owns the touches while the handlers run, since the map is emptied first. All of them go out in
  // one cancelled event, at their last known positions.
  std::vector<std::unique_ptr<Touch>> gone;
  Touches list;
  for (auto& [id, t] : touches_) {
    list.push_back(t.get());
    gone.push_back(std::move(t));
  }
  touches_.clear();
  dispatchTouches(TouchPhase::cancelled, list);
}

// Key listeners front-to-back; the member picks onKeyPressed or onKeyReleased.
static void dispatchKey(std::function<void(int)> KeyListener::*handler, int keyCode) {
  auto nodes = frontToBack([](Node* n) { return n->keyListeners() != nullptr; });
  std::vector<std::pair<NodePtr, std::shared_ptr<KeyListener>>> targets;
  for (Node* n : nodes)
    for (auto& l : *n->keyListeners()) targets.emplace_back(n->shared_from_this(), l);
  for (auto& [node, l] : targets) {
    if (!node->isRunning() || !l->isEnabled() || core().director().isInTransition()) continue;
    if ((*l).*handler) ((*l).*handler)(keyCode);
    if (l->takesAll()) return;
  }
}

void InputDispatcher::keyReleased(int keyCode) { dispatchKey(&KeyListener::onKeyReleased, keyCode); }
void InputDispatcher::keyPressed(int keyCode) { dispatchKey(&KeyListener::onKeyPressed, keyCode); }

}  // namespace eng
