/*
 * Builds the station as a tree of sprites and turns touches into one tool in hand. init fixes the
 * car number first, then builds the car, panel, tools, gauges and marks, later steps hanging nodes
 * on earlier ones. After that, touches run through fingerDown, fingerMoved and fingerUp, either
 * directly or by way of easy touch, and selectedTool links the three, with 0 for an empty hand.
 * Progress is kept in the nodes themselves: the opacity of discs and marks tells what is still to
 * be done.
 */
#include "stations/Level_2.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/sound.h"
#include "app/picture_names.h"
#include "app/run_options.h"
#include "engine/core/action.h"
#include "engine/core/log.h"
#include "engine/render/animate.h"
#include "engine/render/sprite.h"
#include "stations/mark_opacity.h"
#include "stations/tap_to_place.h"

using eng::Sprite;
using eng::Vec2;
using namespace level2;

std::shared_ptr<eng::Scene> Level_2::createScene() { return makeScene<Level_2>(); }

// The destructor is defaulted here and not in the header, because the header only forward-declares
// TapToPlace and the unique_ptr needs the full type to delete it.
Level_2::~Level_2() = default;

namespace {
constexpr const char* kBackgroundImage = "View_4_Bg.png";
constexpr const char* kValveImage = "Car_Wheel_3.png";
constexpr const char* kTyreCoverImage = "Car_Wheel_1.png";
constexpr const char* kPanelDiscImage = "Panel_Round_Common.png";
}  // namespace

std::vector<std::string> Level_2::pictures() {
  // Being static, this has no station to ask and so reads Which_Car, not car_. The prefix takes in
  // tools, icons, marks and gauges; a picture named otherwise must be listed by hand.
  return game::joined({game::picturesStartingWith("View_2_"),
                       {kBackgroundImage, kValveImage, kTyreCoverImage, kPanelDiscImage},
                       game::carPictures(Which_Car), helper_class::pictures(), game::StationButtons::pictures()});
}

bool Level_2::init() {
  car_ = game::carInGarage("Level_2");

  registerTouchListener();
  registerKeyListener();

  background = addChild(Sprite::create(kBackgroundImage), 0);
  background->setPosition(game::viewPosition(568, 320));

  gameLayer = addChild(eng::Layer::create(), 0);
  gameLayer->setPosition(game::gameLayerPosition());

  mainHelper = game::addHelper(gameLayer, 1001);
  for (auto*& h : hintHelpers) h = game::addHelper(gameLayer, 1001);

  buildCar();

  // The probe stays invisible; only its position counts. As a child of gameLayer it shares the
  // coordinates that markPosition and valvePosition return.
  probe = gameLayer->addChild(Sprite::create("View_2_Hummer_Obj_2.png"), 50);
  game::park(probe);
  probe->setScale(0.5f);
  probe->setVisible(false);

  // buildPanel creates the tool sprites that buildTools then gives anchors and children, and
  // buildMarks needs the body made by buildCar.
  buildPanel();
  buildTools();
  buildGauges();
  buildMarks();

  buttons.build(*this, *mainHelper, game::StationButtons::Next::afterTasks, 10, 10);

  selectedTool = 0;
  tasksDone = 0;
  dentInWork = 0;
  weldSoundId = 0;
  if (game::runOptions().easyTouch) easyTouch_ = makeEasyTouch();
  return true;
}

void Level_2::buildCar() {
  const int n = car_;
  carLayers = game::addCar(gameLayer, 0, n, {0.5f, 0.5f});
  carLayers.body->setPosition(kCarStartX, carTargets[n].y);

  // Each wheel carries a valve (turning with it) and has a tyre cover over it (not turning).
  // Inside the car the front wheel and its cover come before the back wheel and its cover:
  // re-adding the back wheel (a new z counts as a new adding) puts it after the front cover.
  frontValve = carLayers.frontWheel->addChild(Sprite::create(kValveImage), 0);
  frontValve->setPosition(kValveOnWheel);
  frontTyreCover = carLayers.body->addChild(Sprite::create(kTyreCoverImage), 0);
  frontTyreCover->setPosition(Car_Front_Wheel[n].x, Car_Front_Wheel[n].y - kTyreCoverDrop);
  carLayers.backWheel->setLocalZOrder(0);
  backValve = carLayers.backWheel->addChild(Sprite::create(kValveImage), 0);
  backValve->setPosition(kValveOnWheel);
  backTyreCover = carLayers.body->addChild(Sprite::create(kTyreCoverImage), 0);
  backTyreCover->setPosition(Car_Back_Wheel[n].x, Car_Back_Wheel[n].y - kTyreCoverDrop);

  for (Sprite* wheel : {carLayers.frontWheel, carLayers.backWheel}) {
    wheel->stopAllActions();
    // 720 degrees is two full turns, which brings each valve back to its built angle just as the
    // body stops, since both actions last kDriveInTime.
    wheel->runAction(eng::rotateBy(kDriveInTime, kDriveInWheelTurn));
  }
  carLayers.body->stopAllActions();
  carLayers.body->runAction(eng::moveTo(kDriveInTime, carTargets[n]));
}

