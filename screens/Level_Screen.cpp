/*
 * Shows the cars in a row and lets the player page through them and tap one to play with. init()
 * builds a layer for the cars and another for the paging buttons, so a page slides the row while
 * the buttons stay put. A touch is tested against the buttons first and the cars last; it either
 * turns a page or leaves the screen. The car number, the layer's position and the two buttons'
 * opacity change together in page().
 */
#include "screens/Level_Screen.h"

#include "app/car_assembly.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/picture_names.h"
#include "engine/core/action.h"
#include "engine/render/sprite.h"

using namespace eng;

namespace {

// Car 1 stands here; every further car one visible width to the left of the one before.
constexpr Vec2 kFirstCar{568, 100};
constexpr Vec2 kCarAnchor{0.5f, 0.0f};

constexpr const char* kBackgroundImage = "Level_Bg.png";
constexpr const char* kHomeImage = "setting_Home.png";
constexpr const char* kNextImage = "Level_Next.png";
constexpr const char* kPreviousImage = "Level_Previous.png";

constexpr Vec2 kNextAt{1059, 306};
constexpr Vec2 kPreviousAt{67, 306};
constexpr int kButtonZ = 10;

constexpr float kLeaveWait = 0.5f;
constexpr float kHomeFade = 0.5f;
constexpr float kCarChosenFade = 0.25f;

// The parent takes ownership of the sprite; the returned pointer is only for reaching it later.
Sprite* addSprite(Node* parent, const char* image, Vec2 at, int z = 0) {
  auto s = Sprite::create(image);
  s->setPosition(at);
  return parent->addChild(std::move(s), z);
}

Layer* addGameLayer(Node* screen) {
  auto layer = Layer::create();
  layer->setPosition(game::gameLayerPosition());
  return screen->addChild(std::move(layer), 0);
}

// The box is in the parent's coordinates, so the point must be too. A null node is never hit.
bool hit(const Node* node, Vec2 point) { return node && node->getBoundingBox().containsPoint(point); }

}  // namespace

std::vector<std::string> Level_Screen::pictures() {
  // Five fixed pictures, then three per car: with ten cars 35 names, before the helper's are
  // joined on.
  std::vector<std::string> names{kBackgroundImage, kHomeImage, kNextImage, kPreviousImage, game::kWheelImage};
  for (int n = 1; n <= game::kCarCount; ++n) {
    names.push_back(game::bodyImage(n));
    names.push_back(game::backImage(n));
    names.push_back(game::cutImage(n));
  }
  return game::joined({names, helper_class::pictures()});
}

bool Level_Screen::init() {
  Car_Texture = 0;
  Car_Rymes_Color = 1;
  game::paintedBody() = {};  // a new visit: no painted body yet

  helper = game::addHelper(this, 1001);

  registerTouchListener();
  registerKeyListener();

  bgSprite = addSprite(this, kBackgroundImage, game::viewPosition(568, 320));

  carLayer = addGameLayer(this);
  buttonLayer = addGameLayer(this);

  currentCar = 1;
  float x = kFirstCar.x;
  for (int n = 1; n <= game::kCarCount; ++n) {
    cars[n] = game::addCar(carLayer, 0, n, kCarAnchor);
    cars[n].body->setPosition(x, kFirstCar.y);
    x -= ViewResolutionSize.width;
  }

  homeButton = addSprite(this, kHomeImage, game::viewPosition(50, 594));
  nextButton = addSprite(buttonLayer, kNextImage, kNextAt, kButtonZ);
  // Opacity doubles as the on/off state: onTouchesBegan takes a tap only at kEnabled.
  nextButton->setOpacity(kEnabled);
  previousButton = addSprite(buttonLayer, kPreviousImage, kPreviousAt, kButtonZ);
  previousButton->setOpacity(kDisabled);  // car 1 is the first

  // Holds off taps until the first frame has run.
  bgSprite->runAction(delayTime(0));
  return true;
}

void Level_Screen::rollWheels(int car, float degrees) {
  if (car < 1 || car > game::kCarCount) return;
  for (Sprite* wheel : {cars[car].frontWheel, cars[car].backWheel}) {
    if (!wheel) continue;
    // The turn is relative, so one still running would add to the new one.
    wheel->stopAllActions();
    wheel->runAction(rotateBy(kPageSeconds, degrees));
  }
}

// direction is +1 or -1. The range is not checked here: the caller must have found the button
// enabled.
void Level_Screen::page(int direction) {
  Sprite* button = direction > 0 ? nextButton : previousButton;
  helper->Tap_sound();
  helper->Scale_in_out_once(button);

  carLayer->stopAllActions();
  // Car 2 stands at 568 minus one width, so moving the layer right by one width brings it to 568.
  // The move is relative, hence the touch hold of the same length: a slide cut short would leave
  // the row between two cars.
  carLayer->runAction(moveBy(kPageSeconds, {direction * ViewResolutionSize.width, 0}));
  setToucheOff(kPageSeconds);

  currentCar += direction;
  if (direction > 0) {
    // From car 1 to 2 the previous button comes on; from 9 to 10 the next one goes off, the
    // previous one being on already.
    if (currentCar == game::kCarCount) nextButton->setOpacity(kDisabled);
    else previousButton->setOpacity(kEnabled);
  } else {
    if (currentCar == 1) previousButton->setOpacity(kDisabled);
    else nextButton->setOpacity(kEnabled);
  }

  // The incoming and the outgoing car roll one turn.
  rollWheels(currentCar, direction * 360.0f);
  // currentCar has already changed: paging from 3 to 4, this is car 3.
  rollWheels(currentCar - direction, direction * 360.0f);
}

void Level_Screen::onTouchesBegan(const Touches& touches) {
  // One point in three coordinate spaces, as the home button, the paging buttons and the cars have
  // different parents.
  Vec2 p = touchPoint(touches);
  Vec2 q = touchPoint(touches, buttonLayer);
  Vec2 c = touchPoint(touches, carLayer);
  if (isReviewRunning || bgSprite->getNumberOfRunningActions() > 0) return;

  if (hit(homeButton, p)) {
    helper->Tap_sound();
    helper->Scale_in_out_once(homeButton);
    leaveByButton(kLeaveWait, "Main_Scrren", kHomeFade);
    return;
  }
  if (hit(nextButton, q) && nextButton->getOpacity() == kEnabled) {
    page(+1);
    return;
  }
  if (hit(previousButton, q) && previousButton->getOpacity() == kEnabled) {
    page(-1);
    return;
  }
  // The cars never move within their layer, so this test holds on whichever page is showing.
  for (int n = 1; n <= game::kCarCount; ++n) {
    if (!hit(cars[n].body, c)) continue;
    helper->Tap_sound();
    helper->Scale_in_out_once(cars[n].body);
    Which_Car = n;
    leaveByButton(kLeaveWait, "Level_1", kCarChosenFade);
    return;
  }
}

void Level_Screen::onTouchesMoved(const Touches& touches) { (void)touchPoint(touches); }
void Level_Screen::onTouchesEnded(const Touches& touches) { (void)touchPoint(touches); }

void Level_Screen::onKeyReleased(int keyCode) {
  if (isBackKey(keyCode)) gotoScreen("Main_Scrren", kHomeFade);
}
