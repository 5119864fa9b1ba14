// Easy touch at station 3 and in its wire puzzle: what a tap picks up, where it sends the tool in
// hand and where the finger must be for each tool to work (stations/tap_to_place.h). The x-ray lens
// goes wherever the tap is, and onto the fault when the tap is near it; in the puzzle a tap on a
// wire's left end takes the wire, a tap on a socket brings it there.

#include <iterator>

#include "app/screen_scaffold.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/Level_3.h"
#include "stations/Level_3_tables.h"
#include "stations/mark_opacity.h"
#include "stations/tap_to_place.h"

using eng::Sprite;
using eng::Vec2;
using game::TapToPlace;
using namespace level3;

namespace {

// Half the size of a node's picture, at its scale.
Vec2 halfSize(const eng::Node* n, float scale) {
  const eng::Size s = n->getContentSize();
  return {s.width * scale / 2, s.height * scale / 2};
}

}  // namespace

class Level_3::TapStation : public TapToPlace::Station {
 public:
  explicit TapStation(Level_3& s) : s_(s) {}

  int toolInHand() const override { return s_.selectedTool; }

  std::optional<TapToPlace::Pick> pickAt(Vec2 p) const override {
    std::optional<TapToPlace::Pick> pick;  // as under a finger, the last disc that matches
    for (int i = 1; i <= kToolCount; ++i) {
      const Sprite* disc = s_.panelDiscs[i - 1];
      if (disc->getBoundingBox().containsPoint(p) && disc->getOpacity() == game::opacity::untouched)
        pick = TapToPlace::Pick{i, p, disc};
    }
    return pick;
  }

  std::optional<TapToPlace::Target> targetAt(int tool, Vec2 p) override {
    if (tool < 1 || tool > kToolCount) return std::nullopt;
    const ProbeRule& rule = kProbe[tool];
    const Vec2 probeHalf = halfSize(s_.probe, rule.scale);
    std::vector<TapToPlace::Candidate> candidates;
    // A target whose rule puts the probe on it when the finger is at its position minus the probe's offset.
    auto add = [&](const Sprite* node, Vec2 reach, bool rubs) {
      TapToPlace::Target target{.finger = [this, node, rule] { return s_.inGameLayer(node) - rule.offset; }, .rubs = rubs};
      if (rubs) target.done = [node] { return game::isParked(node); };
      candidates.push_back({{s_.inGameLayer(node), reach}, std::move(target)});
    };
    switch (tool) {
      case kScrewTool:
        for (const Sprite* screw : s_.screws)
          if (screw->getOpacity() != game::opacity::treated) add(screw, {kScrewReach, kScrewReach}, false);
        break;
      case kSpray:
      case kWiper: {
        // The probe's box meets the mark's square.
        const Vec2 reach = probeHalf + Vec2(kMarkSquare / 2, kMarkSquare / 2);
        for (const Sprite* mark : tool == kSpray ? std::vector<const Sprite*>(std::begin(s_.sprayMarks), std::end(s_.sprayMarks))
                                                 : std::vector<const Sprite*>(std::begin(s_.wipeMarks), std::end(s_.wipeMarks)))
          if (!game::isParked(mark)) add(mark, reach, true);
        break;
      }
      case kXray: {
        // Onto the fault when the tap is near it; anywhere else the lens goes to the tapped spot.
        add(s_.xrayTarget, probeHalf + halfSize(s_.xrayTarget, 1), false);
        if (auto onFault = TapToPlace::nearest(std::move(candidates), p)) return onFault;
        return TapToPlace::Target{.finger = [p, rule] { return p - rule.offset; }};
      }
    }
    return TapToPlace::nearest(std::move(candidates), p);
  }

  eng::Node* toolNode(int tool) const override { return s_.tools[tool - 1]; }
  Vec2 handOffset(int) const override { return kToolOffset; }
  // A finger's lifting leaves the x-ray tool where it is.
  bool goesBack(int tool) const override { return tool != kXray; }
  void toolMoved(int tool) override {
    if (tool == kXray) s_.lensStencil->setPosition(s_.tools[kXray - 1]->getPosition());
  }

  void fingerDown(Vec2 p) override { s_.fingerDown(p); }
  void fingerMoved(Vec2 p) override { s_.fingerMoved(p); }
  void fingerUp(Vec2) override { s_.fingerUp(); }

 private:
  Level_3& s_;
};

class Level_3::TapWires : public TapToPlace::Station {
 public:
  explicit TapWires(Level_3& s) : s_(s) {}

  int toolInHand() const override { return s_.selectedWire; }

  std::optional<TapToPlace::Pick> pickAt(Vec2 z) const override {
    if (!s_.zoomLayer) return std::nullopt;
    std::vector<TapToPlace::Area> ends;
    std::vector<int> wires;
    for (int i = 1; i <= 3; ++i) {
      const Sprite* end = s_.wireLeft[i - 1];
      if (game::isParked(end)) continue;
      ends.push_back({end->getPosition(), halfSize(end, 1)});
      wires.push_back(i);
    }
    std::optional<std::size_t> k = TapToPlace::nearestArea(ends, z);
    if (!k) return std::nullopt;
    // The finger goes down at the end's centre, which lies on no other end.
    return TapToPlace::Pick{wires[*k], ends[*k].at, nullptr};
  }

  std::optional<TapToPlace::Target> targetAt(int wire, Vec2 z) override {
    if (wire < 1 || wire > 3 || !s_.zoomLayer) return std::nullopt;
    std::vector<TapToPlace::Candidate> sockets;
    for (int i = 1; i <= 3; ++i) {
      const Sprite* socket = s_.wireRight[i - 1];
      if (game::isParked(socket)) continue;
      // Another wire's socket takes nothing: the wire is brought there and let go, as by a drag.
      TapToPlace::Target target{.finger = [socket] { return socket->getPosition(); }, .letGo = i != wire};
      sockets.push_back({{socket->getPosition(), halfSize(socket, 1)}, std::move(target)});
    }
    return TapToPlace::nearest(std::move(sockets), z);
  }

  eng::Node* toolNode(int) const override { return s_.wireSpark; }
  Vec2 handOffset(int) const override { return {}; }

  void fingerDown(Vec2 z) override { s_.zoomTouchBegan(z); }
  void fingerMoved(Vec2 z) override { s_.zoomTouchMoved(z); }
  void fingerUp(Vec2) override { s_.zoomTouchEnded(); }

 private:
  Level_3& s_;
};

void Level_3::makeEasyTouch() {
  easyTouch_ = std::make_unique<TapToPlace>(*this, std::make_unique<TapStation>(*this), "easyTouch");
  easyWires_ = std::make_unique<TapToPlace>(*this, std::make_unique<TapWires>(*this), "easyTouchWires");
}
