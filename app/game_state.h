#pragma once
// The state every screen shares. Screens pass nothing to each other: each one is built afresh and
// reads what it needs here. The fixed tables are filled at start-up (and by station 4 for the paint
// colours); the lists grow by appending.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "gamedata/car_tables.h"

// The chosen car, 1 to kCarCount.
extern int Which_Car;
// The sticker number chosen at station 4 (0 = none).
extern int Car_Texture;
// The rim colour number, 1-based into Common_Color_Code.
extern int Car_Rymes_Color;
// Wheel centres in the body image's own coordinates, entry n for car n (entry 0 unused).
extern eng::Vec2 Car_Front_Wheel[gamedata::kCarCount + 1];
extern eng::Vec2 Car_Back_Wheel[gamedata::kCarCount + 1];
// Body colour of each car: entry n - 1 for car n.
extern std::vector<eng::Color3B> Color_Code;
// The paint colours of station 4; grows by ten each time station 4 is built.
extern std::vector<eng::Color3B> Common_Color_Code;
extern bool isMusicOn;
extern bool isSoundOn;
// A modal popup is up: screens ignore touches and the back key.
extern bool isReviewRunning;
// The links behind the main menu's more-apps icon.
extern std::vector<std::string> More_App_Link;

namespace game {

constexpr int kCarCount = gamedata::kCarCount;

// Start-up: the wheel tables and the ten body colours.
void fillCarTables();
// Station 4's build: the ten paint colours, appended.
void appendPaintColours();
// The splash screen: the seven links, appended.
void appendMoreAppLinks();
// The car a station being built shows: Which_Car when it is a car number; otherwise one message
// naming the screen and the number, and car 1, rather than a read past the per-car tables.
int carInGarage(const char* screen);
// A bounds-tested colour lookup: an index outside the list is reported and gives white.
eng::Color3B colourAt(const std::vector<eng::Color3B>& list, int index);

// What the photo step of station 4 wrote in this run: station 5 shows the painted-body image
// only when it was written successfully for the car now in the garage, never a picture left over
// from an earlier run or another car. Car selection forgets it.
struct PaintedBodyRecord {
  bool written = false;
  int car = 0;
};
PaintedBodyRecord& paintedBody();

// Puts every shared value back to its value at process start (a fresh run in tests).
void resetSharedState();

}  // namespace game
