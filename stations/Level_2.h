#pragma once
// Station 2, the repair bay. The car drives in with two dents, four dirt marks, five weld spots,
// two flat tyres and an empty tank; five tool discs drop in along the top. The child drags each
// tool onto the car (hammer, sponge, welding torch, air pump, fuel nozzle), in any order; after
// the fifth task the full-screen burst plays and the next button leads to station 3.
//
// The screen, the panel and picking up / dropping a tool are in Level_2.cpp; what each tool does
// while it is dragged over the car is in Level_2_tools.cpp; the numbers are in Level_2_tables.h.

#include <memory>
#include <string>
#include <vector>

#include "app/car_assembly.h"
#include "app/screen_scaffold.h"
#include "stations/Level_2_tables.h"
#include "stations/station_buttons.h"

namespace eng {
class Sprite;
}
namespace game {
class TapToPlace;
}
class helper_class;

class Level_2 : public ScreenLayer {
 public:
  static std::shared_ptr<eng::Scene> createScene();
  // The pictures it shows, for the car being played (decoded ahead while the screen before runs).
  static std::vector<std::string> pictures();
  ~Level_2() override;

  const char* className() const override { return "Level_2"; }
  bool init() override;
  void onTouchesBegan(const eng::Touches& touches) override;
  void onTouchesMoved(const eng::Touches& touches) override;
  void onTouchesEnded(const eng::Touches& touches) override;
  void onKeyReleased(int keyCode) override;

  // Nodes (owned by the scene graph).
  eng::Sprite* background = nullptr;
  eng::Layer* gameLayer = nullptr;
  helper_class* mainHelper = nullptr;
  helper_class* hintHelpers[8] = {};
  game::CarLayers carLayers;
  eng::Sprite* frontValve = nullptr;
  eng::Sprite* backValve = nullptr;
  eng::Sprite* frontTyreCover = nullptr;
  eng::Sprite* backTyreCover = nullptr;
  eng::Sprite* dentMarks[level2::kDentCount] = {};
  eng::Sprite* dirtMarks[level2::kDirtCount] = {};
  eng::Sprite* weldMarks[level2::kWeldCount] = {};
  eng::Sprite* fuelCap = nullptr;
  eng::Vec2 panelSlots[level2::kToolCount];
  eng::Sprite* panelDiscs[level2::kToolCount] = {};
  eng::Sprite* panelIcons[level2::kToolCount] = {};
  eng::Sprite* tools[level2::kToolCount] = {};  // tool i at i - 1
  eng::Sprite* weldFlame = nullptr;
  eng::Sprite* fuelFlow = nullptr;
  eng::Sprite* airMeter = nullptr;
  eng::Sprite* airNeedle = nullptr;
  eng::Sprite* fuelMeter = nullptr;
  eng::Sprite* fuelMeterFace = nullptr;
  eng::Sprite* fuelNeedle = nullptr;
  eng::Sprite* probe = nullptr;
  game::StationButtons buttons;  // the next button shows after the fifth task

  // The per-car tables (data in Level_2_tables.h).
  static constexpr const level2::PointTable& carTargets = level2::kCarTargets;
  static constexpr const gamedata::ByCarNumber<level2::MarkRow>& markTable = level2::kMarkTable;
  static constexpr const level2::PointTable& backPumpPoints = level2::kBackPumpPoints;
  static constexpr const level2::PointTable& frontPumpPoints = level2::kFrontPumpPoints;
  static constexpr const level2::PointTable& fuelPoints = level2::kFuelPoints;

  int selectedTool = 0;  // 0: none; else the tool in hand (level2::Tool)
  int tasksDone = 0;     // 0 to kToolCount
  int dentInWork = 0;    // 1 or 2: the dent the hammer struck last
  unsigned weldSoundId = 0;

  // The car this visit shows (Which_Car, checked at the build).
  int car() const { return car_; }
  // A mark's position in game-layer coordinates (it lies on the body); a valve's (on its wheel).
  eng::Vec2 markPosition(const eng::Sprite* mark) const;
  eng::Vec2 valvePosition(const eng::Sprite* valve) const;
  // The sponge and torch share one sound timer: the idle state of airMeter's own actions.
  bool soundTimerIdle() const;

  // With easy touch the tools work by taps (null without it).
  game::TapToPlace* easyTouch() const { return easyTouch_.get(); }

 private:
  class TapStation;  // easy touch's view of this station (Level_2_easy_touch.cpp)
  std::unique_ptr<game::TapToPlace> makeEasyTouch();

  // What a finger does: down, moved and up at t (game layer), whether a real one or easy touch's.
  void fingerDown(eng::Vec2 t);
  void fingerMoved(eng::Vec2 t);
  void fingerUp();

  void buildCar();
  void buildPanel();
  void buildTools();
  void buildGauges();
  void buildMarks();

  // Touch began on disc i: the tool goes into the hand and its hints start.
  void pickTool(int i, eng::Vec2 t);
  void startHints(int i);
  void blinkHint(int k, eng::Vec2 at);
  // Touch ended with tool n in hand: the tool goes back to the panel.
  void dropTool(int n);
  // The end of a task; after the fifth the next button and the full-screen burst.
  void completeTask();
  // A finished task's panel: icon and disc at opacity 150, icon shown, tool parked.
  void closePanel(int i);

  // What each tool does, by its number: its work rule, run on every move with the tool in hand,
  // and its hints, started when it is picked up (the table is in Level_2_tools.cpp).
  struct ToolRule {
    int tool;                            // the tool's number: the row's label
    void (Level_2::*move)(eng::Vec2 t);  // a move with the tool in hand at t
    void (Level_2::*hints)();            // the hints started when it is picked up
    int hintCount;                       // how many hint helpers those use, from the first
  };
  static const ToolRule& ruleOf(int tool);
  void workTool(int n, eng::Vec2 t);
  void hammerMove(eng::Vec2 t);
  void hammerHints();
  void spongeMove(eng::Vec2 t);
  void spongeHints();
  void torchMove(eng::Vec2 t);
  void torchHints();
  void pumpMove(eng::Vec2 t);
  void pumpHints();
  void nozzleMove(eng::Vec2 t);
  void nozzleHints();
  void strikeDent(int k, eng::Vec2 at);
  void dentStep();
  void pumpTyre(bool front, eng::Vec2 valveAt);
  void tyreEnd(bool front);
  void fuelEnd();
  // True when the probe is within d of p on each axis.
  bool probeWithin(eng::Vec2 p, float d) const;
  void runSoundTimer(float seconds);

  int car_ = 1;
  std::unique_ptr<game::TapToPlace> easyTouch_;
};
