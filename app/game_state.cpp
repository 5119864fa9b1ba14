#include "app/game_state.h"

#include <array>

#include "engine/core/log.h"

int Which_Car = 1;
int Car_Texture = 0;
int Car_Rymes_Color = 1;
eng::Vec2 Car_Front_Wheel[15];
eng::Vec2 Car_Back_Wheel[15];
std::vector<eng::Color3B> Color_Code;
std::vector<eng::Color3B> Common_Color_Code;
bool isMusicOn = true;
bool isSoundOn = true;
bool isReviewRunning = false;
std::vector<std::string> More_App_Link;

namespace game {
namespace {

struct CarRow {
  eng::Vec2 frontWheel, backWheel;
  eng::Color3B colour;
};

// Cars 1-10: wheel centres on the body image and the body colour.
constexpr std::array<CarRow, kCarCount> kCars{{
    {{559, 66}, {157, 61}, {255, 160, 80}},
    {{549, 53}, {141, 52}, {247, 0, 170}},
    {{568, 43}, {150, 41}, {244, 13, 29}},
    {{565, 61}, {136, 62}, {188, 0, 241}},
    {{620, 35}, {171, 38}, {0, 100, 247}},
    {{588, 57}, {145, 65}, {255, 173, 65}},
    {{600, 55}, {148, 58}, {255, 28, 145}},
    {{580, 45}, {157, 45}, {255, 190, 62}},
    {{540, 49}, {165, 47}, {7, 7, 7}},
    {{568, 66}, {159, 64}, {255, 0, 19}},
}};

// The paint colours offered at station 4, which are also the rim colours.
constexpr std::array<eng::Color3B, 10> kPaintColours{{
    {0, 126, 86}, {255, 203, 65}, {255, 0, 153}, {0, 63, 196}, {100, 0, 19},
    {157, 50, 246}, {0, 241, 218}, {0, 227, 67}, {201, 93, 46}, {255, 64, 34},
}};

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
    Car_Front_Wheel[n] = kCars[n - 1].frontWheel;
    Car_Back_Wheel[n] = kCars[n - 1].backWheel;
    Color_Code.push_back(kCars[n - 1].colour);
  }
}

void appendPaintColours() {
  Common_Color_Code.insert(Common_Color_Code.end(), kPaintColours.begin(), kPaintColours.end());
}

void appendMoreAppLinks() {
  More_App_Link.insert(More_App_Link.end(), kMoreAppLinks.begin(), kMoreAppLinks.end());
}

eng::Color3B colourAt(const std::vector<eng::Color3B>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    eng::log::error("colour number " + std::to_string(index + 1) + " is outside the list of " +
                    std::to_string(list.size()) + " colours");
    return eng::Color3B::white();
  }
  return list[static_cast<std::size_t>(index)];
}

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
}

}  // namespace game
