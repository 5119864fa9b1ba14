/*
 * Builds a dialog from a dim, a panel and listeners that take all input, and sees that its answer
 * is given once. The back key, or a button whose handler calls it, ends in finish(), which hides
 * the popup, calls the answer and leaves the node in the scene until its fingers are lifted;
 * onExit() answers no when the popup leaves without an answer. answered_ is the shared guard
 * between these paths, and fingersDown_ decides when leaveWhenNoTouchIsLeft() may remove the node.
 */
#include "screens/dialog_popup.h"

#include <algorithm>
#include <utility>

#include "app/sound.h"
#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/render/sprite.h"

using namespace eng;

namespace game {
namespace {

constexpr const char* kDimPicture = "Black_Bg.png";
constexpr const char* kPanelPicture = "Dialog_Panel.png";
constexpr const char* kTapSound = "tap button.mp3";
constexpr float kPopInSeconds = 0.3f;
constexpr float kPopInFrom = 0.3f;  // never 0, so a tap in the first frames still finds the buttons

// True when the node and every parent up to (not including) top are visible.
bool shownWithin(const Node* node, const Node* top) {
  for (; node && node != top; node = node->getParent())
    if (!node->isVisible()) return false;
  // A node that is not under top runs the loop out to null and counts as not shown.
  return node == top;
}

}  // namespace

DialogPopup::DialogPopup(std::string name, DialogAnswer answer)
    : name_(std::move(name)), answer_(std::move(answer)) {}

bool DialogPopup::show(const std::shared_ptr<DialogPopup>& popup) {
  Scene* scene = core().director().getRunningScene();
  if (!scene) {
    // Answers even without a scene, so the caller is not left waiting for a callback.
    popup->finish(false);
    return false;
  }
  scene->addChild(popup, kZOrder);
  return true;
}

void DialogPopup::buildFrame() {
  auto& director = core().director();
  Size visible = director.getVisibleSize();
  setPosition(director.getVisibleOrigin());
  setContentSize(visible);

  auto dim = Sprite::create(kDimPicture);
  Size dimSize = dim->getContentSize();
  // Guards the division when the picture has no size; the extra 2 % lets the dim reach past the
  // screen's edges.
  if (dimSize.width > 0 && dimSize.height > 0)
    dim->setScale(visible.width / dimSize.width * 1.02f, visible.height / dimSize.height * 1.02f);
  dim->setPosition(visible.width / 2, visible.height / 2);
  addChild(std::move(dim));

  auto panel = Sprite::create(kPanelPicture);
  panel->setPosition(visible.width / 2, visible.height / 2);
  panel->setScale(kPopInFrom);
  panel->runAction(easeBackInOut(scaleTo(kPopInSeconds, 1.0f)));
  // Children are placed from the panel's centre.
  auto centre = Node::create();
  Size ps = panel->getContentSize();
  centre->setPosition(ps.width / 2, ps.height / 2);
  panel_ = panel->addChild(std::move(centre));
  addChild(std::move(panel));

  auto touches = TouchListener::create();
  touches->setTakesAll(true);
  touches->onTouchesBegan = [this](const Touches& t) { onTouchesBegan(t); };
  touches->onTouchesEnded = [this](const Touches& t) { onTouchesEnded(t); };
  // A cancelled finger counts as lifted; otherwise its id would stay in fingersDown_ and the
  // answered popup would not leave the scene.
  touches->onTouchesCancelled = [this](const Touches& t) { onTouchesEnded(t); };
  addTouchListener(std::move(touches));
  auto keys = KeyListener::create();
  keys->setTakesAll(true);
  keys->onKeyReleased = [this](int key) {
    if (key == keys::back) finish(false);
  };
  keys_ = keys;
  addKeyListener(std::move(keys));
}

std::vector<std::string> DialogPopup::pictures() { return {kDimPicture, kPanelPicture}; }

Sprite* DialogPopup::addPicture(const std::string& file, Vec2 at, Node* parent) {
  auto s = Sprite::create(file);
  s->setPosition(at);
  return (parent ? parent : panel_)->addChild(std::move(s));
}

Sprite* DialogPopup::addButton(const std::string& file, Vec2 at, std::function<void()> onTap, Node* parent,
                               float scale) {
  Sprite* s = addPicture(file, at, parent);
  s->setScale(scale);
  buttons_.push_back({s, std::move(onTap), scale});
  return s;
}

std::vector<DialogPopup::ButtonPlace> DialogPopup::buttonPlaces() const {
  std::vector<ButtonPlace> places;
  for (const Button& b : buttons_) {
    if (!shownWithin(b.sprite, this)) continue;
    Size s = b.sprite->getContentSize();
    places.push_back({b.sprite->textureName(), b.sprite->convertToWorldSpace({s.width / 2, s.height / 2})});
  }
  return places;
}

void DialogPopup::onTouchesBegan(const Touches& touches) {
  // Noted before the early return below, so a finger that lands after the answer is also waited
  // for.
  for (const Touch* t : touches)
    if (std::find(fingersDown_.begin(), fingersDown_.end(), t->getId()) == fingersDown_.end())
      fingersDown_.push_back(t->getId());
  const std::uint64_t frame = core().director().getTotalFrames();
  if (answered_ || frame == lastTapFrame_) return;
  for (const Touch* t : touches) {
    for (const Button& b : buttons_) {
      if (!shownWithin(b.sprite, this)) continue;
      // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
      // space, not the sprite's.
      Vec2 p = b.sprite->getParent()->convertToNodeSpace(t->getLocation());
      if (!b.sprite->getBoundingBox().containsPoint(p)) continue;
      lastTapFrame_ = frame;
      playEffect(kTapSound);
      b.sprite->runAction(seq(scaleTo(0.1, 0.9f * b.scale), scaleTo(0.1, b.scale)));
      auto onTap = b.onTap;  // the handler may change the buttons
      onTap();
      return;
    }
  }
}

void DialogPopup::onTouchesEnded(const Touches& touches) {
  for (const Touch* t : touches) std::erase(fingersDown_, t->getId());
}

void DialogPopup::finish(bool yes) {
  if (answered_) return;
  // Set before the answer is called, so a finish() or onExit() caused by the answer does not
  // answer again.
  answered_ = true;
  answeredFrame_ = core().director().getTotalFrames();
  // The answer may drop the last other reference, for example by replacing the scene; this one
  // keeps the popup alive to the end of the call.
  auto keep = std::static_pointer_cast<DialogPopup>(shared_from_this());
  // Off the screen at once, and the keys go back to the screen; the touches stay taken for now.
  setVisible(false);
  if (keys_) keys_->setEnabled(false);
  if (getParent()) leaveWhenNoTouchIsLeft();
  if (answer_) {
    auto answer = std::move(answer_);
    answer(yes);
  }
}

void DialogPopup::leaveWhenNoTouchIsLeft() {
  schedule(
      [this](float) {
        // Answered in frame 100 with a finger down until frame 103, the popup stays through frames
        // 101 and 102 and goes on the first tick that finds the list empty.
        if (core().director().getTotalFrames() <= answeredFrame_ || !fingersDown_.empty()) return;
        unschedule("leave");
        removeFromParent();
      },
      0, kRepeatForever, 0, "leave");
}

void DialogPopup::onExit() {
  Layer::onExit();
  // Gone without an answer: the screen behind was replaced, or the game is closing.
  if (!answered_) {
    answered_ = true;
    if (answer_) {
      auto answer = std::move(answer_);
      answer(false);
    }
  }
}

}  // namespace game
