#pragma once
// The pattern every screen follows: a static factory that makes the scene, a build step, an
// all-at-once touch listener, an optional key listener for the back key, a touch gate that ignores
// taps for a while after a tap has started something, and the move to the next screen.
//
// Leaving happens once. The first request for another screen (gotoScreen, leaveAfter,
// leaveByButton, or beginLeaving for a step that asks at its own end) closes this screen for good: its touch and key
// listeners go off and stay off, and every later request is refused, whoever makes it: a second
// button, the back key, two key releases in one frame, a timer. A screen needs no guard of its own.

#include <functional>
#include <memory>
#include <string>

#include "app/game_state.h"
#include "app/metrics.h"
#include "engine/core/events.h"
#include "engine/core/node.h"

class ScreenLayer : public eng::Layer {
 public:
  // The scene holding one new screen of class T: empty when the build step fails. A frame size
  // the host has reported since the last screen was built applies from this one.
  template <class T>
  static std::shared_ptr<eng::Scene> makeScene() {
    game::takeHostFrameSize();
    auto scene = eng::Scene::create();
    auto screen = std::make_shared<T>();
    if (!screen->init()) return scene;
    scene->addChild(std::move(screen), 0);
    return scene;
  }

  // The build step; false only when the layer itself cannot be set up.
  virtual bool init() = 0;
  virtual void onTouchesBegan(const eng::Touches& touches) { (void)touches; }
  virtual void onTouchesMoved(const eng::Touches& touches) { (void)touches; }
  virtual void onTouchesEnded(const eng::Touches& touches) { (void)touches; }
  virtual void onKeyReleased(int keyCode) { (void)keyCode; }

  // Closes the touch gate: the listener is disabled, a pending re-opening is cancelled and
  // setTouche runs once after delay seconds.
  void setToucheOff(float delay);
  // The gate's re-opening: enabled when dt is not 0, disabled when it is (and always once leaving).
  void setTouche(float dt);
  // Marks the key listener enabled (not once leaving).
  virtual void enableKeypad();
  // How often the touch gate has closed since the build (a touch that saw it close was lost).
  int touchGateClosings() const { return gateClosings_; }

  // True once this screen has asked for another one (or begun a step that will).
  bool isLeaving() const { return exit_ != Exit::open; }
  // A button's way out: the touch gate closes for wait seconds, and wait seconds later the named
  // screen comes in through a fade of fade seconds (see leaveAfter). False once leaving.
  bool leaveByButton(float wait, const std::string& screen, float fade);

  eng::TouchListener* touchListener() const { return touchListener_; }
  eng::KeyListener* keyListener() const { return keyListener_; }

 protected:
  // Registers the touch listener with this screen's three handlers.
  void registerTouchListener();
  // Schedules enableKeypad after 1.0 s and registers the key listener with the key handler.
  void registerKeyListener();
  // The first touch of an event in the given node's space (the screen's own by default).
  eng::Vec2 touchPoint(const eng::Touches& touches, const eng::Node* space = nullptr) const;
  // True when keyCode is the back key and no modal popup is up.
  static bool isBackKey(int keyCode) { return keyCode == eng::keys::back && !isReviewRunning; }
  // Replaces the running scene with the named screen's, through a fade of fade seconds (0:
  // directly). False, and nothing is built, when this screen has already asked to leave.
  bool gotoScreen(const std::string& name, float fade);
  // The screen stops its own actions, waits, then goes to the named screen (as gotoScreen).
  // False, and nothing changes, when this screen has already asked to leave.
  bool leaveAfter(float wait, const std::string& screen, float fade);
  // For a step that asks for the next screen itself at its end (station 4's photo): the screen is
  // closed now, and the one request that step makes later is still taken. False when the screen
  // had already asked to leave.
  bool beginLeaving();

 private:
  enum class Exit { open, claimed, left };
  // Takes a request to leave: true for the first one (or the one a claim waits for).
  bool takeExit();
  void closeListeners();

  eng::TouchListener* touchListener_ = nullptr;
  eng::KeyListener* keyListener_ = nullptr;
  Exit exit_ = Exit::open;
  int gateClosings_ = 0;
};

namespace game {
// Hides a node far off screen, at (9000 + a mod 1000, 9000 + b mod 1000) with two fresh random
// numbers; everything else about it stays as it was.
void park(eng::Node* node);
eng::Vec2 parkingPoint();
// True for a node that lies where park puts nodes.
bool isParked(const eng::Node* node);
}  // namespace game
