/*
 * Holds the values the screens share as plain globals, with the functions that fill, read and
 * reset them. The wheel tables are indexed by car number, while the colour and link lists grow by
 * appending, so a fresh run has to empty them first. Lookups that get a bad number log an error
 * and fall back to a usable value.
 */
#include "app/game_state.h"

#include <array>

#include "app/run_options.h"
#include "engine/core/log.h"
#include "gamedata/car_tables.h"

int Which_Car = 1;
int Car_Texture = 0;
int Car_Rymes_Color = 1;
eng::Vec2 Car_Front_Wheel[game::kCarCount + 1];
eng::Vec2 Car_Back_Wheel[game::kCarCount + 1];
std::vector<eng::Color3B> Color_Code;
std::vector<eng::Color3B> Common_Color_Code;
bool isMusicOn = true;
bool isSoundOn = true;
bool isReviewRunning = false;
std::vector<std::string> More_App_Link;

namespace game {
namespace {

// Home pages of well-known free children's programs, shown behind the more-apps icon.
constexpr std::array<const char*, 7> kMoreAppLinks{{
    "https://gcompris.net/",              // educational suite
    "https://www.tuxpaint.org/",          // painting
    "https://apps.kde.org/ktouch/",       // typing
    "https://apps.kde.org/ktuberling/",   // picture puzzle play
    "https://www.scratchjr.org/",         // creative coding for young children
    "https://apps.kde.org/blinken/",      // memory game
    "https://apps.kde.org/kolourpaint/",  // painting
}};

}  // namespace

void fillCarTables() {
  for (int n = 1; n <= kCarCount; ++n) {
    // Wheel entries are overwritten but colours are appended, so a second call without a reset
    // leaves the wheels alike and doubles Color_Code.
    Car_Front_Wheel[n] = gamedata::car(n).frontWheel;
    Car_Back_Wheel[n] = gamedata::car(n).backWheel;
    Color_Code.push_back(gamedata::car(n).colour);
  }
}

void appendPaintColours() {
  Common_Color_Code.insert(Common_Color_Code.end(), gamedata::kPaintColours.begin(), gamedata::kPaintColours.end());
}

void appendMoreAppLinks() {
  More_App_Link.insert(More_App_Link.end(), kMoreAppLinks.begin(), kMoreAppLinks.end());
}

eng::Color3B colourAt(const std::vector<eng::Color3B>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    // The message counts from 1: index -1 is reported as colour number 0.
    eng::log::error("colour number " + std::to_string(index + 1) + " is outside the list of " +
                    std::to_string(list.size()) + " colours");
    return eng::Color3B::white();
  }
  return list[static_cast<std::size_t>(index)];
}

// Which_Car itself is left unchanged, so a bad number is reported again at each call.
int carInGarage(const char* screen) {
  if (gamedata::isCarNumber(Which_Car)) return Which_Car;
  eng::log::error(std::string(screen) + ": car number " + std::to_string(Which_Car) + " is not 1-" +
                  std::to_string(kCarCount) + "; showing car 1");
  return 1;
}

// Every caller gets the same record, so writing through the reference changes it for all.
PaintedBodyRecord& paintedBody() {
  static PaintedBodyRecord record;
  return record;
}

void resetSharedState() {
  paintedBody() = {};
  Which_Car = 1;
  Car_Texture = 0;
  Car_Rymes_Color = 1;
  for (auto& p : Car_Front_Wheel) p = {};
  for (auto& p : Car_Back_Wheel) p = {};
  Color_Code.clear();
  Common_Color_Code.clear();
  isMusicOn = true;
  isSoundOn = true;
  isReviewRunning = false;
  More_App_Link.clear();
  // This drops the run's options too, so a caller sets them after the reset, as runHeadless does.
  runOptions() = {};
}

}  // namespace game
