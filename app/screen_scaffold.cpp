/*
 * Gives screens their touch and key listeners, a timed touch gate and a way out that works once.
 * The state in exit_ goes from open to left, or through claimed when beginLeaving reserves the
 * exit, and never back. Requests pass through takeExit, which closes the listeners before the next
 * scene is built or the wait begins. The parking helpers at the end are independent of that and
 * work on plain positions.
 */
#include "app/screen_scaffold.h"

#include "app/screen_registry.h"
#include "engine/core/action.h"
#include "engine/core/context.h"

void ScreenLayer::setToucheOff(float delay) {
  ++gateClosings_;
  if (touchListener_) touchListener_->setEnabled(false);
  // Only the latest closing may reopen the gate: closed for 1 s and, half a second later, for 3 s,
  // it opens 3.5 s after the first closing, not after 1 s.
  unschedule("setTouche");
  scheduleOnce([this](float dt) { setTouche(dt); }, delay, "setTouche");
}

void ScreenLayer::setTouche(float dt) {
  if (touchListener_) touchListener_->setEnabled(dt != 0 && !isLeaving());
}

void ScreenLayer::enableKeypad() {
  // closeListeners does not cancel the timer set by registerKeyListener, so this test keeps the
  // keys off when the screen is left within its first second.
  if (keyListener_ && !isLeaving()) keyListener_->setEnabled(true);
}

void ScreenLayer::registerTouchListener() {
  auto l = eng::TouchListener::create();
  l->onTouchesBegan = [this](const eng::Touches& t) { onTouchesBegan(t); };
  l->onTouchesMoved = [this](const eng::Touches& t) { onTouchesMoved(t); };
  l->onTouchesEnded = [this](const eng::Touches& t) { onTouchesEnded(t); };
  // The pointer is taken before ownership moves on; the member only observes the listener and must
  // not delete it.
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

void ScreenLayer::closeListeners() {
  ++gateClosings_;
  unschedule("setTouche");
  if (touchListener_) touchListener_->setEnabled(false);
  if (keyListener_) keyListener_->setEnabled(false);
}

bool ScreenLayer::takeExit() {
  // A claimed exit still passes here, which lets the step that called beginLeaving make its one
  // request through gotoScreen or leaveAfter. leaveByButton is refused in that state, because it
  // tests isLeaving first.
  if (exit_ == Exit::left) return false;
  exit_ = Exit::left;
  closeListeners();
  return true;
}

bool ScreenLayer::leaveByButton(float wait, const std::string& screen, float fade) {
  if (isLeaving()) return false;
  // The reopening scheduled here is cancelled again when leaveAfter closes the listeners, so the
  // gate stays shut after the wait. Both calls count, and touchGateClosings rises by two.
  setToucheOff(wait);
  return leaveAfter(wait, screen, fade);
}

bool ScreenLayer::beginLeaving() {
  if (exit_ != Exit::open) return false;
  exit_ = Exit::claimed;
  closeListeners();
  return true;
}

namespace {
void replaceWith(const std::string& name, float fade) {
  auto& director = eng::core().director();
  if (fade > 0) director.replaceScene(game::sceneFor(name), fade);
  else director.replaceScene(game::sceneFor(name));
}
}  // namespace

bool ScreenLayer::gotoScreen(const std::string& name, float fade) {
  if (!takeExit()) return false;
  replaceWith(name, fade);
  return true;
}

bool ScreenLayer::leaveAfter(float wait, const std::string& screen, float fade) {
  if (!takeExit()) return false;
  // Older actions must stop before the wait is started, or the wait would be stopped with them.
  // The callback holds its own copy of the name, and the next scene is built only when the wait is
  // over.
  stopAllActions();
  runAction(eng::seq(eng::delayTime(wait), eng::callFunc([screen, fade] { replaceWith(screen, fade); })));
  return true;
}

namespace game {

eng::Vec2 parkingPoint() {
  auto& r = eng::core().random();
  std::uint32_t a = r.next32();
  std::uint32_t b = r.next32();
  // Draws of 12345 and 7 give (9345, 9007). Both coordinates stay from 9000 up to 9999, the range
  // isParked tests for.
  return {9000.0f + static_cast<float>(a % 1000), 9000.0f + static_cast<float>(b % 1000)};
}

void park(eng::Node* node) {
  if (node) node->setPosition(parkingPoint());
}

bool isParked(const eng::Node* node) {
  const eng::Vec2 p = node->getPosition();
  return p.x >= 9000 && p.x < 10000 && p.y >= 9000 && p.y < 10000;
}

}  // namespace game
