#include "stations/Level_4.h"

#include <cmath>
#include <string>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/picture_names.h"
#include "app/run_options.h"
#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/texture_cache.h"
#include "engine/render/clipping_node.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "stations/Demo_1_View.h"
#include "stations/Level_4_brush.h"
#include "stations/mask_sprite.h"

using eng::Sprite;
using eng::Vec2;
using namespace level4;

std::shared_ptr<eng::Scene> Level_4::createScene() { return makeScene<Level_4>(); }

Level_4::Level_4() = default;
Level_4::~Level_4() = default;

std::vector<std::string> Level_4::pictures() {
  return game::joined({{"View_4_Bg.png", "DOT.png"}, game::picturesStartingWith("View_4_Main_Panel_"),
                       game::finishedCarPictures(Which_Car, Car_Texture), helper_class::pictures(),
                       game::StationButtons::pictures()});
}

std::vector<std::string> Level_4::popupPictures() {
  std::vector<std::string> stickers;  // every one the child can choose, and none
  for (int k = 0; k <= kChoiceCount; ++k) stickers.push_back(game::stickerImage(Which_Car, k));
  return game::joined({{"View_4_Popup.png", "Black_Bg.png", "Shop_Close.png"},
                       game::picturesStartingWith("View_4_Panel_2_"), game::picturesStartingWith("view_4_Panel_"),
                       stickers});
}

// The rim case leaves the switch and is served by the return after it, so every path returns a
// popup.
Level_4::Popup& Level_4::popup(PopupKind kind) {
  switch (kind) {
    case PopupKind::colour: return colourPopup;
    case PopupKind::sticker: return stickerPopup;
    case PopupKind::rim: break;
  }
  return rimPopup;
}

int Level_4::popupTag(PopupKind kind) {
  switch (kind) {
    case PopupKind::colour: return kColourPopupTag;
    case PopupKind::sticker: return kStickerPopupTag;
    case PopupKind::rim: break;
  }
  return kRimPopupTag;
}

bool Level_4::init() {
  car_ = game::carInGarage("Level_4");

  registerTouchListener();
  registerKeyListener();

  background = addChild(Sprite::create("View_4_Bg.png"), 0);
  background->setPosition(game::viewPosition(kScreenCentre.x, kScreenCentre.y));
  gameLayer = addChild(eng::Layer::create(), 0);
  gameLayer->setPosition(game::gameLayerPosition());

  mainHelper = game::addHelper(gameLayer, kEffectsZ);

  game::appendPaintColours();

  buildCar();
  buildPanelsAndButtons();

  Paint_Mode = 0;
  Last_Point = {};
  Current_Point = {};
  easyTouch_ = game::runOptions().easyTouch;
  return true;
}

void Level_4::buildCar() {
  const int n = car_;
  const Vec2 at = Body_Position[n];

  carLayers.back = gameLayer->addChild(Sprite::create(game::backImage(n)), kBackLayerZ);
  carLayers.back->setPosition(at);

  carLayers.body = gameLayer->addChild(Sprite::create(game::bodyImage(n)), kBodyZ);
  carLayers.body->setAnchorPoint({0.5f, 0.5f});
  carLayers.body->setPosition(at);
  // The colour list counts from 0 while the position tables are indexed by the car number itself:
  // car 3 uses Body_Position[3] but colour index 2.
  carLayers.body->setColor(game::colourAt(Color_Code, n - 1));
  // Needs the body sprite to exist already: Images_Set reads its size and hangs the canvas on it.
  set_Imgaes();

  carLayers.cut = gameLayer->addChild(Sprite::create(game::cutImage(n)), kCutZ);
  carLayers.cut->setPosition(at);
  carLayers.sticker = gameLayer->addChild(Sprite::create(game::stickerImage(n, Car_Texture)), kStickerZ);
  carLayers.sticker->setPosition(at);

  carLayers.frontWheel = gameLayer->addChild(Sprite::create(game::kWheelImage), kWheelZ);
  carLayers.frontWheel->setPosition(Front_Wheel_Position[n]);
  // As a child of the wheel, the rim is placed in the wheel's own coordinates and disappears with
  // it when the photo hides the wheels.
  carLayers.frontRim = carLayers.frontWheel->addChild(Sprite::create(game::kRimImage), 0);
  carLayers.frontRim->setPosition(game::centreOf(carLayers.frontWheel));
  carLayers.backWheel = gameLayer->addChild(Sprite::create(game::kWheelImage), kWheelZ);
  carLayers.backWheel->setPosition(Back_Wheel_Position[n]);
  carLayers.backRim = carLayers.backWheel->addChild(Sprite::create(game::kRimImage), 0);
  carLayers.backRim->setPosition(game::centreOf(carLayers.backWheel));
}

