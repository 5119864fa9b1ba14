#include "stations/Level_5.h"

#include "app/car_assembly.h"
#include "app/finished_car_picture.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/picture_names.h"
#include "engine/core/action.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "stations/scrolling_road.h"

using namespace eng;

namespace {
// Seconds from the build: the car enters, stands, and leaves to the right; its wheels turn fast,
// slowly while it stands, and fast again.
constexpr game::Drive kDrive{4.5f, 1.0f, 1.5f, 720, 100, 720};
// The full-screen burst starts as the car leaves.
constexpr float kBurstDelay = 6.5f;
}  // namespace

std::shared_ptr<Scene> Level_5::createScene() { return makeScene<Level_5>(); }

Level_5::~Level_5() = default;

std::vector<std::string> Level_5::pictures() {
  return game::joined({game::picturesStartingWith("View_5_"), game::finishedCarPictures(Which_Car, Car_Texture),
                       helper_class::pictures(), game::StationButtons::pictures()});
}

std::string Level_5::freshPaintedBody() {
  Engine& engine = Engine::get();
  const std::string path = engine.paths().writablePath() + kPaintedBodyFile;
  engine.pictureSaves().finish();  // the painted body may still be on its way to the file
  const game::PaintedBodyRecord& record = game::paintedBody();
  if (!record.written || record.car != Which_Car) {
    log::error("no painted body was saved for car " + std::to_string(Which_Car) +
               " in this run: the car is shown without \"" + path + "\"");
    return {};
  }
  if (!engine.paths().fileExists(path)) {
    log::error("the painted body \"" + path + "\" is missing: the car is shown without it");
    return {};
  }
  // The photo step rewrites the file; the cache must not hand out an earlier picture of it.
  engine.textures().removeAllTextures();
  if (!engine.textures().addImage(path)) return {};  // the cache has named the file and the fault
  return path;
}

bool Level_5::init() {
  mainHelper = game::addHelper(this, 1001);
  registerTouchListener();
  registerKeyListener();

  auto tiles = game::addRoadTiles(this, "View_5_bg_");
  for (int k = 0; k < game::kRoadTiles; ++k) backgrounds[k] = tiles[static_cast<std::size_t>(k)];

  gameLayer = addChild(Layer::create(), 0);
  gameLayer->setPosition(game::gameLayerPosition());

  const int n = game::carInGarage("Level_5");
  const Vec2 stop = carStops[static_cast<std::size_t>(n)];
  const game::FinishedCar finish{freshPaintedBody(), Car_Texture,
                                 game::colourAt(Common_Color_Code, Car_Rymes_Color - 1)};
  carLayers = game::addFinishedCar(gameLayer, 0, n, {1, 0}, finish);

  game::startDrive(carLayers, stop, kDrive);
  game::keepFinishedCar(carLayers.body, n);  // a picture for the family, when the run keeps them

  buttons.build(*this, *mainHelper, game::StationButtons::Next::none, 0, 0);

  mainHelper->parti_full_main(kBurstDelay);

  scheduleUpdate();

  stopAllActions();
  runAction(seq(delayTime(kStayTime), callFunc([this] { timeUp(); })));
  return true;
}

void Level_5::update(float) { game::scrollRoad(backgrounds, kScrollStep); }

void Level_5::timeUp() {
  unscheduleUpdate();
  gotoScreen(game::kStationBackScreen, game::kStationLeaveFade);
}

void Level_5::onTouchesBegan(const Touches& touches) {
  const Vec2 s = touchPoint(touches);
  if (isReviewRunning) return;
  buttons.tap(s, nullptr);  // leaving stops the screen's actions, the 8 s timer among them
}

void Level_5::onTouchesMoved(const Touches&) {}
void Level_5::onTouchesEnded(const Touches&) {}

void Level_5::onKeyReleased(int keyCode) {
  if (isBackKey(keyCode)) gotoScreen(game::kStationBackScreen, game::kStationLeaveFade);
}
