// The paint shop's three popups: the brush colour, the sticker and the rim colour. They share one
// layout (a backdrop, a frame, ten choices in two rows of five that pop in one after another, and
// a close button); a choice applies at once and the popup closes 0.3 s later.

#include <string>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "engine/core/action.h"
#include "engine/render/sprite.h"
#include "stations/Level_4.h"

using eng::Sprite;
using eng::Vec2;
using namespace level4;

void Level_4::Create_Car_Color_Popup() { buildPopup(PopupKind::colour); }
void Level_4::Create_Texture_Popup() { buildPopup(PopupKind::sticker); }
void Level_4::Create_Rymes_Color_Popup() { buildPopup(PopupKind::rim); }

void Level_4::buildPopup(PopupKind kind) {
  Popup& p = popup(kind);
  p = Popup{};
  p.layer = addChild(eng::Layer::create(), kPopupZ, popupTag(kind));
  p.layer->setPosition(game::gameLayerPosition());

  p.backdrop = p.layer->addChild(Sprite::create("Black_Bg.png"));
  p.backdrop->setPosition(kPopupLayout.backdrop);
  p.frame = p.layer->addChild(Sprite::create("View_4_Popup.png"));
  p.frame->setPosition(kPopupLayout.frame);

  // Paint colours are tinted squares, rim colours tinted wheels: a picture under the tint and one
  // over it, untinted.
  const bool swatches = kind != PopupKind::sticker;
  const bool rims = kind == PopupKind::rim;
  const char* under = rims ? "view_4_Panel_Back_Rim.png" : "view_4_Panel_Back_Color.png";
  const char* over = rims ? "view_4_Panel_Front_Rim.png" : "view_4_Panel_Front_Color.png";
  for (int k = 1; k <= kChoiceCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    Sprite* choice = nullptr;
    if (swatches) {
      choice = p.layer->addChild(Sprite::create(under));
      choice->setColor(game::colourAt(Common_Color_Code, k - 1));
    } else {
      choice = p.layer->addChild(Sprite::create("View_4_Panel_2_" + std::to_string(k) + ".png"));
    }
    choice->setScale(0);
    choice->stopAllActions();
    choice->runAction(eng::seq(eng::delayTime(kChoiceFirstDelay + kChoiceDelayStep * static_cast<float>(k - 1)),
                               eng::easeBackInOut(eng::scaleTo(kChoicePopTime, 1.0f))));
    if (swatches) {
      Sprite* overlay = choice->addChild(Sprite::create(over));
      overlay->setPosition(game::centreOf(choice));
      p.overlays[i] = overlay;
    }
    p.choices[i] = choice;
  }
  for (int k = 0; k < kChoiceCount; ++k) p.choices[k]->setPosition(kPopupLayout.choices[static_cast<std::size_t>(k)]);

  p.closeButton = p.layer->addChild(Sprite::create("Shop_Close.png"));
  p.closeButton->setPosition(kPopupLayout.close);

  closeGate(kPopupOpenGate);
}

void Level_4::touchPopup(PopupKind kind, Vec2 world) {
  Popup& p = popup(kind);
  // A popup on its way out takes no second choice, even if a touch gets through.
  if (!p.layer || p.closing) return;
  const Vec2 at = p.layer->convertToNodeSpace(world);

  if (p.closeButton->getBoundingBox().containsPoint(at)) {
    mainHelper->Tap_sound();
    mainHelper->Scale_in_out(p.closeButton);
    closePopup(p);
    return;
  }
  for (int k = 1; k <= kChoiceCount; ++k) {
    Sprite* choice = p.choices[k - 1];
    if (!choice->getBoundingBox().containsPoint(at)) continue;
    mainHelper->Tap_sound();
    mainHelper->Scale_in_out(choice);
    choose(kind, k);
    closePopup(p);
    return;
  }
}

void Level_4::choose(PopupKind kind, int k) {
  const int n = car_;
  switch (kind) {
    case PopupKind::colour:
      // The next strokes take this colour; the body's own tint stays.
      Paint_Brush->setColor(game::colourAt(Common_Color_Code, k - 1));
      break;
    case PopupKind::sticker:
      Car_Texture = k;
      carLayers.sticker->setTexture(game::stickerImage(n, k));
      carLayers.sticker->setVisible(true);
      mainHelper->parti_main(Body_Position[n], kBurstDelay);
      break;
    case PopupKind::rim:
      Car_Rymes_Color = k;
      carLayers.frontRim->setColor(game::colourAt(Common_Color_Code, k - 1));
      carLayers.backRim->setColor(game::colourAt(Common_Color_Code, Car_Rymes_Color - 1));
      mainHelper->parti_main(carLayers.frontWheel->getPosition(), kBurstDelay);
      mainHelper->parti_main_two(carLayers.backWheel->getPosition(), kBurstDelay);
      break;
  }
}

void Level_4::closePopup(Popup& p) {
  p.closing = true;
  closeGate(kPopupCloseTime);
  eng::Layer* layer = p.layer;
  layer->stopAllActions();
  layer->runAction(eng::seq(eng::delayTime(kPopupCloseTime), eng::callFunc([&p, layer] {
                              if (p.layer == layer) p = Popup{};
                            }),
                            eng::removeSelf()));
}