void Level_4::buildPanelsAndButtons() {
  Sprite** panels[3] = {&colourPanel, &stickerPanel, &rimPanel};
  for (int i = 0; i < 3; ++i) {
    Sprite* panel = gameLayer->addChild(Sprite::create("View_4_Main_Panel_" + std::to_string(i + 1) + ".png"), kPanelZ);
    panel->setPosition(kPanelPositions[static_cast<std::size_t>(i)]);
    *panels[i] = panel;
  }

  buttons.build(*this, *mainHelper, game::StationButtons::Next::fromStart, 0, 0);
}

void Level_4::set_Imgaes() {
  const int n = car_;
  Mask_Sprite(game::bodyImage(n), "View_4_Bg.png", Body_Position[n],
              {ViewResolutionSize.width / 2, ViewResolutionSize.height / 2}, true);
  Images_Set();
}

eng::ClippingNode* Level_4::Mask_Sprite(std::string shapeImage, std::string pictureImage, Vec2 shapePosition,
                                        Vec2 maskPosition, bool inverted) {
  // The copy lies exactly over the real background: at the view position's numbers, used inside
  // the game layer, with the mask's origin at the game layer's origin.
  game::MaskParts parts = game::buildMask(shapeImage, pictureImage, shapePosition, maskPosition, inverted,
                                          {kScreenCentre, ViewResolutionSize, false});
  // The copy has work only over the car: the back layer, the body and the paint canvas all lie
  // in the body's rectangle, and everywhere else it would draw the background over itself. So the
  // mask clips to that rectangle (a stencil at the default threshold counts every pixel its
  // picture covers), and the background is drawn once outside it.
  auto carBox = Sprite::create(shapeImage);
  carBox->setPosition(shapePosition);
  parts.maskNode->setStencil(std::move(carBox));
  maskRetained_ = parts.maskNode;
  shapeRetained_ = parts.shapeNode;
  maskNode = parts.maskNode.get();
  shapeNode = parts.shapeNode.get();
  gameLayer->addChild(parts.maskNode, kMaskZ);
  return maskNode;
}

void Level_4::Images_Set() {
  // Without a body picture (the texture cache has named it) there is nothing to paint on.
  const eng::Size body = carLayers.body->getContentSize();
  const int w = static_cast<int>(body.width), h = static_cast<int>(body.height);
  // Without a canvas Paint_Canvas stays null and paintSegment returns early, while the brush is
  // still created.
  if (w > 0 && h > 0) {
    if (auto canvas = eng::RenderTexture::create(w, h)) {
      canvas->setPosition(game::centreOf(carLayers.body));
      Paint_Canvas = carLayers.body->addChild(std::move(canvas), kPaintCanvasZ);
    }
  }

  Paint_Brush = addChild(Sprite::create("DOT.png"), kBrushZ);
  Paint_Brush->setPosition(kBrushRest);
  Paint_Brush->setColor(kBrushStartColour);
  dabs_ = std::make_shared<BrushDabs>();
}

// A pure shift with no scaling, so distances and directions are the same in both systems. If the
// layer position and offset added up to (100, 50), a touch at (130, 90) would land at (30, 40).
Vec2 Level_4::canvasPoint(Vec2 world) const {
  const Vec2 offset = Paint_Offset[car_];
  return {world.x - (GameLayerPositionX + offset.x), world.y - (GameLayerPositionY + offset.y)};
}

