#pragma once
// Playing station 3 through touches: a fixture that starts the station with its discs slid in,
// and the moves a child makes for each task and for the wire puzzle.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/helper_class.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/Level_3.h"
#include "stations/Level_3_tables.h"
#include "support/game_harness.h"

namespace level3_play {

using eng::Vec2;

inline bool parked(const eng::Node* n) { return n->getPositionX() >= 9000 && n->getPositionY() >= 9000; }

struct Played {
  double time;
  std::string name;
};

class Level3Test : public ::testing::Test {
 protected:
  explicit Level3Test(eng::Size frame = {1136, 640}) : h(frame) {}

  void SetUp() override {
    h.launch("Level_3", 1);
    h.audio().onCall = [this](const eng::AudioCall& c) {
      if (c.kind == eng::AudioCall::Kind::playEffect) played.push_back({h.now(), c.name});
    };
    h.wait(2.1);  // the four discs have slid in
    s = h.screen<Level_3>();
    ASSERT_NE(s, nullptr);
  }

  // A node's position in game-layer coordinates.
  Vec2 inLayer(const eng::Node* n) const {
    return s->gameLayer->convertToNodeSpace(n->getParent()->convertToWorldSpace(n->getPosition()));
  }
  Vec2 disc(int i) const { return s->panelSlots[i - 1]; }
  // Where the finger goes so that tool n's probe sits at p.
  static Vec2 fingerFor(int tool, Vec2 p) { return p - level3::kProbe[tool].offset; }

  // Every input and frame goes through here, so the moment each task was done is known.
  void watch() {
    if (!s || h.screen<Level_3>() != s) return;  // the station has been left
    if (s->tasksDone > static_cast<int>(doneAt.size())) doneAt.push_back(h.now());
  }
  void step() {
    h.frames(1);
    watch();
  }
  void waitFor(double seconds) {
    double until = h.now() + seconds - 1e-9;
    while (h.now() < until) step();
  }
  void pick(int tool) {
    h.down(disc(tool));
    watch();
    step();
  }
  void moveTo(Vec2 p) {
    h.move(p);
    watch();
    step();
  }
  void release(Vec2 p = {100, 100}) {
    h.up(p);
    watch();
    step();
  }
  bool touchOn() const { return s->touchListener()->isEnabled(); }
  bool zoomOpen() const { return s->getChildByTag(level3::kZoomTag) != nullptr; }

  int countSince(const std::string& name, double since) const {
    int n = 0;
    for (auto& p : played) n += p.name == name && p.time >= since;
    return n;
  }
  std::vector<double> timesOf(const std::string& name) const {
    std::vector<double> t;
    for (auto& p : played)
      if (p.name == name) t.push_back(p.time);
    return t;
  }

  // One pick-up of the screw tool, straight onto screw k, then the turn and the gate run out.
  void takeScrew(int k) {
    pick(1);
    moveTo(fingerFor(1, inLayer(s->screws[k - 1])));
    release();
    waitFor(2.05);
  }
  void doScrews() {
    for (int k = 1; k <= 4; ++k) takeScrew(k);
  }
  // Rubs every mark of the spray (2) or the wiper (3) until it is gone, in one drag.
  void clearMarks(int tool) {
    eng::Sprite** marks = tool == 2 ? s->sprayMarks : s->wipeMarks;
    int count = tool == 2 ? 4 : 3;
    pick(tool);
    for (int k = 0; k < count && s->selectedTool == tool; ++k) {
      Vec2 at = fingerFor(tool, inLayer(marks[k]));
      for (int i = 0; i < 80 && !parked(marks[k]); ++i) moveTo(at + Vec2(i % 2 ? 0.5f : -0.5f, 0));
    }
    release();
  }
  // The lens onto the target; the puzzle opens a second later.
  void findTarget() {
    pick(4);
    moveTo(fingerFor(4, s->xrayTarget->getPosition()));
    release();
    waitFor(1.05);
  }
  void joinWire(int i) {
    Vec2 from = s->wireLeft[i - 1]->getPosition();
    Vec2 to = s->wireRight[i - 1]->getPosition();
    h.down(from);
    step();
    for (int step = 1; step <= 10; ++step) moveTo(from + (to - from) * (step / 10.0f));
    release(to);
  }
  void doXray() {
    findTarget();
    for (int i = 1; i <= 3; ++i) joinWire(i);
    waitFor(2.6);  // the view has closed
  }
  void doTask(int tool) {
    switch (tool) {
      case 1: doScrews(); break;
      case 2:
      case 3: clearMarks(tool); break;
      case 4: doXray(); break;
    }
  }

  testing_support::GameHarness h;
  Level_3* s = nullptr;
  std::vector<Played> played;
  std::vector<double> doneAt;  // when tasks 1, 2, ... of this run were done
};

}  // namespace level3_play
