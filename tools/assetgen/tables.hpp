// The game's numbers that the pictures must fit, as the generator uses them. The per-car rows and
// the paint colours come from the game's own table (gamedata/car_tables.h). Positions are in design
// units; body positions have their origin at the bottom-left of the car body image.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "gamedata/car_tables.h"
#include "gamedata/menu_tables.h"
#include "gamedata/station3_tables.h"

namespace ag {

struct Pt {
  double x = 0, y = 0;
};
struct Rgb {
  int r = 0, g = 0, b = 0;
};

constexpr int kCars = gamedata::kCarCount;

struct CarTable {
  int w, h;                  // body image size
  Pt frontWheel, backWheel;  // wheel centres in body coordinates
  Rgb color;                 // body tint
  std::array<Pt, 2> dents;
  std::array<Pt, 4> dirt;
  std::array<Pt, 5> welds;
  Pt fuelCap;
  double stop1Y;   // station 1: y of the body's bottom edge on the road
  double stop5Y;   // station 5: the same
  Pt bayCentre;    // station 2: where the body's centre stops
  Pt frontPump;    // station 2: where the air pump rests at the front valve
  Pt fuelRest;     // station 2: where the fuel nozzle rests
};

// One car's row of the game's table, in the generator's terms.
CarTable carTableOf(const gamedata::CarData& c);
// Index 0 is car 1.
const std::array<CarTable, kCars>& cars();
const CarTable& car(int n);  // n = 1..10

// Station 4 paint colours (and rim colours), entries 0-9.
const std::array<Rgb, 10>& paintColors();

// Car windows are glass on the body picture at this alpha: well above the silhouette threshold
// (0.05) the game cuts along, faint enough to see the back layer through.
constexpr double kGlassAlpha = 0.14;
constexpr double kSilhouetteThreshold = 0.05;

// Wheel pictures: the tyre is a circle of kWheelRadius centred in a kWheelSize square.
constexpr int kWheelSize = 132;
constexpr double kWheelRadius = 64;
constexpr double kArchRadius = 71;  // wheel arches cut into the bodies
constexpr Pt kValveAt{85, 18};      // the valve's place on the wheel picture
constexpr double kFlatCoverDrop = 8;  // the flat-tyre cover sits this much below the wheel centre

// The game's points as the generator's.
constexpr Pt ptOf(eng::Vec2 v) { return {v.x, v.y}; }
template <std::size_t N>
constexpr std::array<Pt, N> ptsOf(const std::array<eng::Vec2, N>& v) {
  std::array<Pt, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = ptOf(v[i]);
  return out;
}

// Station 3 car part and what sits on it (part coordinates), from the game's table.
constexpr int kPartW = int(gamedata::kCarPartSize.width), kPartH = int(gamedata::kCarPartSize.height);
constexpr Pt kPartCentre = ptOf(gamedata::kCarPartPos);
constexpr std::array<Pt, 4> kScrews = ptsOf(gamedata::kScrews);
constexpr std::array<Pt, 4> kScrewTurns = ptsOf(gamedata::kScrewTurns);
constexpr std::array<Pt, 4> kSprayMarks = ptsOf(gamedata::kSprayMarks);
constexpr std::array<Pt, 3> kWipeMarks = ptsOf(gamedata::kWipeMarks);
constexpr Pt kXrayTarget = ptOf(gamedata::kXrayTargetPos);  // game layer

// Wire puzzle (zoom layer).
constexpr Pt kBoxLeft = ptOf(gamedata::kLeftBoxPos), kBoxRight = ptOf(gamedata::kRightBoxPos);
constexpr std::array<Pt, 3> kWireLeft = ptsOf(gamedata::kWireLeft);
constexpr std::array<Pt, 3> kWireRight = ptsOf(gamedata::kWireRight);
constexpr std::array<Pt, 3> kWireFull = ptsOf(gamedata::kWireFull);

// Station 4 popups.
constexpr std::array<Pt, 10> kPopupChoices{{{306, 394}, {438, 394}, {570, 394}, {702, 394}, {834, 394},
                                             {306, 257}, {438, 257}, {570, 257}, {702, 257}, {834, 257}}};
constexpr Pt kPopupClose{916, 491};

// Main menu car: the boy, the glass and the wheels in the car picture's own coordinates.
constexpr Pt kMenuBoy = ptOf(gamedata::kMenuCarBoyAt), kMenuGlass = ptOf(gamedata::kMenuCarGlassAt);
constexpr Pt kMenuWheelFront = ptOf(gamedata::kMenuCarFrontWheelAt), kMenuWheelBack = ptOf(gamedata::kMenuCarBackWheelAt);
constexpr int kMenuWheelSize = 150;
constexpr double kMenuWheelRadius = 72;

// Main menu: the rays turning round the play button reach this far; the mascot's face is further.
constexpr double kMenuRaysReach = 165;

// Loading screen character: the closed-eyes overlay sits here on the character.
constexpr Pt kCharEyes = ptOf(gamedata::kCharacterEyesAt);

// Scrolling road tiles: size, and the road surface as game-layer heights. The tiles are centred
// on the visible area like the game layer, so game-layer height y is tile row (from the bottom)
// y - 320 + kRoadTileH / 2.
constexpr int kRoadTileW = 1400, kRoadTileH = 880;
constexpr double kRoadBottom = 112, kRoadTop = 262;
inline double tileYFromGame(double y) { return y - 320 + kRoadTileH / 2.0; }

// Full-screen pictures cover every frame from 4:3 (1136 x 852 units) to 2.6:1 (1664 x 640).
constexpr int kScreenW = 1664, kScreenH = 860;
// Their scenery is laid out on a stage of kStageW units in the middle of the picture (x 0 to 1400,
// centre 700, rows as the picture's, y down) and runs on to the picture's edges, which lie at
// kScreenLeft and kScreenRight in stage units. stage() gives a canvas these units.
constexpr int kStageW = 1400;
constexpr double kScreenLeft = (kStageW - kScreenW) / 2.0, kScreenRight = kScreenLeft + kScreenW;
// The picture row (from the top) of a game-layer height on a full-screen picture centred on the
// visible area as the game layer is.
inline double rowFor(double gameY) { return kScreenH - (gameY + (kScreenH - 640) / 2.0); }

// Sounds: how long each may be, in seconds.
struct SoundRule {
  const char* name;
  double minSeconds, maxSeconds;
  bool loops;
};
const std::vector<SoundRule>& soundRules();

// The asset list (asset-files.txt): every file the game names, one a line; lines starting with "#"
// are comments. A line with "{car}" in it stands for one name per car, 1 to kCars; a run of such
// lines is given car by car (car 1's names, then car 2's ...). Empty, with *error saying why, when
// the file cannot be read.
std::vector<std::string> readAssetList(const std::string& path, std::string* error);

}  // namespace ag
