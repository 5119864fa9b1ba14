#pragma once
// Touch and key input. Touch listeners are all-at-once: each call gets every touch of the event.
// Listeners belong to a node, receive events front-to-back (the reverse of drawing order) and a
// disabled listener receives nothing. No input reaches any scene during a transition. A listener
// that takes all (a dialog over the screen) is the last one an event reaches: the listeners behind
// it get nothing while it is enabled.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Node;
class Scene;

class Touch {
 public:
  Touch(int id, Vec2 view, Vec2 gl) : id_(id), view_(view), gl_(gl) {}
  int getId() const { return id_; }
  // GL coordinates: design units, origin at the bottom-left of the visible area.
  Vec2 getLocation() const { return gl_; }
  // View coordinates: window pixels, origin at the top-left.
  Vec2 getLocationInView() const { return view_; }
  void moveTo(Vec2 view, Vec2 gl) { view_ = view; gl_ = gl; }

 private:
  int id_;
  Vec2 view_, gl_;
};

using Touches = std::vector<Touch*>;

class TouchListener {
 public:
  static std::shared_ptr<TouchListener> create() { return std::make_shared<TouchListener>(); }
  std::function<void(const Touches&)> onTouchesBegan, onTouchesMoved, onTouchesEnded,
      onTouchesCancelled;
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  void setTakesAll(bool t) { takesAll_ = t; }
  bool takesAll() const { return takesAll_; }

 private:
  bool enabled_ = true;
  bool takesAll_ = false;
};

class KeyListener {
 public:
  static std::shared_ptr<KeyListener> create() { return std::make_shared<KeyListener>(); }
  std::function<void(int keyCode)> onKeyPressed, onKeyReleased;
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  void setTakesAll(bool t) { takesAll_ = t; }
  bool takesAll() const { return takesAll_; }

 private:
  bool enabled_ = true;
  bool takesAll_ = false;
};

namespace keys {
constexpr int back = 6;  // Escape, Backspace and the system back key
}

enum class TouchPhase { began, moved, ended, cancelled };

// Turns raw pointer input into touch events for the running scene.
class InputDispatcher {
 public:
  // A finger (or the mouse, id 0) went down, moved or came up at a view position.
  void touchDown(int id, Vec2 view);
  void touchMove(int id, Vec2 view);
  void touchUp(int id, Vec2 view);
  void touchCancelAll();
  void keyReleased(int keyCode);
  void keyPressed(int keyCode);
  bool isDown(int id) const { return touches_.count(id) != 0; }

 private:
  void dispatchTouches(TouchPhase phase, const Touches& touches);
  std::map<int, std::unique_ptr<Touch>> touches_;
};

}  // namespace eng
