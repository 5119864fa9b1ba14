/*
 * Keeps the tree of nodes, places them and walks them for entering, leaving and drawing. Parents
 * own children through shared pointers while parent_ is a plain back pointer, so adding, removing
 * and destroying must keep the two in step. Timing is handed to the engine's scheduler, and many
 * calls first check that an engine exists because a node may outlive it. Drawing sorts the
 * children when needed and multiplies transforms on the way down.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/core/events.h"

namespace eng {

// What few nodes need: input listeners.
struct Node::Extras {
  std::vector<std::shared_ptr<TouchListener>> touch;
  std::vector<std::shared_ptr<KeyListener>> keys;
};

Node::Extras& Node::extras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

std::shared_ptr<Node> Node::create() { return std::make_shared<Node>(); }

Node::Node() = default;

namespace {
// The running engine's scheduler; none while no engine exists (a node that outlives its engine).
Scheduler* scheduler() { return CoreContext::exists() ? &core().scheduler() : nullptr; }
}  // namespace

Node::~Node() {
  // Whatever still points here (a schedule, the update list, the action list) goes first.
  if (Scheduler* s = scheduler()) s->forget(this);
  // A child may be held elsewhere and outlive this node, so its back pointer must not be left
  // dangling.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Node::addChildNode(NodePtr child, int z, int tag) {
  if (!child || child.get() == this) return;
  // Moving to a new parent skips cleanup, so the child's actions and schedules carry on.
  if (child->parent_) child->removeFromParentAndCleanup(false);
  child->parent_ = this;
  child->z_ = z;
  // A tag of -1 means none was given, and the child keeps the one it has.
  if (tag != -1) child->tag_ = tag;
  child->arrival_ = CoreContext::exists() ? core().nextArrival() : 0;
  Node* raw = child.get();
  children_.push_back(std::move(child));
  childrenSorted_ = false;
  if (running_) raw->onEnter();
}

void Node::removeChild(Node* child, bool cleanupChild) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const NodePtr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  // This reference keeps the child alive through onExit and cleanup, and the release pool then
  // takes it over. parent_ is cleared only after both, so they can still reach the parent.
  NodePtr keep = std::move(*it);
  children_.erase(it);
  if (keep->running_) keep->onExit();
  if (cleanupChild) keep->cleanup();
  keep->parent_ = nullptr;
  if (CoreContext::exists()) core().releaseLater(std::move(keep));
}

void Node::removeFromParentAndCleanup(bool cleanupSelf) {
  if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::removeAllChildren() {
  while (!children_.empty()) removeChild(children_.back().get(), true);
}

Node* Node::getChildByTag(int tag) const {
  for (auto& c : children_)
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

const std::vector<NodePtr>& Node::sortedChildren() {
  if (!childrenSorted_) {
    // Sorts children_ itself, so getChildren also shows drawing order afterwards. std::sort does
    // not keep equal elements in place; the arrival number settles equal z.
    std::sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
      return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
  }
  return children_;
}

void Node::setLocalZOrder(int z) {
  z_ = z;
  arrival_ = CoreContext::exists() ? core().nextArrival() : arrival_;
  if (parent_) parent_->childrenSorted_ = false;
}

// The translation is chosen so that the anchor lands on the position. A 100 by 50 node with anchor
// 0.5, 0.5, scale 2 and position (200, 100) has its anchor at (50, 25), giving tx = 200 - 100 =
// 100 and ty = 100 - 50 = 50. With ignoreAnchor_ the position first becomes (250, 125), so at
// scale 1 the bottom-left corner sits at (200, 100).
Affine Node::getNodeToParentTransform() const {
  Vec2 ap = getAnchorPointInPoints();
  Vec2 pos = position_;
  if (ignoreAnchor_) pos += ap;
  float rad = rotation_ * std::numbers::pi_v<float> / 180.0f;
  float cs = 1, sn = 0;
  if (rotation_ != 0) {
    SinCos turn = sinCos(rad);
    cs = turn.cos;
    sn = turn.sin;
  }
  Affine t;
  // With y pointing up, these signs turn clockwise: at 90 degrees the point (1, 0) goes to (0,
  // -1).
  t.a = cs * scaleX_;
  t.b = -sn * scaleX_;
  t.c = sn * scaleY_;
  t.d = cs * scaleY_;
  t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
  t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
  return t;
}

Affine Node::getNodeToWorldTransform() const {
  Affine t = getNodeToParentTransform();
  // Each parent multiplies from the left, so the node's own transform is applied first and the
  // root's last.
  for (Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect({0, 0, size_.width, size_.height});
}

Action* Node::runAction(std::shared_ptr<Action> action) {
  if (!action) return nullptr;
  Action* raw = action.get();
  action->madeInFrame = CoreContext::exists() ? core().scheduler().frame() : 0;
  action->started = true;
  action->startWithTarget(this);
  actions_.push_back(std::move(action));
  if (Scheduler* s = scheduler()) s->addActionNode(this);
  // The plain pointer does not keep the action alive; actions_ holds the owning reference.
  return raw;
}

void Node::stopAllActions() {
  for (auto& a : actions_) a->stop();
  actions_.clear();
}

int Node::getNumberOfRunningActions() const {
  int n = 0;
  for (auto& a : actions_)
    if (!a->isDone()) ++n;
  return n;
}

void Node::scheduleOnce(Callback cb, float delay, const std::string& key) {
  // One run with no interval: the delay is passed as the wait before the first call.
  schedule(std::move(cb), 0, 1, delay, key);
}

void Node::schedule(Callback cb, float interval, unsigned count, float firstDelay, const std::string& key) {
  // A refused duration returns before the scheduler is touched, so an earlier schedule under the
  // same key stays.
  if (!checkDuration(("schedule " + key).c_str(), interval) ||
      !checkDuration(("schedule " + key).c_str(), firstDelay))
    return;
  core().scheduler().schedule(this, std::move(cb), interval, count, firstDelay, key);
}

void Node::unschedule(const std::string& key) {
  if (Scheduler* s = scheduler()) s->unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
  Scheduler* s = scheduler();
  return s && s->isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
  if (Scheduler* s = scheduler()) s->unscheduleAll(this);
}

void Node::scheduleUpdate() { core().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() {
  if (Scheduler* s = scheduler()) s->unscheduleUpdate(this);
}

void Node::addTouchListener(std::shared_ptr<TouchListener> l) { extras().touch.push_back(std::move(l)); }
void Node::addKeyListener(std::shared_ptr<KeyListener> l) { extras().keys.push_back(std::move(l)); }
const std::vector<std::shared_ptr<TouchListener>>* Node::touchListeners() const {
  // Null stands both for no Extras and for an empty list, so callers need a single test.
  return extras_ && !extras_->touch.empty() ? &extras_->touch : nullptr;
}
const std::vector<std::shared_ptr<KeyListener>>* Node::keyListeners() const {
  return extras_ && !extras_->keys.empty() ? &extras_->keys : nullptr;
}

void Node::onEnter() {
  running_ = true;
  // Children may be added or removed by a child's onEnter; walk a copy.
  auto kids = children_;
  // An earlier sibling's onEnter may have moved this child to another parent, or removed and added
  // it again, which has already entered it.
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  running_ = false;
  auto kids = children_;
  for (auto& c : kids)
    if (c->running_) c->onExit();
}

// Does not look at running_, so it also reaches nodes in the subtree that were never entered.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  unscheduleUpdate();
  auto kids = children_;
  for (auto& c : kids) c->cleanup();
}

void Node::visit(Renderer& renderer, const Affine& parentToWorld) {
  if (!visible_) return;
  Affine world = parentToWorld * getNodeToParentTransform();
  auto& kids = sortedChildren();
  std::size_t i = 0;
  // The list is sorted by z, so this stops at the first child with z 0 or more, and the loop after
  // draw continues from there. With z of -1, 0 and 2, one child is drawn behind the node and two
  // in front.
  for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(renderer, world);
  draw(renderer, world);
  for (; i < kids.size(); ++i) kids[i]->visit(renderer, world);
}

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }

Layer::Layer() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  // Without an engine the size stays zero.
  if (CoreContext::exists()) setContentSize(core().director().getVisibleSize());
}

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }

Scene::Scene() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  if (!CoreContext::exists()) return;
  const Director& director = core().director();
  setContentSize(director.getVisibleSize());
  if (director.getOpenGLView() && director.getOpenGLView()->hasDesignResolution()) layout_ = director.getVisibleSize();
}

std::string Scene::screenName() const {
  auto& kids = getChildren();
  // An empty scene falls back to its own class name.
  return kids.empty() ? className() : kids.front()->className();
}

}  // namespace eng