// The flag alone is not enough: if a finger's end event never arrived, the input state shows it is
// up and another finger can take over.
bool Level_4::strokeHeld() const { return strokeOpen_ && eng::core().input().isDown(strokeFinger_); }

bool Level_4::ownsStroke(const eng::Touch& touch) const {
  return !strokeHeld() || touch.getId() == strokeFinger_;
}

bool Level_4::popupOpen() const {
  for (PopupKind kind : {PopupKind::colour, PopupKind::sticker, PopupKind::rim})
    if (getChildByTag(popupTag(kind))) return true;
  return false;
}

void Level_4::closeGate(float delay) {
  strokeOpen_ = false;
  tapDab_ = false;
  setToucheOff(delay);
}

// --- touches ---

void Level_4::onTouchesBegan(const eng::Touches& touches) {
  if (touches.empty()) return;
  const Vec2 world = touchPoint(touches);
  const Vec2 t = touchPoint(touches, gameLayer);
  if (ownsStroke(*touches.front())) {
    Last_Point = world;
    strokeOpen_ = true;
    strokeFinger_ = touches.front()->getId();
  }
  if (isReviewRunning) return;

  for (PopupKind kind : {PopupKind::colour, PopupKind::sticker, PopupKind::rim}) {
    if (getChildByTag(popupTag(kind))) {
      touchPopup(kind, world);
      return;
    }
  }

  switch (buttons.tap(world, nullptr)) {
    case game::StationButtons::Hit::back: return;
    case game::StationButtons::Hit::next: Take_photo(); return;
    case game::StationButtons::Hit::none: break;
  }

  // Each panel is tested in turn; a hit on one does not end the testing of the next.
  bool onPanel = false;
  if (colourPanel->getBoundingBox().containsPoint(t)) {
    onPanel = true;
    mainHelper->Tap_sound();
    mainHelper->Scale_in_out_once(colourPanel);
    Create_Car_Color_Popup();
    Paint_Mode = 1;
  }
  if (stickerPanel->getBoundingBox().containsPoint(t)) {
    onPanel = true;
    mainHelper->Tap_sound();
    mainHelper->Scale_in_out_once(stickerPanel);
    Create_Texture_Popup();
    Paint_Mode = 2;
  }
  if (rimPanel->getBoundingBox().containsPoint(t)) {
    onPanel = true;
    mainHelper->Tap_sound();
    mainHelper->Scale_in_out_once(rimPanel);
    Create_Rymes_Color_Popup();
    Paint_Mode = 3;
  }
  // With easy touch a tap paints too: a dab where it was, when the finger lifts without a stroke.
  tapDab_ = easyTouch_ && !onPanel && Paint_Mode == 1 && strokeOpen_ && strokeFinger_ == touches.front()->getId();
}

void Level_4::onTouchesMoved(const eng::Touches& touches) {
  if (touches.empty()) return;
  const Vec2 c = touchPoint(touches);
  lastDabs_ = 0;
  if (isReviewRunning) return;
  if (popupOpen()) return;
  if (Paint_Mode != 1 || !ownsStroke(*touches.front())) return;

  Current_Point = c;
  // A finger whose touch began unseen (behind the closed gate) starts its stroke here: never a
  // line from where the last stroke ended, or from the parking place.
  if (strokeOpen_) paintSegment();
  if (lastDabs_ > 0) tapDab_ = false;
  strokeOpen_ = true;
  strokeFinger_ = touches.front()->getId();
  Last_Point = Current_Point;
}

void Level_4::paintSegment() {
  lastDabs_ = 0;
  const float d = Last_Point.distance(Current_Point);
  if (!(d > 0) || !Paint_Canvas) return;
  const int n = static_cast<int>(d);  // one dab per whole unit; the end point starts the next segment
  lastDabs_ = n;
  if (n == 0) return;

  const Vec2 origin = canvasPoint(Last_Point);
  const Vec2 step = (Current_Point - Last_Point) / d;
  dabs_->takeLook(*Paint_Brush);
  auto& points = dabs_->points();
  points.clear();
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) points.push_back(origin + step * static_cast<float>(i));
  drawDabs();
}

