#pragma once
// The scene graph. A parent owns its children; screens keep plain Node* references to the nodes
// they need. A node removed from the tree stops its actions and schedules, and is destroyed at the
// end of the frame at the earliest, so a node may remove itself from inside its own callbacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Action;
class Renderer;
class TouchListener;
class KeyListener;
class Node;

using NodePtr = std::shared_ptr<Node>;

class Node : public std::enable_shared_from_this<Node> {
 public:
  static std::shared_ptr<Node> create();
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // The class name shown in scene dumps and scene events (screens return their own).
  virtual const char* className() const { return "Node"; }

  // --- the tree ---
  // Adds a child and returns it as a plain pointer. A change of z later counts as a new adding.
  template <class T>
  T* addChild(std::shared_ptr<T> child, int z = 0, int tag = -1) {
    T* raw = child.get();
    addChildNode(std::move(child), z, tag);
    return raw;
  }
  void addChildNode(NodePtr child, int z, int tag);
  // Removes a child; with cleanup (the default) its actions and schedules stop.
  void removeChild(Node* child, bool cleanup = true);
  void removeFromParent(bool cleanup = true) { removeFromParentAndCleanup(cleanup); }
  void removeFromParentAndCleanup(bool cleanup);
  void removeAllChildren();
  Node* getParent() const { return parent_; }
  const std::vector<NodePtr>& getChildren() const { return children_; }
  std::size_t getChildrenCount() const { return children_.size(); }
  Node* getChildByTag(int tag) const;
  // Children in drawing order: by z, equal z by order of adding.
  const std::vector<NodePtr>& sortedChildren();

  int getLocalZOrder() const { return z_; }
  void setLocalZOrder(int z);
  int getTag() const { return tag_; }
  std::uint64_t orderOfArrival() const { return arrival_; }

  // --- transform ---
  void setPosition(Vec2 p) { position_ = p; }
  void setPosition(float x, float y) { position_ = {x, y}; }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { position_.x = x; }
  void setAnchorPoint(Vec2 a) { anchor_ = a; }
  Vec2 getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
  virtual void setContentSize(Size s) { size_ = s; }
  Size getContentSize() const { return size_; }
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
  void setScaleX(float s) { scaleX_ = s; }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees; positive turns clockwise on screen.
  void setRotation(float deg) { rotation_ = deg; }
  float getRotation() const { return rotation_; }
  // Layers and scenes are placed by their bottom-left corner but scale and turn about their anchor.
  void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

  Affine getNodeToParentTransform() const;
  Affine getNodeToWorldTransform() const;
  Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(Vec2 world) const { return getWorldToNodeTransform().apply(world); }
  Vec2 convertToWorldSpace(Vec2 local) const { return getNodeToWorldTransform().apply(local); }
  // The axis-aligned box of the transformed content rectangle, in the parent's space.
  Rect getBoundingBox() const;

  // --- appearance (neither opacity nor tint passes on to children) ---
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  void setOpacity(std::uint8_t o) { opacity_ = o; }
  std::uint8_t getOpacity() const { return opacity_; }
  void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }

  // --- actions ---
  // Runs an action on this node; a null action (one that was refused) is ignored.
  Action* runAction(std::shared_ptr<Action> action);
  void stopAllActions();
  // Actions that have not finished, the running-action count that idle-timers rely on.
  int getNumberOfRunningActions() const;

  // --- schedules, keyed by name per node ---
  using Callback = std::function<void(float)>;
  static constexpr unsigned kRepeatForever = 0xffffffffu;
  // Runs once, delay seconds from now. A schedule with the same key is replaced.
  void scheduleOnce(Callback cb, float delay, const std::string& key);
  // Runs count times (kRepeatForever for ever): the first time after firstDelay, then every interval.
  void schedule(Callback cb, float interval, unsigned count, float firstDelay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  void unscheduleAllCallbacks();
  // The per-frame update: update(dt) is called every frame while scheduled.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt) { (void)dt; }

  // --- input ---
  // Listeners belong to the node and go with it; they receive events front-to-back.
  void addTouchListener(std::shared_ptr<TouchListener> l);
  void addKeyListener(std::shared_ptr<KeyListener> l);
  const std::vector<std::shared_ptr<TouchListener>>* touchListeners() const;
  const std::vector<std::shared_ptr<KeyListener>>* keyListeners() const;

  // --- life cycle ---
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return running_; }
  // Stops every action and schedule of this node and its subtree.
  void cleanup();

  // --- drawing ---
  // Draws the subtree: children below z 0, then the node itself, then the other children.
  virtual void visit(Renderer& renderer, const Affine& parentToWorld);
  // Draws this node alone, with its world transform.
  virtual void draw(Renderer& renderer, const Affine& nodeToWorld) { (void)renderer; (void)nodeToWorld; }

 private:
  struct Extras;
  Extras& extras();

  Node* parent_ = nullptr;
  std::vector<NodePtr> children_;
  std::vector<std::shared_ptr<Action>> actions_;
  std::unique_ptr<Extras> extras_;
  std::uint64_t arrival_ = 0;
  Vec2 position_;
  Vec2 anchor_;
  Size size_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  int z_ = 0;
  int tag_ = -1;
  Color3B color_;
  std::uint8_t opacity_ = 255;
  bool visible_ = true;
  bool running_ = false;
  bool ignoreAnchor_ = false;
  bool childrenSorted_ = true;

  // The scheduler steps the actions; what it knows of the node (its schedules, its update, its
  // place in the action list) it keeps itself, and forgets when the node goes.
  friend class Scheduler;
};

// A layer fills the visible area and is placed by its bottom-left corner.
class Layer : public Node {
 public:
  static std::shared_ptr<Layer> create();
  Layer();
  const char* className() const override { return "Layer"; }
};

// The root of a screen's tree.
class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create();
  Scene();
  const char* className() const override { return "Scene"; }
  // The name of the screen this scene shows: the class name of its first child.
  std::string screenName() const;
  // The visible area the scene was made for, in design units: zero for one made before the game
  // fixed its design resolution. The renderer fits a scene into a visible area that has changed
  // since (engine/render/scene_renderer.h).
  Size layoutSize() const { return layout_; }

 private:
  Size layout_;
};

}  // namespace eng