void Level_2::buildPanel() {
  for (int i = 0; i < kToolCount; ++i) {
    panelSlots[i] = kPanelSlots[i];
    Sprite* disc = gameLayer->addChild(Sprite::create(kPanelDiscImage), 5);
    disc->setPosition(panelSlots[i].x, panelSlots[i].y + kDiscDropHeight);
    panelDiscs[i] = disc;
    Sprite* icon = disc->addChild(Sprite::create(game::numbered("View_2_Panel_Obj_", i + 1)), 0);
    icon->setPosition(game::centreOf(disc));
    panelIcons[i] = icon;
    disc->stopAllActions();
    // The first disc leaves after 0.5 s and the last after 0.5 + 4 * 0.3 = 1.7 s, landing at 2.2
    // s, shortly before the car stops at 2.5 s.
    disc->runAction(eng::seq(eng::delayTime(kDiscFirstDelay + kDiscDelayStep * i),
                             eng::easeBackInOut(eng::moveTo(kDiscDropTime, panelSlots[i]))));
    tools[i] = gameLayer->addChild(Sprite::create(game::numbered("View_2_Move_obj_", i + 1)), 10);
    game::park(tools[i]);
    tools[i]->setScale(1);
  }
}

void Level_2::buildTools() {
  // kToolReach is indexed by tool number, with row 0 for no tool, hence i + 1. The anchor is the
  // point of the picture that lands on finger plus handOffset.
  for (int i = 0; i < kToolCount; ++i) tools[i]->setAnchorPoint(kToolReach[i + 1].anchor);

  weldFlame = tools[kTorch - 1]->addChild(Sprite::create("View_2_Move_obj_3_Ani_1.png"), 0);
  weldFlame->setPosition(kWeldFlameAt);
  weldFlame->runAction(eng::repeatForever(
      eng::animate(std::vector<std::string>{"View_2_Move_obj_3_Ani_1.png", "View_2_Move_obj_3_Ani_2.png"}, kAnimationFrameTime)));

  fuelFlow = tools[kNozzle - 1]->addChild(Sprite::create("View_2_Move_obj_5_Ani_1.png"), -1);
  fuelFlow->setPosition(kFuelFlowAt);
  fuelFlow->setVisible(false);
  fuelFlow->runAction(eng::repeatForever(eng::animate(
      std::vector<std::string>{"View_2_Move_obj_5_Ani_1.png", "View_2_Move_obj_5_Ani_2.png", "View_2_Move_obj_5_Ani_3.png"},
      kAnimationFrameTime)));
}

void Level_2::buildGauges() {
  airMeter = gameLayer->addChild(Sprite::create("View_2_Move_obj_4_Air_meter.png"), 25);
  airMeter->setPosition(kGaugePosition);
  airMeter->setVisible(false);
  airNeedle = airMeter->addChild(Sprite::create("View_2_Move_obj_4_Air_meter_Fork.png"), 25);
  airNeedle->setAnchorPoint(kAirNeedleAnchor);
  airNeedle->setPosition(kAirNeedleAt);
  airNeedle->setRotation(kAirNeedleStart);

  fuelMeter = gameLayer->addChild(Sprite::create("View_2_Move_obj_5_Meter.png"), 25);
  fuelMeter->setPosition(kGaugePosition);
  fuelMeter->setVisible(false);
  fuelMeterFace = fuelMeter->addChild(Sprite::create("View_2_Move_obj_5_Meter_Ani_1.png"), 0);
  fuelMeterFace->setPosition(game::centreOf(fuelMeter));
  fuelNeedle = fuelMeter->addChild(Sprite::create("View_2_Move_obj_5_Meter_Fork.png"), 0);
  fuelNeedle->setPosition(kFuelNeedleAt);
  fuelNeedle->setAnchorPoint(kFuelNeedleAnchor);
  fuelNeedle->setRotation(kFuelNeedleBuilt);
}

void Level_2::buildMarks() {
  const MarkRow& row = markTable[car_];
  // Marks are children of the body and so travel with it while it drives in. Their opacity is also
  // their state: the tool rules read it to see what is left to do.
  auto addMark = [this](const std::string& image, Vec2 at) {
    Sprite* mark = carLayers.body->addChild(Sprite::create(image), 0);
    mark->setPosition(at);
    mark->setRotation(0);
    mark->setScale(1);
    mark->setOpacity(game::opacity::untouched);
    return mark;
  };
  // Added in turns (dent k, dirt mark k, weld spot k) as far as each kind goes: the order they are
  // drawn in.
  for (int k = 1; k <= std::max({kDentCount, kDirtCount, kWeldCount}); ++k) {
    // With two dents, four dirt marks and five weld spots, turns 1 and 2 add all three kinds,
    // turns 3 and 4 dirt and weld, turn 5 a weld spot alone.
    if (k <= kDentCount) dentMarks[k - 1] = addMark(game::numbered("View_2_Hummer_Obj_", k), row.dents[k - 1]);
    if (k <= kDirtCount) dirtMarks[k - 1] = addMark(game::numbered("View_2_Sponge_Dart_", k), row.dirt[k - 1]);
    if (k <= kWeldCount) weldMarks[k - 1] = addMark(game::numbered("View_2_Welding_Obj_", k), row.welds[k - 1]);
  }
  fuelCap = addMark("View_2_Fuel_obj.png", row.fuelCap);
}

