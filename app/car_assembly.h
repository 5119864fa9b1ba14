#pragma once
// The chosen car is never one picture: it is built from per-car layers. In the body-attached
// assembly (car selection, stations 1, 2 and 5) the body is the only node a screen places; every
// other layer is a child of the body, in the body's own coordinates (origin bottom-left):
//   back layer (z -1), [painted body, sticker,] cut-out layer, front wheel [+ rim], back wheel [+ rim]
// The body is tinted with the car's colour.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace game {

// The layers of one assembled car, as a screen keeps them: plain references into the scene graph,
// where the body owns every other layer.
struct CarLayers {
  eng::Sprite* body = nullptr;
  eng::Sprite* back = nullptr;
  eng::Sprite* cut = nullptr;
  eng::Sprite* frontWheel = nullptr;
  eng::Sprite* backWheel = nullptr;
  // The finished car only (station 5):
  eng::Sprite* paintedBody = nullptr;  // null when there is no painted-body image to show
  eng::Sprite* sticker = nullptr;
  eng::Sprite* frontRim = nullptr;
  eng::Sprite* backRim = nullptr;
};

struct FinishedCar {
  std::string paintedBodyPath;  // empty: no painted-body image
  int sticker = 0;              // Car_Texture
  eng::Color3B rimColour;       // tint of both rims
};

// Car n (1-10) with its body at the given anchor, added to parent at z; the screen places the body.
CarLayers addCar(eng::Node* parent, int z, int n, eng::Vec2 bodyAnchor);
// The finished car of station 5: also the painted body, the sticker and tinted rims.
CarLayers addFinishedCar(eng::Node* parent, int z, int n, eng::Vec2 bodyAnchor, const FinishedCar& finish);

// Picture names of car n's layers.
std::string bodyImage(int n);
std::string backImage(int n);
std::string cutImage(int n);
std::string stickerImage(int n, int sticker);
inline constexpr const char* kWheelImage = "Car_Wheel_2.png";
inline constexpr const char* kRimImage = "Car_Wheel_2_Round.png";
// The pictures addCar shows for car n, and those addFinishedCar shows with a sticker (the
// painted body is the game's own file, not one of these).
std::vector<std::string> carPictures(int n);
std::vector<std::string> finishedCarPictures(int n, int sticker);

// A layer at the centre of a body-sized sprite: (w / 2, h / 2) of its content size.
eng::Vec2 centreOf(const eng::Sprite* sprite);

}  // namespace game
