/*
 * Lays out the whole station in init as delayed actions counted from the build, so nothing later
 * has to start the next step. The car's drive, the end of the drive and the five crash steps run
 * on separate nodes and stay in step only through their constants. The crash steps share
 * nextBurst, which says whose turn it is, and update scrolls the road until driveEnd stops it.
 */
#include "stations/Level_1.h"

#include <iterator>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/picture_names.h"
#include "app/sound.h"
#include "engine/core/action.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "stations/scrolling_road.h"

using namespace eng;

namespace {
// Seconds from the build: the car enters, stands, and leaves to the right; its wheels turn fast,
// slowly while it stands, and fast again.
constexpr game::Drive kDrive{4.5f, 1.5f, 3.5f, 720, 140, 720};
// The bursts go off at 8.5, 8.75, 9, 9.25 and 9.5 s. The last falls on kDriveEnd, which is also
// the sum of the drive's three times, 4.5 + 1.5 + 3.5, so a change to one of these needs the
// others checked.
constexpr float kFirstCrash = 8.5f, kCrashInterval = 0.25f;
constexpr const char* kCrashBurst = "boom.plist";
}  // namespace

std::shared_ptr<Scene> Level_1::createScene() { return makeScene<Level_1>(); }

Level_1::~Level_1() = default;

std::vector<std::string> Level_1::pictures() {
  return game::joined({game::picturesStartingWith("Level_1_"), game::carPictures(Which_Car),
                       {eng::particlePictureOf(kCrashBurst)}, helper_class::pictures(),
                       game::StationButtons::pictures()});
}

bool Level_1::init() {
  mainHelper = game::addHelper(this, 1001);
  registerTouchListener();
  registerKeyListener();

  auto tiles = game::addRoadTiles(this, "Level_1_Bg_");
  for (int k = 0; k < game::kRoadTiles; ++k) backgrounds[k] = tiles[static_cast<std::size_t>(k)];

  gameLayer = addChild(Layer::create(), 0);
  gameLayer->setPosition(game::gameLayerPosition());

  for (auto*& burst : crashBursts) {
    burst = addChild(ParticleSystem::create(kCrashBurst), 0);
    burst->setScale(0.35f, 0.35f);
    // Keeps the burst from emitting until crashStep restarts it with resetSystem.
    burst->stopSystem();
  }
  for (std::size_t i = 0; i < std::size(crashBursts); ++i)
    crashBursts[i]->setPosition(game::viewPosition(burstPositions[i].x, burstPositions[i].y));

  boomSign = addChild(Sprite::create("Level_1_Boom.png"), 0);
  boomSign->setPosition(game::viewPosition(1400, 350));

  const int n = game::carInGarage("Level_1");
  const Vec2 stop = carStops[static_cast<std::size_t>(n)];
  carLayers = game::addCar(gameLayer, 0, n, {1, 0});

  game::startDrive(carLayers, stop, kDrive);

  // The back button above the game layer and the bursts (added after them at the same z); the
  // next button above everything.
  buttons.build(*this, *mainHelper, game::StationButtons::Next::afterTasks, 0, 10);

  // Has to come before runAction, as it would cancel the drive's end as well.
  stopAllActions();
  runAction(seq(delayTime(kDriveEnd), callFunc([this] { driveEnd(); })));

  nextBurst = 1;
  for (std::size_t i = 0; i < std::size(crashBursts); ++i) {
    crashBursts[i]->stopAllActions();
    // The index sets only the delay; crashStep picks the burst by nextBurst, so the bursts follow
    // the order of burstPositions.
    crashBursts[i]->runAction(
        seq(delayTime(kFirstCrash + kCrashInterval * static_cast<float>(i)), callFunc([this] { crashStep(); })));
  }

  scheduleUpdate();
  return true;
}

// Moves a fixed step per frame and ignores the time passed: 60 frames move the road 180 units.
void Level_1::update(float) { game::scrollRoad(backgrounds, kScrollStep); }

void Level_1::crashStep() {
  game::playEffect("tire_crash.mp3");
  // Only the first crash brings in the sign. It slides for 0.75 s, stands for 2 and fades for 2,
  // so it is gone about 13.25 s after the build, well after the next button appears.
  if (nextBurst == 1) {
    boomSign->stopAllActions();
    boomSign->runAction(seq(moveTo(0.75, game::viewPosition(955, 350)), delayTime(2.0), fadeOut(2.0)));
  }
  // Keeps the index inside the array: once all five have gone off, a further call would only play
  // the sound.
  if (nextBurst <= static_cast<int>(std::size(crashBursts))) {
    ParticleSystem* burst = crashBursts[static_cast<std::size_t>(nextBurst - 1)];
    burst->stopAllActions();
    burst->resetSystem();
    ++nextBurst;
  }
}

void Level_1::driveEnd() {
  unscheduleUpdate();
  buttons.next->setVisible(true);
}

void Level_1::onTouchesBegan(const Touches& touches) {
  const Vec2 s = touchPoint(touches);
  if (isReviewRunning) return;
  buttons.tap(s, "Level_2");
}

void Level_1::onTouchesMoved(const Touches&) {}
void Level_1::onTouchesEnded(const Touches&) {}

void Level_1::onKeyReleased(int keyCode) {
  if (isBackKey(keyCode)) gotoScreen(game::kStationBackScreen, game::kStationLeaveFade);
}
