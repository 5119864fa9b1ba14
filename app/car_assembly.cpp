/*
 * Builds a car in the scene graph as a body sprite with its other layers attached, and names the
 * pictures those layers need. Both assemblies start from the same tinted body and differ in what
 * they add to it, and they return plain pointers to nodes that the graph owns. The picture lists
 * must match the layers the assemblies add, so a new layer means a change in both places.
 */
#include "app/car_assembly.h"

#include "app/game_state.h"
#include "engine/render/sprite.h"

using eng::Sprite;

namespace game {

std::string bodyImage(int n) { return "Car_Main_" + std::to_string(n) + ".png"; }
std::string backImage(int n) { return "Car_Main_Back_" + std::to_string(n) + ".png"; }
std::string cutImage(int n) { return "Car_Main_Cutting_" + std::to_string(n) + ".png"; }
std::string stickerImage(int n, int sticker) {
  return "View_4_strickers_" + std::to_string(n) + "_" + std::to_string(sticker) + ".png";
}

std::vector<std::string> carPictures(int n) { return {bodyImage(n), backImage(n), cutImage(n), kWheelImage}; }

// For car 3 with sticker 2 this gives the four pictures of the plain car, then
// "View_4_strickers_3_2.png" and the rim.
std::vector<std::string> finishedCarPictures(int n, int sticker) {
  auto names = carPictures(n);
  names.push_back(stickerImage(n, sticker));
  names.push_back(kRimImage);
  return names;
}

eng::Vec2 centreOf(const Sprite* s) {
  // Half the content size is a point in the sprite's own coordinates, as its children need: a 200
  // x 100 sprite gives (100, 50).
  auto size = s->getContentSize();
  return {size.width / 2, size.height / 2};
}

namespace {

Sprite* addLayer(Sprite* body, const std::string& image, int z = 0) {
  auto* layer = body->addChild(Sprite::create(image), z);
  layer->setPosition(centreOf(body));
  return layer;
}

Sprite* addWheel(Sprite* body, eng::Vec2 at) {
  auto* wheel = body->addChild(Sprite::create(kWheelImage), 0);
  wheel->setPosition(at);
  return wheel;
}

// The rim is a child of the wheel, not of the body, so it follows whatever moves or turns the
// wheel.
Sprite* addRim(Sprite* wheel, eng::Color3B tint) {
  auto* rim = wheel->addChild(Sprite::create(kRimImage), 0);
  rim->setPosition(centreOf(wheel));
  rim->setColor(tint);
  return rim;
}

CarLayers addBody(eng::Node* parent, int z, int n, eng::Vec2 anchor) {
  CarLayers car;
  car.body = parent->addChild(Sprite::create(bodyImage(n)), z);
  car.body->setAnchorPoint(anchor);
  // The colour table counts from 0 and the cars from 1, so car 1 takes entry 0. The wheel tables
  // below are indexed by the car number itself.
  car.body->setColor(colourAt(Color_Code, n - 1));
  return car;
}

}  // namespace

CarLayers addCar(eng::Node* parent, int z, int n, eng::Vec2 bodyAnchor) {
  CarLayers car = addBody(parent, z, n, bodyAnchor);
  car.back = addLayer(car.body, backImage(n), -1);
  car.cut = addLayer(car.body, cutImage(n));
  car.frontWheel = addWheel(car.body, Car_Front_Wheel[n]);
  car.backWheel = addWheel(car.body, Car_Back_Wheel[n]);
  return car;
}

CarLayers addFinishedCar(eng::Node* parent, int z, int n, eng::Vec2 bodyAnchor, const FinishedCar& finish) {
  CarLayers car = addBody(parent, z, n, bodyAnchor);
  // The painted body is added before the sticker and the cut-out, which share its z of 0. With an
  // empty path the pointer stays null, so users of the result must test it.
  if (!finish.paintedBodyPath.empty()) car.paintedBody = addLayer(car.body, finish.paintedBodyPath);
  car.back = addLayer(car.body, backImage(n), -1);
  car.sticker = addLayer(car.body, stickerImage(n, finish.sticker));
  car.cut = addLayer(car.body, cutImage(n));
  car.frontWheel = addWheel(car.body, Car_Front_Wheel[n]);
  car.frontRim = addRim(car.frontWheel, finish.rimColour);
  car.backWheel = addWheel(car.body, Car_Back_Wheel[n]);
  car.backRim = addRim(car.backWheel, finish.rimColour);
  return car;
}

}  // namespace game
