/*
 * Runs the station's touch play as a small state machine around selectedTool. A touch on an
 * untouched panel disc picks a tool up, a move shifts the tool and an unseen probe and hands over
 * to that tool's work rule, and a release normally puts the tool back. The rules test the probe
 * against the screws, the marks or the x-ray target and record progress in sprite opacities, which
 * later checks read back. Finished tasks meet in finishTask() and completion(), which count them
 * towards the next button. init() has to create carPart before setup() wraps it in the two clips.
 */
#include "stations/Level_3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <string>
#include <vector>

#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/sound.h"
#include "app/picture_names.h"
#include "app/run_options.h"
#include "engine/core/action.h"
#include "engine/render/animate.h"
#include "engine/render/clipping_node.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/Level_3_tables.h"
#include "stations/mark_opacity.h"
#include "stations/tap_to_place.h"

using namespace eng;
using namespace level3;

namespace {

std::vector<std::string> screwTurnFrames() {
  std::vector<std::string> frames;
  for (int f = 1; f <= kScrewTurnFrames; ++f) frames.push_back(game::numbered("View_3_Screw_Ani_", f));
  return frames;
}

// The square around a mark inside which the probe treats it.
Rect markSquare(Vec2 p) {
  // The mark is the centre: a mark at (300, 200) gives a square from (250, 150) to (350, 250).
  return {p.x - kMarkSquare / 2, p.y - kMarkSquare / 2, kMarkSquare, kMarkSquare};
}

}  // namespace

std::shared_ptr<Scene> Level_3::createScene() { return makeScene<Level_3>(); }

// Defined here, where TapToPlace is a complete type: the header only forward-declares it, and the
// unique_ptr members can't delete an incomplete type.
Level_3::~Level_3() = default;

std::vector<std::string> Level_3::pictures() {
  auto names = game::picturesStartingWith("View_3_");
  // The prefix View_3_ also matches the wire puzzle's pictures, which zoomPictures() lists;
  // without this they would be in both lists.
  std::erase_if(names, [](const std::string& n) { return n.starts_with("View_3_Zoom_") || n.starts_with("View_3_Wire_"); });
  return game::joined({names, {"Panel_Round_Common.png", "View_2_Hummer_Obj_2.png"}, helper_class::pictures(),
                       game::StationButtons::pictures()});
}

std::vector<std::string> Level_3::zoomPictures() {
  return game::joined({game::picturesStartingWith("View_3_Zoom_"), game::picturesStartingWith("View_3_Wire_"),
                       {"Black_Bg.png", "View_2_Hummer_Obj_2.png", eng::particlePictureOf(kWireSparkFile)}});
}

