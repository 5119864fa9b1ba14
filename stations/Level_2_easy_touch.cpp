// Easy touch at the repair bay: what a tap picks up, where it sends the tool in hand, and where
// the finger must be for each tool to work on each target (stations/tap_to_place.h).

#include "app/screen_scaffold.h"
#include "engine/render/sprite.h"
#include "stations/Level_2.h"
#include "stations/mark_opacity.h"
#include "stations/tap_to_place.h"

using eng::Sprite;
using eng::Vec2;
using game::TapToPlace;
using namespace level2;

class Level_2::TapStation : public TapToPlace::Station {
 public:
  explicit TapStation(Level_2& s) : s_(s) {}

  int toolInHand() const override { return s_.selectedTool; }

  std::optional<TapToPlace::Pick> pickAt(Vec2 p) const override {
    // As under a finger: where discs overlap the last one is picked.
    std::optional<TapToPlace::Pick> pick;
    for (int i = 1; i <= kToolCount; ++i) {
      const Sprite* disc = s_.panelDiscs[i - 1];
      if (disc->getBoundingBox().containsPoint(p) && disc->getOpacity() == game::opacity::untouched)
        pick = TapToPlace::Pick{i, p, disc};
    }
    return pick;
  }

  std::optional<TapToPlace::Target> targetAt(int tool, Vec2 p) override {
    if (tool < 1 || tool > kToolCount) return std::nullopt;
    const ToolReach& r = kToolReach[tool];
    const Vec2 reach{r.reach, r.reach};
    // The finger point that puts the tool's probe on the point its rule aims at.
    const Vec2 aim = r.targetOffset - r.probeOffset;
    std::vector<TapToPlace::Candidate> candidates;
    auto onBody = [&](const Sprite* mark, bool rubs) {
      TapToPlace::Target target{.finger = [this, mark, aim] { return s_.markPosition(mark) + aim; }, .rubs = rubs};
      if (rubs) target.done = [mark] { return game::isParked(mark); };
      candidates.push_back({{s_.markPosition(mark), reach}, std::move(target)});
    };
    auto onWheel = [&](const Sprite* valve) {
      candidates.push_back(
          {{s_.valvePosition(valve), reach}, {.finger = [this, valve, aim] { return s_.valvePosition(valve) + aim; }}});
    };
    const auto untouched = [](const eng::Node* n) { return n->getOpacity() == game::opacity::untouched; };
    switch (tool) {
      case kHammer:
        for (const Sprite* dent : s_.dentMarks)
          if (untouched(dent)) onBody(dent, false);
        break;
      case kSponge:
        for (const Sprite* dirt : s_.dirtMarks)
          if (!game::isParked(dirt)) onBody(dirt, true);
        break;
      case kTorch:
        for (const Sprite* spot : s_.weldMarks)
          if (!game::isParked(spot)) onBody(spot, true);
        break;
      case kPump:
        if (untouched(s_.carLayers.frontWheel)) onWheel(s_.frontValve);
        if (untouched(s_.carLayers.backWheel)) onWheel(s_.backValve);
        break;
      case kNozzle: onBody(s_.fuelCap, false); break;
      default: break;
    }
    return TapToPlace::nearest(std::move(candidates), p);
  }

  eng::Node* toolNode(int tool) const override { return s_.tools[tool - 1]; }
  Vec2 handOffset(int tool) const override { return kToolReach[tool].handOffset; }

  void fingerDown(Vec2 p) override { s_.fingerDown(p); }
  void fingerMoved(Vec2 p) override { s_.fingerMoved(p); }
  void fingerUp(Vec2) override { s_.fingerUp(); }

 private:
  Level_2& s_;
};

std::unique_ptr<TapToPlace> Level_2::makeEasyTouch() {
  return std::make_unique<TapToPlace>(*this, std::make_unique<TapStation>(*this), "easyTouch");
}
