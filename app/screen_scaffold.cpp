#include "app/screen_scaffold.h"

#include "app/screen_registry.h"
#include "engine/core/action.h"
#include "engine/core/context.h"

void ScreenLayer::setToucheOff(float delay) {
  if (touchListener_) touchListener_->setEnabled(false);
  unschedule("setTouche");
  scheduleOnce([this](float dt) { setTouche(dt); }, delay, "setTouche");
}

void ScreenLayer::setTouche(float dt) {
  if (touchListener_) touchListener_->setEnabled(dt != 0);
}

void ScreenLayer::enableKeypad() {
  if (keyListener_) keyListener_->setEnabled(true);
}

void ScreenLayer::registerTouchListener() {
  auto l = eng::TouchListener::create();
  l->onTouchesBegan = [this](const eng::Touches& t) { onTouchesBegan(t); };
  l->onTouchesMoved = [this](const eng::Touches& t) { onTouchesMoved(t); };
  l->onTouchesEnded = [this](const eng::Touches& t) { onTouchesEnded(t); };
  touchListener_ = l.get();
  addTouchListener(std::move(l));
}

void ScreenLayer::registerKeyListener() {
  scheduleOnce([this](float) { enableKeypad(); }, 1.0f, "enableKeypad");
  auto l = eng::KeyListener::create();
  l->onKeyReleased = [this](int code) { onKeyReleased(code); };
  keyListener_ = l.get();
  addKeyListener(std::move(l));
}

eng::Vec2 ScreenLayer::touchPoint(const eng::Touches& touches, const eng::Node* space) const {
  if (touches.empty()) return {};
  eng::Vec2 gl = touches.front()->getLocation();
  return (space ? space : this)->convertToNodeSpace(gl);
}

void ScreenLayer::gotoScene(std::shared_ptr<eng::Scene> scene, float fade) {
  auto& director = eng::core().director();
  if (fade > 0) director.replaceScene(std::move(scene), fade);
  else director.replaceScene(std::move(scene));
}

void ScreenLayer::gotoScreen(const std::string& name, float fade) { gotoScene(game::sceneFor(name), fade); }

void ScreenLayer::leaveAfter(float wait, const std::string& screen, float fade) {
  stopAllActions();
  runAction(eng::seq(eng::delayTime(wait), eng::callFunc([screen, fade] { gotoScreen(screen, fade); })));
}

namespace game {

eng::Vec2 parkingPoint() {
  auto& r = eng::core().random();
  std::uint32_t a = r.next32();
  std::uint32_t b = r.next32();
  return {9000.0f + static_cast<float>(a % 1000), 9000.0f + static_cast<float>(b % 1000)};
}

void park(eng::Node* node) {
  if (node) node->setPosition(parkingPoint());
}

}  // namespace game