// Goes from body to world to game layer. The result is right only for the moment, as the body may
// be moving, so callers ask again on each move.
Vec2 Level_2::markPosition(const Sprite* mark) const {
  return gameLayer->convertToNodeSpace(carLayers.body->convertToWorldSpace(mark->getPosition()));
}

// Converts through the wheel, since the valve turns with it; going through the body would miss
// that rotation.
Vec2 Level_2::valvePosition(const Sprite* valve) const {
  const eng::Node* wheel = valve->getParent();
  return gameLayer->convertToNodeSpace(wheel->convertToWorldSpace(valve->getPosition()));
}

// --- touches ---

void Level_2::onTouchesBegan(const eng::Touches& touches) {
  if (touches.empty()) return;
  const Vec2 t = touchPoint(touches, gameLayer);
  const Vec2 s = touchPoint(touches);
  if (isReviewRunning) return;

  if (buttons.tap(s, "Level_3") != game::StationButtons::Hit::none) return;
  if (easyTouch_) easyTouch_->touchBegan(touches.front()->getId(), t);
  else fingerDown(t);
}

void Level_2::fingerDown(Vec2 t) {
  // Every disc under the finger is handled: where discs overlap, the last one ends up in hand.
  for (int i = 1; i <= kToolCount; ++i) {
    Sprite* disc = panelDiscs[i - 1];
    // A finished task's disc has opacity taskDone and fails this test, which keeps the task from
    // being started again.
    if (disc->getBoundingBox().containsPoint(t) && disc->getOpacity() == game::opacity::untouched) pickTool(i, t);
  }
}

void Level_2::onTouchesMoved(const eng::Touches& touches) {
  if (touches.empty()) return;
  const Vec2 t = touchPoint(touches, gameLayer);
  if (isReviewRunning) return;
  if (easyTouch_) easyTouch_->touchMoved(touches.front()->getId(), t);
  else fingerMoved(t);
}

void Level_2::fingerMoved(Vec2 t) {
  // A rule may have set selectedTool to 0 with the finger still down; the rest of that drag then
  // does nothing.
  if (selectedTool < 1 || selectedTool > kToolCount) return;
  // The tool follows the finger before its rule runs, so a rule that places or parks the tool has
  // the last word.
  tools[selectedTool - 1]->setPosition(t + kToolReach[selectedTool].handOffset);
  workTool(selectedTool, t);
}

void Level_2::onTouchesEnded(const eng::Touches& touches) {
  if (touches.empty()) return;
  if (isReviewRunning) return;
  if (easyTouch_) easyTouch_->touchEnded(touches.front()->getId(), touchPoint(touches, gameLayer));
  else fingerUp();
}

void Level_2::fingerUp() {
  if (selectedTool < 1 || selectedTool > kToolCount) return;
  dropTool(selectedTool);
}

void Level_2::onKeyReleased(int keyCode) {
  if (!isBackKey(keyCode)) return;
  gotoScreen(game::kStationBackScreen, game::kStationLeaveFade);
}

void Level_2::pickTool(int i, Vec2 t) {
  mainHelper->Tap_sound();
  panelIcons[i - 1]->setVisible(false);
  tools[i - 1]->setPosition(t + kToolReach[i].handOffset);
  startHints(i);
  selectedTool = i;
}

void Level_2::dropTool(int n) {
  game::stopEffect(weldSoundId);
  panelIcons[n - 1]->setVisible(true);
  game::park(tools[n - 1]);
  selectedTool = 0;
  for (int k = 1; k <= ruleOf(n).hintCount; ++k) hintHelpers[k - 1]->hide_hint();
}

void Level_2::completeTask() {
  ++tasksDone;
  // An exact match, so the button and the burst come once; this relies on each tool reporting its
  // task a single time.
  if (tasksDone == kToolCount) {
    buttons.next->setVisible(true);
    mainHelper->parti_full_main(1.0f);
  }
}

void Level_2::closePanel(int i) {
  panelIcons[i - 1]->setOpacity(game::opacity::taskDone);
  panelIcons[i - 1]->setVisible(true);
  game::park(tools[i - 1]);
  // This opacity is what locks the panel slot: fingerDown and easy touch pick only discs that are
  // still untouched.
  panelDiscs[i - 1]->setOpacity(game::opacity::taskDone);
}
