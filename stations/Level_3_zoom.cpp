// The zoomed wiring box of station 3: three cut wires, each left end to be dragged onto its own
// right end. When all three are joined the view closes by itself and the x-ray task is done.

#include <string>

#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/picture_names.h"
#include "engine/core/action.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/Level_3.h"
#include "stations/Level_3_tables.h"
#include "stations/mark_opacity.h"

using namespace eng;
using namespace level3;

bool Level_3::zoomOpen() const { return getChildByTag(kZoomTag) != nullptr; }

void Level_3::Create_Zoom_Layer() {
  if (zoomOpen()) return;  // built once per visit
  zoomLayer = addChild(Layer::create(), 1001, kZoomTag);
  zoomLayer->setPosition(game::gameLayerPosition());
  zoomHelper = game::addHelper(zoomLayer, 1001);

  auto add = [this](const std::string& file, Vec2 pos, bool mirrored = false) {
    auto* s = zoomLayer->addChild(Sprite::create(file), 0);
    s->setPosition(pos);
    s->setFlippedX(mirrored);
    return s;
  };
  zoomBackdrop = add("Black_Bg.png", kZoomCentre);
  zoomPanel = add("View_3_Zoom_Panel.png", kZoomCentre);
  wireBoxBacks[0] = add("View_3_Wire_Box_Back.png", kLeftBoxPos, true);
  for (int i = 0; i < 3; ++i) wireLeft[i] = add(game::numbered("View_3_Zoom_Wire_Left_", i + 1), kWireLeft[i]);
  wireBoxBacks[1] = add("View_3_Wire_Box_Back.png", kRightBoxPos);
  for (int i = 0; i < 3; ++i) wireRight[i] = add(game::numbered("View_3_Zoom_Wire_Right_", i + 1), kWireRight[i]);
  for (int i = 0; i < 3; ++i) {
    wireFull[i] = add(game::numbered("View_3_Zoom_Wire_Full_", i + 1), kWireFull[i]);
    wireFull[i]->setVisible(false);
  }
  // The fronts cover where the wires enter the boxes.
  wireBoxFronts[0] = add("View_3_Wire_Box_Front.png", kLeftBoxPos, true);
  wireBoxFronts[1] = add("View_3_Wire_Box_Front.png", kRightBoxPos);

  wireSpark = zoomLayer->addChild(ParticleSystem::create(kWireSparkFile), 200);
  game::park(wireSpark);
  wireSpark->stopSystem();

  zoomProbe = zoomLayer->addChild(Sprite::create("View_2_Hummer_Obj_2.png"), 50);
  game::park(zoomProbe);
  zoomProbe->setVisible(false);
  selectedWire = 0;
}

void Level_3::zoomTouchBegan(Vec2 z) {
  // Every matching end is handled, so a later one overrides the selection.
  for (int i = 1; i <= 3; ++i) {
    if (!wireLeft[i - 1]->getBoundingBox().containsPoint(z)) continue;
    zoomHelper->Tap_sound();
    selectedWire = i;
    wireSpark->setPosition(z);
    wireSpark->resetSystem();
  }
}

void Level_3::zoomTouchMoved(Vec2 z) {
  if (selectedWire < 1 || selectedWire > 3) return;
  int i = selectedWire - 1;
  wireSpark->setPosition(z);
  zoomProbe->setPosition(z);
  // Only the wire's own right end joins it.
  if (!zoomProbe->getBoundingBox().intersectsRect(wireRight[i]->getBoundingBox())) return;

  game::park(wireSpark);
  wireSpark->stopSystem();
  game::park(wireLeft[i]);
  game::park(wireRight[i]);
  wireFull[i]->setVisible(true);
  zoomHelper->parti_main(wireFull[i]->getPosition(), 0);
  wireLeft[i]->setOpacity(game::opacity::treated);
  bool all = true;
  for (Sprite* end : wireLeft) all = all && end->getOpacity() == game::opacity::treated;
  if (all) zoomSolved();
  selectedWire = 0;
}

void Level_3::zoomTouchEnded() {
  if (selectedWire < 1 || selectedWire > 3) return;
  // Only the spark moved: the child starts again from the left end.
  game::park(wireSpark);
  wireSpark->stopSystem();
  selectedWire = 0;
}

void Level_3::zoomSolved() {
  game::park(lensStencil);
  game::park(tools[kXray - 1]);
  game::park(hiddenPart);
  panelIcons[kXray - 1]->setOpacity(game::opacity::taskDone);
  panelIcons[kXray - 1]->setVisible(true);
  game::park(probe);
  panelDiscs[kXray - 1]->setOpacity(game::opacity::taskDone);

  zoomLayer->stopAllActions();
  zoomLayer->runAction(seq(delayTime(kZoomStay), scaleTo(kZoomShrink, 0.0f, 0.0f), callFunc([this] {
                             // The view and everything in it go with the next step.
                             zoomLayer = nullptr;
                             zoomHelper = nullptr;
                             zoomBackdrop = zoomPanel = nullptr;
                             for (auto& s : wireBoxBacks) s = nullptr;
                             for (auto& s : wireBoxFronts) s = nullptr;
                             for (auto& s : wireLeft) s = nullptr;
                             for (auto& s : wireRight) s = nullptr;
                             for (auto& s : wireFull) s = nullptr;
                             wireSpark = nullptr;
                             zoomProbe = nullptr;
                           }),
                           removeSelf()));
  completion(kBurstDelay[kXray]);
  setToucheOff(kZoomCloseGate);
}