bool Level_3::init() {
  registerTouchListener();
  registerKeyListener();

  gameLayer = addChild(Layer::create());
  gameLayer->setPosition(game::gameLayerPosition());

  for (int i = 0; i < 3; ++i) {
    backgrounds[i] = gameLayer->addChild(Sprite::create(game::numbered("View_3_bg_", i + 1)), 0);
    backgrounds[i]->setPosition(kBackgroundPos);
  }
  // The garage's front and back walls come above the car part's shadow layer; the floor stays under all.
  backgrounds[0]->setLocalZOrder(2);
  backgrounds[2]->setLocalZOrder(2);

  mainHelper = game::addHelper(gameLayer, 1001);
  for (auto& h : hintHelpers) h = game::addHelper(gameLayer, 1001);

  // Order 2 keeps this picture below the clipped car part, which setup() adds at order 3.
  hiddenPart = gameLayer->addChild(Sprite::create("View_3_Car_Engage_2.png"), 2);
  hiddenPart->setPosition(kCarPartPos);

  // The lens takes the car part: it is held here only until setup() has put it in place.
  auto part = Sprite::create("View_3_Car_Engage.png");
  part->setPosition(kCarPartPos);
  carPart = part.get();
  setup();

  for (int i = 0; i < kToolCount; ++i) {
    panelSlots[i] = kPanelSlots[i];
    auto* disc = gameLayer->addChild(Sprite::create("Panel_Round_Common.png"), 10);
    disc->setPosition(panelSlots[i].x, panelSlots[i].y + kDiscDropHeight);
    panelDiscs[i] = disc;
    auto* icon = disc->addChild(Sprite::create(game::numbered("View_3_Panel_Obj_", i + 1)), 10);
    Size ds = disc->getContentSize();
    icon->setPosition(ds.width / 2, ds.height / 2);
    panelIcons[i] = icon;
    disc->stopAllActions();
    // Disc i waits 0.5 + 0.3 * i seconds and slides for 0.5, so the last of the four sets off at
    // 1.4 s and lands at 1.9 s.
    disc->runAction(seq(delayTime(kDiscFirstDelay + kDiscStagger * static_cast<float>(i)),
                        easeBackInOut(moveTo(kDiscSlideTime, panelSlots[i]))));
    tools[i] = gameLayer->addChild(Sprite::create(game::numbered("View_3_Move_Obj_", i + 1)), 15);
    tools[i]->setScale(1);
    tools[i]->setAnchorPoint({0.5f, 0.5f});
    game::park(tools[i]);
  }

  // As a child of the spray the cloud travels with the tool and is put away with it, so no other
  // code has to move it.
  sprayCloud = tools[kSpray - 1]->addChild(Sprite::create("View_3_Move_Obj_2_1.png"));
  sprayCloud->setPosition(kSprayCloudPos);
  sprayCloud->setVisible(true);
  std::vector<std::string> cloud{"View_3_Move_Obj_2_1.png", "View_3_Move_Obj_2_2.png"};
  sprayCloud->runAction(repeatForever(animate(cloud, kSprayCloudFrameTime)));

  // Serves purely as a hit box: the work rules read its position and bounding box, which being
  // invisible doesn't change. Each move with a tool in hand replaces the scale set below.
  probe = gameLayer->addChild(Sprite::create("View_2_Hummer_Obj_2.png"), 50);
  game::park(probe);
  probe->setScale(0.5f);
  probe->setVisible(false);

  // Added in turns (screw i, spray mark i, wipe mark i, turning screw i) as far as each kind goes:
  // the order they are drawn in.
  const int rounds = std::max({kScrewCount, kSprayMarkCount, kWipeMarkCount});
  for (int i = 0; i < rounds; ++i) {
    if (i < kScrewCount) screws[i] = carPart->addChild(Sprite::create("View_3_Screw_Main.png"), 0);
    if (i < kSprayMarkCount)
      sprayMarks[i] = carPart->addChild(Sprite::create(game::numbered("View_3_Spray_Dart_", i + 1)), 0);
    if (i < kWipeMarkCount)
      wipeMarks[i] = carPart->addChild(Sprite::create(game::numbered("View_3_Zadu_Dart_", i + 1)), 0);
    if (i < kScrewCount) {
      // Order 3 draws the turning screw over the still screws and the marks at order 0.
      screwTurns[i] = carPart->addChild(Sprite::create("View_3_Screw_Ani_1.png"), 3);
      screwTurns[i]->setVisible(false);
    }
  }
  for (int i = 0; i < kScrewCount; ++i) {
    screws[i]->setPosition(kScrews[i]);
    screwTurns[i]->setPosition(kScrewTurns[i]);
  }
  for (int i = 0; i < kSprayMarkCount; ++i) sprayMarks[i]->setPosition(kSprayMarks[i]);
  for (int i = 0; i < kWipeMarkCount; ++i) wipeMarks[i]->setPosition(kWipeMarks[i]);

  // Unlike the screws and marks this is a direct child of the game layer, so its position and box
  // compare with the probe's without conversion.
  xrayTarget = gameLayer->addChild(Sprite::create("View_3_Move_Obj_4_1.png"), 2);
  xrayTarget->setPosition(kXrayTargetPos);

  buttons.build(*this, *mainHelper, game::StationButtons::Next::afterTasks, 10, 10);
  // Without this call both tap helpers stay null, which is how the touch handlers know to call the
  // finger methods directly.
  if (game::runOptions().easyTouch) makeEasyTouch();
  return true;
}

