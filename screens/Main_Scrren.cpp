/*
 * Builds the title screen and drives it by timers and taps. init() lays out two groups of nodes,
 * some directly on the screen and others on gameLayer, and a tap is tested in the coordinates of
 * its target's group. The entrance movements run first, then first_effect() starts the idle
 * pulses, and touch_true() lets taps in by clearing busy. The more-apps icon walks through
 * iconOrder, a shuffled list of app numbers; iconIndex is the shared position that
 * Icon_Change_Method() advances and openLink() reads. More_App_Link must be filled before init(),
 * or there is no icon to rotate.
 */
#include "screens/Main_Scrren.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/picture_names.h"
#include "app/run_options.h"
#include "app/sound.h"
#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "gamedata/menu_tables.h"
#include "screens/loading_picture.h"

using namespace eng;

namespace {

// The car that drives in, and what rides on it (in the car's own coordinates).
constexpr Vec2 kCarStart{-500, 10};
constexpr Vec2 kCarStop{368, 10};
// The car covers 868 units (from -500 to 368) in this time, and the wheels turn 720 degrees in the
// same time, so both come to rest together.
constexpr float kCarDriveSeconds = 10;
struct CarPart {
  const char* image;
  Vec2 at;
};
constexpr CarPart kCarParts[] = {
    {"MS_Car_Boy.png", gamedata::kMenuCarBoyAt},
    {"MS_Car_Glass.png", gamedata::kMenuCarGlassAt},
    {"MS_Car_Wheel.png", gamedata::kMenuCarFrontWheelAt},
    {"MS_Car_Wheel.png", gamedata::kMenuCarBackWheelAt},
};
// Entries from this index to the end are the ones init() rotates, so a part that must not turn
// belongs before the wheels, with this index raised to match.
constexpr int kFirstWheelPart = 2;

// The intro: when each element pops up (seconds after the build), each in 0.5 s.
constexpr float kTitleDropDelay = 0.25f;
constexpr float kRaysPopDelay = 1.0f;
constexpr float kPlayPopDelay = 0.5f;
constexpr float kSoundPopDelay = 0.75f;
constexpr float kMoreAppPopDelay = 1.0f;
constexpr float kPopSeconds = 0.5f;

// Taps are ignored this long after the build, and after each accepted tap.
constexpr float kIntroBusySeconds = 3.5f;
constexpr float kTitleBusySeconds = 2.25f;
// As long as one press(), 0.2 + 0.2 s, so the button is back at full size when taps count again.
constexpr float kButtonBusySeconds = 0.4f;
// Must come after the last pop-up has ended (1.0 + 0.5 = 1.5 s), because the idle pulses started
// then also drive the scale.
constexpr float kFirstEffectDelay = 2.0f;

// The icon shows the next app every 6 s, the first change 5 s after the build.
constexpr float kIconFirstChange = 5.0f;
constexpr float kIconInterval = 6.0f;
constexpr unsigned kIconChanges = 10000;

constexpr const char* kTapSound = "tap button.mp3";
constexpr const char* kTitleSound = "Title.mp3";
constexpr const char* kMusic = "bg_music.mp3";
constexpr const char* kBackgroundImage = "MS_Bg.png";
constexpr const char* kTitleImage = "MS_Title.png";
constexpr const char* kCharImage = "Sp_Char.png";
constexpr const char* kCharBlinkImage = "Sp_Char_EB.png";
constexpr const char* kCarImage = "MS_Car.png";
constexpr const char* kRaysImage = "MS_Rays.png";
constexpr const char* kPlayImage = "Main_Scrren_Play_1.png";
constexpr const char* kSoundOnImage = "MS_Sound_on.png";
constexpr const char* kSoundOffImage = "MS_Sound_off.png";
// Used only for decoding ahead; the order shown is counted from More_App_Link, so the two have to
// grow together when an app is added.
constexpr int kAppCount = 7;  // pictures of the apps behind the more-apps icon

Sprite* addSprite(Node* parent, const std::string& image, Vec2 at, int z = 0, Vec2 anchor = {0.5f, 0.5f}) {
  auto s = Sprite::create(image);
  s->setAnchorPoint(anchor);
  s->setPosition(at);
  return parent->addChild(std::move(s), z);
}

// Waits, then scales from 0 to 1 with the back-in-out overshoot.
void popUp(Node* node, float delay) {
  node->setScale(0);
  node->runAction(seq(delayTime(delay), easeBackInOut(scaleTo(kPopSeconds, 1.0f))));
}

// One press: 0.9 and back in 0.2 s each.
void press(Node* node) { node->runAction(seq(scaleTo(0.2, 0.9f), scaleTo(0.2, 1.0f))); }

// An idle pulse repeated for ever: a short random wait, 0.9 and back in 0.5 s each, then a rest.
void idlePulse(Node* node, float rest) {
  // Drawn once per call, so a node keeps its own rhythm while the nodes drift apart. For the title
  // (rest 1.0) a cycle is a wait of 0.8 to 1.0 s + 0.5 + 0.5 + 1.0 = 2.8 to 3.0 s.
  float wait = 0.8f + 0.2f * core().random().uniform01();
  node->runAction(repeatForever(seq(delayTime(wait), scaleTo(0.5, 0.9f), scaleTo(0.5, 1.0f), delayTime(rest))));
}

// The point must be in the coordinates of the node's parent, as the bounding box is. A null node
// is never hit, which covers moreAppFrame when links are off.
bool hit(const Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

}  // namespace

std::string Main_Scrren::iconImage(int k) { return "More_App_Icon_" + std::to_string(k) + ".png"; }

std::vector<std::string> Main_Scrren::pictures() {
  std::vector<std::string> names{kBackgroundImage, kTitleImage, kCharImage, kCharBlinkImage, kCarImage,
                                 kRaysImage,       kPlayImage,  kSoundOnImage, kSoundOffImage};
  for (const CarPart& part : kCarParts) names.emplace_back(part.image);
  for (int k = 0; k <= kAppCount; ++k) names.push_back(iconImage(k));
  return game::joined({names, helper_class::pictures()});
}

bool Main_Scrren::init() {
  helper = game::addHelper(this, 1010);

  registerTouchListener();
  registerKeyListener();

  bgSprite = addSprite(this, kBackgroundImage, game::viewPosition(568, 320));

  titleSprite = addSprite(this, kTitleImage, game::viewPosition(257, 1136), 0, {0.5f, 1.0f});
  titleSprite->runAction(
      seq(delayTime(kTitleDropDelay), easeBackInOut(moveTo(0.5, game::viewPosition(257, 640)))));

  Vec2 charAt = game::viewPosition(1136, 320);
  charAt.x -= LongdeviceScaleXDiff;
  charSprite = addSprite(this, kCharImage, charAt, 0, {1.0f, 0.5f});
  charBlinkSprite = addSprite(charSprite, kCharBlinkImage, gamedata::kCharacterEyesAt);
  charBlinkSprite->setVisible(false);
  game::startBlink(charBlinkSprite);

  auto layer = Layer::create();
  layer->setPosition(game::gameLayerPosition());
  gameLayer = addChild(std::move(layer), 0);

  // Anchored at the bottom centre, so the slight vertical squeeze below (0.995) works from the
  // ground up and the car does not lift off. The parts are children and move and squeeze with it.
  carSprite = addSprite(gameLayer, kCarImage, kCarStart, 0, {0.5f, 0.0f});
  Sprite* parts[std::size(kCarParts)];
  for (std::size_t i = 0; i < std::size(kCarParts); ++i) parts[i] = addSprite(carSprite, kCarParts[i].image, kCarParts[i].at);
  carSprite->runAction(moveTo(kCarDriveSeconds, kCarStop));
  carSprite->runAction(repeat(seq(scaleTo(0.3, 1.0f, 0.995f), scaleTo(0.3, 1.0f, 1.0f)), 10000));
  for (std::size_t i = kFirstWheelPart; i < std::size(kCarParts); ++i) parts[i]->runAction(rotateBy(kCarDriveSeconds, 720));

  raysSprite = addSprite(gameLayer, kRaysImage, {763, 253});
  raysSprite->runAction(repeatForever(rotateBy(10, 360)));
  popUp(raysSprite, kRaysPopDelay);

  playButton = addSprite(gameLayer, kPlayImage, {771, 262});
  popUp(playButton, kPlayPopDelay);

  soundButton = addSprite(gameLayer, isMusicOn ? kSoundOnImage : kSoundOffImage, {678, 80});
  popUp(soundButton, kSoundPopDelay);
  if (isMusicOn) {
    game::playMusic(kMusic, true);
    AppDelegate::setMusicStatus(1);
    AppDelegate::setSoundStatus(1);
  }

  // Without links (--no-links) there is no more-apps button at all.
  if (!game::runOptions().noLinks) {
    moreAppFrame = addSprite(this, iconImage(0), game::viewPosition(1073, 93), 1);
    popUp(moreAppFrame, kMoreAppPopDelay);
  }

  // Has to run before the icon is made, which shows iconOrder[0]. With no links the order is
  // empty, moreAppIcon stays null and Icon_Change_Method() returns at once.
  Rendom_generated();
  iconIndex = 0;
  if (moreAppFrame && !iconOrder.empty()) {
    Size frame = moreAppFrame->getContentSize();
    moreAppIcon = addSprite(moreAppFrame, iconImage(iconOrder[0]), {0.51f * frame.width, 0.57f * frame.height}, -1);
    moreAppIcon->setScale(0.75f);
  }

  schedule([this](float) { Icon_Change_Method(); }, kIconInterval, kIconChanges, kIconFirstChange,
           "Icon_Change_Method");

  busy = true;
  scheduleOnce([this](float) { touch_true(); }, kIntroBusySeconds, "touch_true");
  scheduleOnce([this](float) { first_effect(); }, kFirstEffectDelay, "first_effect");
  return true;
}

int Main_Scrren::myrandom(int n) {
  int r = static_cast<int>(orderGenerator_() >> 1);  // 0 .. INT_MAX, as the classic rand()
  // 0 would divide by zero, so the raw number is returned instead; a positive n gives 0 to n - 1,
  // for example 17 % 5 = 2.
  if (n == 0) return r;
  if (n == -1) return 0;
  return r % n;
}

void Main_Scrren::Rendom_generated() {
  // Seeded from the engine's random source, which the clock seeds unless a run gives --seed.
  orderGenerator_.seed(core().random().next32());
  iconOrder.clear();
  std::vector<std::int32_t> order;
  for (std::size_t k = 1; k <= More_App_Link.size(); ++k) order.push_back(static_cast<std::int32_t>(k));
  // Shuffled by hand, not with std::shuffle, whose steps differ between standard libraries: the
  // same seed gives the same order on the desktop and in the browser.
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[orderGenerator_() % i]);
  // And once more the classic way: each place swaps with a random one from itself to the end.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    // The number of places from i to the end. With 7 apps and i = 2, m is 5, myrandom() gives 0 to
    // 4 and the partner is place 2 to 6. m is at least 2 here, so the special cases of myrandom()
    // are not reached.
    int m = static_cast<int>(order.size() - i);
    std::swap(order[i], order[i + static_cast<std::size_t>(myrandom(m))]);
  }
  iconOrder.insert(iconOrder.end(), order.begin(), order.end());
}

