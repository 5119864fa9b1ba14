#pragma once
// Plays station 2 through touches at design points. The finger points are worked out from where
// each target lies on the screen and from where each tool's working point sits relative to the
// finger (written out here as numbers, independent of the station's own tables).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/run_options.h"
#include "app/screen_registry.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/Level_2.h"
#include "stations/Level_2_tables.h"
#include "support/game_harness.h"

namespace level2_test {

using eng::Vec2;

// The tool's working point relative to the finger, and the point of a target it aims at.
inline Vec2 probeOffset(int tool) {
  switch (tool) {
    case 1: return {-135, 125};
    case 3: return {-105, 80};
    case 4: return {-15, -160};
    case 5: return {-130, -160};
    default: return {0, 0};
  }
}
inline Vec2 aimOffset(int tool) {
  switch (tool) {
    case 2: return {-15, -15};
    case 3: return {-40, 0};
    default: return {0, 0};
  }
}
// The finger point that puts tool n's working point exactly on a target lying at p.
inline Vec2 fingerFor(int tool, Vec2 p) { return p + aimOffset(tool) - probeOffset(tool); }

inline bool parked(const eng::Node* n) {
  Vec2 p = n->getPosition();
  return p.x >= 9000 && p.x < 10000 && p.y >= 9000 && p.y < 10000;
}

struct SceneRequest {
  std::string screen;
  float fade = 0;
  double at = 0;
};

class Driver {
 public:
  explicit Driver(int car, eng::Size frame = {1136, 640}, bool easyTouch = false) : h(frame), car(car) {
    game::runOptions().easyTouch = easyTouch;
    h.launch("Level_2", car);
    h.engine().director().onSceneRequested = [this](const std::string& name, float fade) {
      requests.push_back({name, fade, h.now()});
    };
  }
  ~Driver() { h.engine().director().onSceneRequested = nullptr; }

  testing_support::GameHarness h;
  int car;
  std::vector<SceneRequest> requests;
  double lastMoveAt = 0;  // host time of the last move made by moveTo

  Level_2* L() { return h.screen<Level_2>(); }
  // The car has driven in and every disc has dropped into its slot.
  void settle() { h.wait(2.6); }

  // Where a point of the body image lies in the game layer.
  Vec2 onBody(Vec2 local) {
    Level_2* s = L();
    return s->gameLayer->convertToNodeSpace(s->carLayers.body->convertToWorldSpace(local));
  }
  const level2::MarkRow& marks() const { return level2::kMarkTable[car]; }
  Vec2 dent(int k) { return onBody(marks().dents[k - 1]); }
  Vec2 dirt(int k) { return onBody(marks().dirt[k - 1]); }
  Vec2 weld(int k) { return onBody(marks().welds[k - 1]); }
  Vec2 cap() { return onBody(marks().fuelCap); }
  Vec2 valve(bool front) {
    Level_2* s = L();
    eng::Sprite* v = front ? s->frontValve : s->backValve;
    return s->gameLayer->convertToNodeSpace(v->getParent()->convertToWorldSpace(v->getPosition()));
  }
  // A point on the screen far from every disc, button and target.
  static Vec2 nowhere() { return {1000, 60}; }

  // Puts a finger on disc i at its slot.
  void pick(int i) {
    h.down(level2::kPanelSlots[i - 1]);
    h.frames(1);
    at_ = level2::kPanelSlots[i - 1];
  }
  // One move to the finger point, then a frame; `times` such moves.
  void moveTo(Vec2 finger, int times = 1) {
    for (int i = 0; i < times; ++i) {
      lastMoveAt = h.now();
      h.move(finger);
      h.frames(1);
    }
    at_ = finger;
  }
  void release() {
    h.up(at_);
    h.frames(1);
  }

  // Whole tasks, as a child would do them.
  void knockOutDents() {
    pick(1);
    moveTo(fingerFor(1, dent(1)));
    release();  // touch is off: not seen; the hammer stays in hand
    h.wait(2.1);
    h.down(nowhere());
    h.frames(1);
    moveTo(fingerFor(1, dent(2)));
    release();
    h.wait(2.1);
  }
  void wipeDirt() {
    pick(2);
    for (int k = 1; k <= 4 && L()->selectedTool == 2; ++k) rubUntilGone(2, L()->dirtMarks[k - 1], dirt(k));
    release();
  }
  void weldSpots() {
    pick(3);
    for (int k = 1; k <= 5 && L()->selectedTool == 3; ++k) rubUntilGone(3, L()->weldMarks[k - 1], weld(k));
    release();
  }
  void pumpTyre(bool front) {
    pick(4);
    moveTo(fingerFor(4, valve(front)));
    release();
    h.wait(3.1);
  }
  void fillTank() {
    pick(5);
    moveTo(fingerFor(5, cap()));
    release();
    h.wait(3.1);
  }

  // Rubs one mark with the tool in hand until it is gone or the task is over (at most 60 moves;
  // the torch reaches neighbouring spots too, so the last of them may finish the task early).
  void rubUntilGone(int tool, eng::Sprite* mark, Vec2 p) {
    Vec2 finger = fingerFor(tool, p);
    for (int i = 0; i < 60 && !parked(mark) && L()->selectedTool == tool; ++i) moveTo(finger);
    EXPECT_TRUE(parked(mark) || L()->selectedTool != tool);
  }

  bool hintShown(int k) {
    auto* hand = L()->hintHelpers[k - 1]->hintHand;
    return hand && hand->isVisible();
  }
  Vec2 hintAt(int k) { return L()->hintHelpers[k - 1]->hintHand->getPosition(); }

 private:
  Vec2 at_;
};

inline void expectNear(Vec2 want, Vec2 got, float eps = 0.01f) {
  EXPECT_NEAR(want.x, got.x, eps);
  EXPECT_NEAR(want.y, got.y, eps);
}

}  // namespace level2_test
