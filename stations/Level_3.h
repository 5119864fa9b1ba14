#pragma once
// Station 3: a car part with four tasks, in any order. The screw tool takes out the four screws,
// one per pick-up; the spray and the wiper clear their marks; the x-ray tool is a lens that shows
// the hidden picture under the part and, on the x-ray target, opens the zoomed wiring puzzle,
// whose solving finishes the fourth task. After the fourth task the next button leads to station 4.

#include <memory>
#include <string>
#include <vector>

#include "app/screen_scaffold.h"
#include "engine/core/math.h"
#include "stations/Level_3_tables.h"
#include "stations/station_buttons.h"

class helper_class;
namespace eng {
class Sprite;
class ClippingNode;
class ParticleSystem;
}  // namespace eng
namespace game {
class TapToPlace;
}

class Level_3 : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene();
  // The pictures it shows once built (decoded ahead while the screen before runs), and those of
  // the wire puzzle behind the lens (decoded while it runs).
  static std::vector<std::string> pictures();
  static std::vector<std::string> zoomPictures();
  ~Level_3() override;

  const char* className() const override { return "Level_3"; }

  bool init() override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;

  // Builds the lens: the car part framed by its own rectangle, cut open where the lens is.
  void setup();
  // Opens the wiring puzzle (a child of the screen with tag 6470 while open).
  void Create_Zoom_Layer();

  // --- the station ---
  eng::Layer* gameLayer = nullptr;
  eng::Sprite* backgrounds[3] = {};
  helper_class* mainHelper = nullptr;
  helper_class* hintHelpers[8] = {};
  eng::Sprite* carPart = nullptr;
  eng::Sprite* hiddenPart = nullptr;  // its running actions are also the spray's and wiper's sound timer
  eng::Sprite* xrayTarget = nullptr;
  eng::Vec2 panelSlots[level3::kToolCount];
  eng::Sprite* panelDiscs[level3::kToolCount] = {};
  eng::Sprite* panelIcons[level3::kToolCount] = {};
  eng::Sprite* tools[level3::kToolCount] = {};  // tool i at i - 1
  eng::Sprite* sprayCloud = nullptr;
  eng::Sprite* probe = nullptr;
  eng::Sprite* screws[level3::kScrewCount] = {};
  eng::Sprite* screwTurns[level3::kScrewCount] = {};
  eng::Sprite* sprayMarks[level3::kSprayMarkCount] = {};
  eng::Sprite* wipeMarks[level3::kWipeMarkCount] = {};
  eng::ClippingNode* outerClip = nullptr;
  eng::Node* lensStencil = nullptr;
  game::StationButtons buttons;  // the next button shows after the fourth task
  int selectedTool = 0;  // 0: none; else the tool in hand (level3's tool numbers)
  int tasksDone = 0;

  // --- the wiring puzzle ---
  eng::Layer* zoomLayer = nullptr;
  helper_class* zoomHelper = nullptr;
  eng::Sprite* zoomBackdrop = nullptr;
  eng::Sprite* zoomPanel = nullptr;
  eng::Sprite* wireBoxBacks[2] = {};
  eng::Sprite* wireBoxFronts[2] = {};
  eng::Sprite* wireLeft[3] = {};
  eng::Sprite* wireRight[3] = {};
  eng::Sprite* wireFull[3] = {};
  eng::ParticleSystem* wireSpark = nullptr;
  eng::Sprite* zoomProbe = nullptr;
  int selectedWire = 0;  // 0: none, 1-3: the wire being dragged

  // With easy touch the tools and the wires work by taps (null without it).
  game::TapToPlace* easyTouch() const { return easyTouch_.get(); }
  game::TapToPlace* easyTouchWires() const { return easyWires_.get(); }

 private:
  // Easy touch's views of the station and of the wire puzzle (Level_3_easy_touch.cpp).
  class TapStation;
  class TapWires;
  void makeEasyTouch();

  // What a finger does at t (game layer), whether a real one or easy touch's.
  void fingerDown(eng::Vec2 t);
  void fingerMoved(eng::Vec2 t);
  void fingerUp();

  // The puzzle is open while the screen has its layer as a child.
  bool zoomOpen() const;
  void zoomTouchBegan(eng::Vec2 z);
  void zoomTouchMoved(eng::Vec2 z);
  void zoomTouchEnded();
  void zoomSolved();

  void pickDisc(int tool, eng::Vec2 t);
  // What each tool does, by its number: its work rule on every move with it in hand, its hints
  // when it is picked up, and how many of those a release hides (the table is in Level_3.cpp).
  struct ToolRule {
    int tool;                            // the tool's number: the row's label
    void (Level_3::*move)(eng::Vec2 t);  // a move with the tool in hand at t
    void (Level_3::*hints)();            // the hints started when it is picked up
    int hintsHiddenOnRelease;            // a release puts the tool back and hides this many hints;
                                         // with none, the tool stays where it was, still in hand
  };
  static const ToolRule& ruleOf(int tool);
  void moveScrewTool(eng::Vec2 t);
  void screwHints();
  void moveSpray(eng::Vec2 t);
  void sprayHints();
  void moveWiper(eng::Vec2 t);
  void wiperHints();
  void moveMarkTool(int tool, eng::Vec2 t);
  void moveXray(eng::Vec2 t);
  void xrayHints();
  void blinkHint(int k, eng::Vec2 at);
  void screwStepEnd();
  // A finished task: its icon and disc at the done opacity, its tool put away.
  void finishTask(int tool);
  // One more task done; after the fourth the next button shows and the full-screen burst follows.
  void completion(float burstDelay);
  // A sound of the spray or the wiper may start only while the shared timer is idle.
  bool soundTimerIdle() const;
  void runSoundTimer(float seconds);
  // A node's position in game-layer coordinates (screws and marks live in the car part).
  eng::Vec2 inGameLayer(const eng::Node* node) const;
  helper_class* hint(int k) const { return hintHelpers[k - 1]; }

  std::unique_ptr<game::TapToPlace> easyTouch_, easyWires_;
};