void Main_Scrren::Icon_Change_Method() {
  const int n = static_cast<int>(iconOrder.size());
  if (n == 0 || !moreAppIcon) return;
  // The last app was showing: -1 lets the increment below land on the new order's first place.
  // With 7 apps the index runs 0 to 6, then 0 again.
  if (iconIndex == n - 1) {
    Rendom_generated();
    iconIndex = -1;
  }
  iconIndex += 1;
  moreAppIcon->setTexture(iconImage(iconOrder[static_cast<std::size_t>(iconIndex)]));
}

void Main_Scrren::touch_true() { busy = false; }

void Main_Scrren::first_effect() {
  game::playEffect(kTitleSound);
  idlePulse(titleSprite, 1.0f);
  idlePulse(playButton, 2.0f);
  idlePulse(soundButton, 2.0f);
}

void Main_Scrren::openLink() {
  if (iconIndex < 0 || iconIndex >= static_cast<int>(iconOrder.size())) return;
  int k = iconOrder[static_cast<std::size_t>(iconIndex)];
  if (k < 1 || k > static_cast<int>(More_App_Link.size())) {
    log::error("there is no link for app number " + std::to_string(k));
    return;
  }
  CommanBridge::getInstance()->openLink(More_App_Link[static_cast<std::size_t>(k - 1)]);
}