void Level_3::setup() {
  // carPart is a plain pointer, so shared ownership is recovered from the node itself; some
  // shared_ptr must still hold the part when this runs.
  auto part = std::static_pointer_cast<Sprite>(carPart->shared_from_this());

  // The outer clip frames the car part by its whole rectangle (no alpha test).
  auto outer = ClippingNode::create(part);
  Size cs = carPart->getContentSize();
  outer->setContentSize({cs.width * carPart->getScaleX(), cs.height * carPart->getScaleY()});
  outer->setAnchorPoint({0.5f, 0.5f});
  // With its anchor in the middle and its centre at half the part's size, the clip's bottom-left
  // corner falls on the game layer's origin: 400 - 400 and 197 - 197. Points inside the clips
  // therefore equal game-layer points, which lets the part keep kCarPartPos and moveXray() place
  // the lens without converting.
  outer->setPosition(kOuterClipPos);
  outerClip = outer.get();

  // The inner clip cuts the lens out of the car part, so what lies below shows through it.
  auto stencil = Node::create();
  auto lens = Sprite::create("View_3_Move_Obj_4.png");
  lens->setAnchorPoint({0.5f, 0.5f});
  lens->setScale(kLensScale);
  lens->setPosition(0, 0);
  stencil->addChild(lens);
  // Kept so that moveXray() can shift the hole: the lens sits at this node's origin and goes along
  // with it.
  lensStencil = stencil.get();

  auto inner = ClippingNode::create(stencil);
  inner->setInverted(true);
  // Lens pixels at or below this alpha don't count as stencil; without the test the lens picture's
  // whole rectangle would be cut out.
  inner->setAlphaThreshold(kLensAlphaThreshold);
  inner->addChild(part);

  outer->addChild(inner);
  gameLayer->addChild(outer, 3);
}