void Level_4::paintDab(Vec2 world) {
  if (!Paint_Canvas) return;
  dabs_->takeLook(*Paint_Brush);
  dabs_->points().assign(1, canvasPoint(world));
  drawDabs();
}

void Level_4::drawDabs() {
  Paint_Canvas->begin();
  Paint_Canvas->drawNode(dabs_.get());
  Paint_Canvas->end();
  dabs_->points().clear();
}

void Level_4::onTouchesEnded(const eng::Touches& touches) {
  if (touches.empty() || !ownsStroke(*touches.front())) return;
  if (tapDab_ && !isReviewRunning && Paint_Mode == 1 && !popupOpen()) paintDab(Last_Point);
  tapDab_ = false;
  Last_Point = game::parkingPoint();
  Current_Point = game::parkingPoint();
  strokeOpen_ = false;
}

void Level_4::onKeyReleased(int keyCode) {
  if (isBackKey(keyCode)) gotoScreen(game::kStationBackScreen, game::kStationLeaveFade);
}

// --- the photo ---

void Level_4::Take_photo() {
  beginLeaving();  // station 5 follows at the end of the photo step (View_Change asks for it)
  eng::Engine::get().textures().removeAllTextures();

  const int w = static_cast<int>(ViewResolutionSize.width), h = static_cast<int>(ViewResolutionSize.height);
  auto canvas = eng::RenderTexture::create(w, h, true);
  // Cleared first, so that if no canvas can be made, View_Change finds no ticket and reports
  // failure rather than an earlier result.
  photoSaved_ = false;
  photoSave_.reset();
  if (canvas) {
    canvas->beginWithClear(0, 0, 0, 0);

    // Only the back layer and the painted body are taken: not the bursts still running from a
    // sticker or a rim choice, which would stay in the paint for good.
    eng::Node* hidden[] = {background,   carLayers.frontWheel, carLayers.backWheel, buttons.back,
                           buttons.next, maskNode,             carLayers.cut};
    for (eng::Node* node : hidden) node->setVisible(false);
    // The sticker is moved away instead of hidden, so it has to be put back at the body position
    // afterwards.
    game::park(carLayers.sticker);
    for (Sprite* panel : {colourPanel, stickerPanel, rimPanel}) panel->setVisible(false);
    // The helper's visibility is remembered, unlike that of the other nodes, which are simply made
    // visible again.
    const bool effectsShown = mainHelper && mainHelper->isVisible();
    if (mainHelper) mainHelper->setVisible(false);

    // Draws this whole layer, so whatever is still visible and in view ends up in the photo.
    canvas->drawNode(this);

    for (eng::Node* node : hidden) node->setVisible(true);
    carLayers.sticker->setPosition(Body_Position[car_]);
    for (Sprite* panel : {colourPanel, stickerPanel, rimPanel}) panel->setVisible(true);
    if (mainHelper) mainHelper->setVisible(effectsShown);

    canvas->end();
    // A temporary file renamed into place; where the host lets it, written while the game goes on.
    photoSave_ = canvas->saveToFileAhead(kPhotoFile, true);
    // Stays false while the save is still running; View_Change reads the result again once it is
    // finished.
    photoSaved_ = photoSave_->finished && photoSave_->ok;
  }
  // A failed save has named the file and the reason; the cut-out then leaves the paint out.

  closeGate(kPhotoGate);
  // Uses the same delay as the gate, so touches stay off until the cut-out step is due.
  scheduleOnce([this](float) { View_Change(); }, kPhotoGate, "View_Change");
}

void Level_4::View_Change() {
  // The cut-out reads the photo: it is whole on disk first.
  eng::Engine::get().pictureSaves().finish();
  // A null ticket means no photo was made. The cut-out view is created either way, with this
  // result passed in.
  photoSaved_ = photoSave_ && photoSave_->ok;
  auto view = Demo_1_View::create(photoSaved_);
  cutOutView = addChild(std::move(view), kCutOutLayerZ);
  closeGate(kCutOutGate);
  leaveAfter(kToStation5, "Level_5", game::kStationLeaveFade);
}