void Main_Scrren::onTouchesBegan(const Touches& touches) {
  // Both spaces are needed: c for the buttons on gameLayer, p for the title and the more-apps
  // frame, which hang on the screen itself. The first target hit takes the tap.
  Vec2 c = touchPoint(touches, gameLayer);
  Vec2 p = touchPoint(touches);
  if (busy) return;

  if (hit(playButton, c)) {
    game::playEffect(kTapSound);
    press(playButton);
    gotoScreen("Loading_Screen", 0.5f);  // the menu is left: it hears nothing more
    return;
  }
  if (hit(titleSprite, p)) {
    game::playEffect(kTitleSound);
    busy = true;
    scheduleOnce([this](float) { touch_true(); }, kTitleBusySeconds, "touch_true");
    press(titleSprite);
    return;
  }
  if (hit(soundButton, c)) {
    busy = true;
    game::playEffect(kTapSound);
    scheduleOnce([this](float) { touch_true(); }, kButtonBusySeconds, "touch_true");
    press(soundButton);
    if (isMusicOn) {
      soundButton->setTexture(kSoundOffImage);
      AppDelegate::setMusicStatus(0);  // the music runs on, silent
      AppDelegate::setSoundStatus(0);
    } else {
      soundButton->setTexture(kSoundOnImage);
      // Started here rather than just made audible, since a screen built with the switch off has
      // not started it.
      game::playMusic(kMusic, true);
      AppDelegate::setMusicStatus(1);
      AppDelegate::setSoundStatus(1);
    }
    return;
  }
  if (hit(moreAppFrame, p)) {
    busy = true;
    game::playEffect(kTapSound);
    scheduleOnce([this](float) { touch_true(); }, kButtonBusySeconds, "touch_true");
    press(moreAppFrame);
    // Waits for the press to finish. openLink() reads iconIndex when it runs, so it opens the app
    // that the icon shows at that moment.
    scheduleOnce([this](float) { openLink(); }, kButtonBusySeconds, "openLink");
  }
}

void Main_Scrren::onTouchesMoved(const Touches& touches) { (void)touchPoint(touches); }
void Main_Scrren::onTouchesEnded(const Touches& touches) { (void)touchPoint(touches); }

void Main_Scrren::onKeyReleased(int keyCode) {
  if (!isBackKey(keyCode)) return;
  CommanBridge::getInstance()->showExitDialog();
  scheduleOnce([this](float) { enableKeypad(); }, 1.0f, "enableKeypad");
}