// A position is relative to the node's parent, so it goes through world space by way of the
// parent, not the node itself. Direct children of the game layer, and nodes without a parent, give
// their position unchanged.
Vec2 Level_3::inGameLayer(const Node* node) const {
  const Node* parent = node->getParent();
  if (!parent || parent == gameLayer) return node->getPosition();
  return gameLayer->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

bool Level_3::soundTimerIdle() const { return hiddenPart->getNumberOfRunningActions() == 0; }

// The delay does nothing visible; it only keeps an action running for that long. Any other action
// put on hiddenPart would hold the sounds back too.
void Level_3::runSoundTimer(float seconds) { hiddenPart->runAction(delayTime(seconds)); }

// --- touches ---

void Level_3::onTouchesBegan(const Touches& touches) {
  if (touches.empty() || isReviewRunning) return;
  const int id = touches.front()->getId();
  if (zoomOpen()) {
    if (easyWires_) easyWires_->touchBegan(id, touchPoint(touches, zoomLayer));
    else zoomTouchBegan(touchPoint(touches, zoomLayer));
    return;
  }
  Vec2 s = touchPoint(touches);
  Vec2 t = touchPoint(touches, gameLayer);

  // Buttons are tested first, in screen coordinates, so a touch that hits one never picks up a
  // tool beneath it.
  if (buttons.tap(s, "Level_4") != game::StationButtons::Hit::none) return;
  if (easyTouch_) easyTouch_->touchBegan(id, t);
  else fingerDown(t);
}

void Level_3::fingerDown(Vec2 t) {
  // Every matching disc is handled, so a later one overrides the selection.
  for (int i = 1; i <= kToolCount; ++i) {
    Sprite* disc = panelDiscs[i - 1];
    // The opacity is also the lock: finishTask() changes it, so a finished tool's disc can't be
    // picked again.
    if (disc->getBoundingBox().containsPoint(t) && disc->getOpacity() == game::opacity::untouched) pickDisc(i, t);
  }
}

void Level_3::pickDisc(int tool, Vec2 t) {
  mainHelper->Tap_sound();
  selectedTool = tool;
  panelIcons[tool - 1]->setVisible(false);
  tools[tool - 1]->setPosition(t + kToolOffset);
  (this->*ruleOf(tool).hints)();
}

// Looks the tool up by index without a range check. Row 0 holds null method pointers, so callers
// must pass 1 to kToolCount before calling through the result.
const Level_3::ToolRule& Level_3::ruleOf(int tool) {
  static constexpr std::array<ToolRule, kToolCount + 1> kRules{{
      {},  // no tool
      {.tool = kScrewTool, .move = &Level_3::moveScrewTool, .hints = &Level_3::screwHints,
       .hintsHiddenOnRelease = kScrewCount},
      {.tool = kSpray, .move = &Level_3::moveSpray, .hints = &Level_3::sprayHints,
       .hintsHiddenOnRelease = kSprayMarkCount},
      {.tool = kWiper, .move = &Level_3::moveWiper, .hints = &Level_3::wiperHints,
       .hintsHiddenOnRelease = kWipeMarkCount},
      {.tool = kXray, .move = &Level_3::moveXray, .hints = &Level_3::xrayHints, .hintsHiddenOnRelease = 0},
  }};
  // Swapping two rows would give a tool another's behaviour, so the build fails if a label and its
  // index differ.
  static_assert(gamedata::numberedInOrder(kRules, &ToolRule::tool, 0),
                "one rule per tool of station 3, labelled in order after the unused row 0");
  static_assert(gamedata::noneAbove(kRules, &ToolRule::hintsHiddenOnRelease, static_cast<int>(std::extent_v<decltype(hintHelpers)>)),
                "a tool uses more hint helpers than the station has");
  return kRules[static_cast<std::size_t>(tool)];
}

void Level_3::blinkHint(int k, Vec2 at) { hint(k)->blink_hint_2(0, at.x, at.y); }

// Hint k belongs to screw k whichever screws are already out, so moveScrewTool() can hide the
// right one by the same number. The mark tools pair hints and marks in the same way.
void Level_3::screwHints() {
  for (int k = 1; k <= kScrewCount; ++k) blinkHint(k, inGameLayer(screws[k - 1]));
}

void Level_3::sprayHints() {
  for (int k = 1; k <= kSprayMarkCount; ++k) blinkHint(k, inGameLayer(sprayMarks[k - 1]));
}

void Level_3::wiperHints() {
  for (int k = 1; k <= kWipeMarkCount; ++k) blinkHint(k, inGameLayer(wipeMarks[k - 1]));
}

void Level_3::xrayHints() { blinkHint(1, xrayTarget->getPosition()); }

void Level_3::onTouchesMoved(const Touches& touches) {
  if (touches.empty() || isReviewRunning) return;
  const int id = touches.front()->getId();
  if (zoomOpen()) {
    if (easyWires_) easyWires_->touchMoved(id, touchPoint(touches, zoomLayer));
    else zoomTouchMoved(touchPoint(touches, zoomLayer));
    return;
  }
  if (easyTouch_) easyTouch_->touchMoved(id, touchPoint(touches, gameLayer));
  else fingerMoved(touchPoint(touches, gameLayer));
}

void Level_3::fingerMoved(Vec2 t) {
  // Also covers a drag that goes on after a rule has cleared selectedTool: the rest of that
  // gesture does nothing.
  if (selectedTool < 1 || selectedTool > kToolCount) return;
  tools[selectedTool - 1]->setPosition(t + kToolOffset);
  (this->*ruleOf(selectedTool).move)(t);
}

void Level_3::moveScrewTool(Vec2 t) {
  probe->setPosition(t + kProbe[kScrewTool].offset);
  probe->setScale(kProbe[kScrewTool].scale);
  for (int k = 1; k <= kScrewCount; ++k) {
    Sprite* screw = screws[k - 1];
    // Read before the screw is parked, because the particles below must appear where it was.
    Vec2 p = inGameLayer(screw);
    Vec2 q = probe->getPosition();
    // Both axes must be within 10, the limit included: a probe 5 across and 8 up from the screw
    // matches, one 11 across doesn't.
    if (std::fabs(q.x - p.x) > kScrewReach || std::fabs(q.y - p.y) > kScrewReach) continue;

    hint(k)->hide_hint();
    game::park(screw);
    // Marks the screw as out; screwStepEnd() reads this back to tell whether any are left.
    screw->setOpacity(game::opacity::treated);
    game::park(probe);
    Sprite* turn = screwTurns[k - 1];
    turn->setVisible(true);
    game::park(tools[kScrewTool - 1]);
    turn->stopAllActions();
    // Six frames of 0.15 s played twice take 1.8 s. The touch gate of 2 s outlasts that, so
    // screwStepEnd() has restored the icon before the next pick-up.
    turn->runAction(seq(repeat(animate(screwTurnFrames(), kScrewTurnFrameTime), kScrewTurnRounds),
                        moveTo(0, game::parkingPoint()), callFunc([this] { screwStepEnd(); })));
    float turnTime = kScrewTurnFrames * kScrewTurnFrameTime * kScrewTurnRounds;
    mainHelper->parti_main(p, turnTime);
    setToucheOff(kScrewGate);
    // The release that follows finds no tool in hand, so the icon comes back from screwStepEnd()
    // and not from fingerUp().
    selectedTool = 0;
    break;  // the probe is parked now: no other screw can match
  }
}

// Runs after each screw's turn. It gives the tool back first, since the next screw needs a new
// pick-up, and goes on to finish the task only when every screw is out.
void Level_3::screwStepEnd() {
  panelIcons[kScrewTool - 1]->setVisible(true);
  for (Sprite* s : screws)
    if (s->getOpacity() != game::opacity::treated) return;
  if (panelDiscs[kScrewTool - 1]->getOpacity() == game::opacity::taskDone) return;  // each task completes once
  finishTask(kScrewTool);
}

void Level_3::moveSpray(Vec2 t) { moveMarkTool(kSpray, t); }

void Level_3::moveWiper(Vec2 t) { moveMarkTool(kWiper, t); }

void Level_3::moveMarkTool(int tool, Vec2 t) {
  const ProbeRule& rule = kProbe[tool];
  probe->setPosition(t + rule.offset);
  probe->setScale(rule.scale);
  bool spray = tool == kSpray;
  // The spray sounds on any move, over a mark or not, while the wiper waits below until it touches
  // one.
  if (spray && soundTimerIdle()) {
    game::playEffect("Spray.mp3");
    runSoundTimer(kSpraySoundGap);
  }
  Sprite** marks = spray ? sprayMarks : wipeMarks;
  int count = spray ? kSprayMarkCount : kWipeMarkCount;
  for (int k = 1; k <= count; ++k) {
    Sprite* mark = marks[k - 1];
    Vec2 p = inGameLayer(mark);
    // There is no break after a match, so one move can fade several marks whose squares the
    // probe's box meets.
    if (!probe->getBoundingBox().intersectsRect(markSquare(p))) continue;
    hint(k)->hide_hint();
    if (!spray && soundTimerIdle()) {
      game::playEffect("towel.mp3");
      runSoundTimer(kWiperSoundGap);
    }
    // The move that brings a mark down to the removed opacity doesn't park it; the next
    // overlapping move does. From 255 to 0 in steps of 5 that means 51 fading moves and one more.
    if (mark->getOpacity() > game::opacity::removed) {
      game::fadeMark(mark, kMarkFadeStep);
      continue;
    }
    game::park(mark);
    mainHelper->parti_main(p, 0);
    bool all = true;
    // Parked marks keep their removed opacity, so they still count here.
    for (int j = 0; j < count; ++j) all = all && marks[j]->getOpacity() == game::opacity::removed;
    if (all && panelDiscs[tool - 1]->getOpacity() != game::opacity::taskDone) {
      game::park(probe);
      // Cleared so that the rest of the drag and its release are ignored; finishTask() puts the
      // tool and icon back instead.
      selectedTool = 0;
      finishTask(tool);
      return;
    }
  }
}

void Level_3::moveXray(Vec2 t) {
  const ProbeRule& rule = kProbe[kXray];
  probe->setPosition(t + rule.offset);
  probe->setScale(rule.scale);
  // The same offset as the tool sprite's, so the hole stays under the lens picture while it is
  // dragged.
  lensStencil->setPosition(t + kToolOffset);
  if (!probe->getBoundingBox().intersectsRect(xrayTarget->getBoundingBox())) return;

  hint(1)->hide_hint();
  lensStencil->setPosition(kXrayFoundPos);
  tools[kXray - 1]->setPosition(kXrayFoundPos);
  game::playEffect("x-ray.mp3");
  // With no tool in hand the release leaves the lens on the target, and further moves can't start
  // the opening again.
  selectedTool = 0;
  mainHelper->parti_main(xrayTarget->getPosition(), 0);
  // Touches stay off for 1 s, as long as the puzzle takes to open, so nothing else can be picked
  // up in between.
  setToucheOff(kXrayGate);
  scheduleOnce([this](float) { Create_Zoom_Layer(); }, kZoomOpenDelay, "Create_Zoom_Layer");
}

void Level_3::onTouchesEnded(const Touches& touches) {
  if (touches.empty() || isReviewRunning) return;
  const int id = touches.front()->getId();
  if (zoomOpen()) {
    if (easyWires_) easyWires_->touchEnded(id, touchPoint(touches, zoomLayer));
    else zoomTouchEnded();
    return;
  }
  if (easyTouch_) easyTouch_->touchEnded(id, touchPoint(touches, gameLayer));
  else fingerUp();
}

void Level_3::fingerUp() {
  // The x-ray tool stays where it was left, still in hand; the others go back to the panel.
  if (selectedTool < 1 || selectedTool > kToolCount) return;
  // Zero doubles as the signal to leave the tool lying, which is why the x-ray row has it although
  // that tool does show a hint.
  const int hints = ruleOf(selectedTool).hintsHiddenOnRelease;
  if (hints == 0) return;
  for (int k = 1; k <= hints; ++k) hint(k)->hide_hint();
  panelIcons[selectedTool - 1]->setVisible(true);
  game::park(tools[selectedTool - 1]);
  selectedTool = 0;
}

void Level_3::onKeyReleased(int keyCode) {
  if (!isBackKey(keyCode)) return;
  gotoScreen(game::kStationBackScreen, game::kStationLeaveFade);
}

// --- tasks ---

void Level_3::finishTask(int tool) {
  panelIcons[tool - 1]->setOpacity(game::opacity::taskDone);
  // The icon has been hidden since the pick-up, or was already shown again by screwStepEnd().
  panelIcons[tool - 1]->setVisible(true);
  game::park(tools[tool - 1]);
  panelDiscs[tool - 1]->setOpacity(game::opacity::taskDone);
  completion(kBurstDelay[tool]);
}

void Level_3::completion(float burstDelay) {
  // Counts calls, not tools, so each caller must see that its task finishes once; the screw and
  // mark rules check the disc's opacity for that.
  ++tasksDone;
  // An exact match, so the button and the burst come once, with the fourth task. If the wiper
  // finishes last, the burst is given a delay of 1 s.
  if (tasksDone != kToolCount) return;
  buttons.next->setVisible(true);
  mainHelper->parti_full_main(burstDelay);
}
