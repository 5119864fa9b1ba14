#pragma once
// What the menu screen tests share: taps on a node wherever it is, and a record of the scene
// changes the screens ask for.

#include <string>
#include <utility>
#include <vector>

#include "app/screen_registry.h"
#include "app/screen_scaffold.h"
#include "engine/core/node.h"
#include "support/game_harness.h"

namespace menu_tests {

// The centre of a node's bounding box in GL coordinates.
inline eng::Vec2 centreInGL(const eng::Node* n) {
  eng::Rect bb = n->getBoundingBox();
  eng::Vec2 mid{bb.getMidX(), bb.getMidY()};
  return n->getParent() ? n->getParent()->convertToWorldSpace(mid) : mid;
}

// A tap on a point in GL coordinates: down, one frame, up, one frame.
inline void tapGL(testing_support::GameHarness& h, eng::Vec2 gl) {
  eng::Vec2 v = h.host().glToView(gl);
  h.host().touchDown(0, v);
  h.frames(1);
  h.host().touchUp(0, v);
  h.frames(1);
}

inline void tapNode(testing_support::GameHarness& h, const eng::Node* n) { tapGL(h, centreInGL(n)); }

struct SceneRequest {
  std::string name;
  float fade;
  double at;  // host time of the request
  bool operator==(const SceneRequest& o) const { return name == o.name && fade == o.fade; }
};

// Records every scene change asked for from now on.
class SceneRequests {
 public:
  explicit SceneRequests(testing_support::GameHarness& h) {
    h.engine().director().onSceneRequested = [this, &h](const std::string& name, float fade) {
      list.push_back({name, fade, h.now()});
    };
  }
  std::vector<SceneRequest> list;
};

// Station 1 is another engineer's; when it is not there yet a stand-in takes its name.
class Level1StandIn : public ScreenLayer {
 public:
  const char* className() const override { return "Level_1"; }
  bool init() override { return true; }
};
inline void ensureLevel1() {
  if (!game::hasScreen("Level_1"))
    game::registerScreen("Level_1", [] { return ScreenLayer::makeScene<Level1StandIn>(); });
}

// Replaces the running screen with the named one, as a screen change would.
inline void showScreen(testing_support::GameHarness& h, const std::string& name) {
  h.engine().director().replaceScene(game::sceneFor(name));
  h.frames(1);
}

}  // namespace menu_tests
