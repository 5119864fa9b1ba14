#pragma once
// Every number that belongs to one car, in one place: the body picture's size, its wheels and
// colour, where its dents, dirt marks, weld spots and fuel cap lie on the body, where it stops at
// each station, where the station 2 tools rest beside it and how station 4 paints and cuts it out.
//
// The game's stations read their tables from here (their own names for them stay in their table
// headers), the art generator draws every body to fit these numbers and checks that it did, and the
// tests read the same rows. Change a number here and all three follow.
//
// Positions "on the body" are in the body image's own coordinates (design units, origin at its
// bottom-left corner); every other position is a design position in the game layer.

#include <array>
#include <cstddef>

#include "engine/core/math.h"

namespace gamedata {

using eng::Color3B;
using eng::Size;
using eng::Vec2;

struct CarData {
  Size body;                  // the body picture (and every body-sized layer)
  Vec2 frontWheel, backWheel; // wheel centres on the body; the front wheel has the larger x
  Color3B colour;             // the body's tint
  std::array<Vec2, 2> dents;  // on the body
  std::array<Vec2, 4> dirt;   // on the body
  std::array<Vec2, 5> welds;  // on the body
  Vec2 fuelCap;               // on the body
  Vec2 station1Stop;          // station 1: the body's bottom-right corner when the car stops
  Vec2 station5Stop;          // station 5: the same
  Vec2 bodyCentre;            // stations 2 and 4: where the body is centred
  Vec2 backPump, frontPump;   // station 2: where the air pump rests at each valve
  Vec2 fuelRest;              // station 2: where the fuel nozzle rests at the fuel cap
  Vec2 paintFrontWheel, paintBackWheel;  // station 4: wheel centres
  Vec2 paintOffset;           // station 4: a brush dab lands at the finger minus this
  Vec2 cutOutOffset;          // station 4: where the photo's mask goes for the cut-out
};

inline constexpr int kCarCount = 10;

// Cars 1-10, entry n - 1 for car n.
inline constexpr std::array<CarData, kCarCount> kCars{{
    {{718, 352}, {559, 66}, {157, 61}, {255, 160, 80},
     {{{553, 196}, {97, 284}}}, {{{330, 77}, {439, 193}, {186, 190}, {347, 282}}},
     {{{137, 324}, {350, 337}, {259, 158}, {382, 146}, {526, 171}}}, {81, 212},
     {911, 162}, {911, 167}, {585, 295}, {396, 298}, {799, 303}, {456, 487},
     {783, 183}, {380, 179}, {230, 110}, {92, 151}},
    {{680, 336}, {549, 53}, {141, 52}, {247, 0, 170},
     {{{577, 208}, {69, 202}}}, {{{326, 84}, {427, 177}, {241, 270}, {370, 258}}},
     {{{377, 150}, {270, 148}, {183, 325}, {507, 205}, {343, 319}}}, {128, 230},
     {911, 178}, {911, 183}, {578, 267}, {391, 269}, {801, 272}, {516, 488},
     {784, 157}, {377, 160}, {235, 105}, {80, 171}},
    {{690, 326}, {568, 43}, {150, 41}, {244, 13, 29},
     {{{575, 195}, {77, 192}}}, {{{350, 80}, {433, 158}, {250, 251}, {374, 243}}},
     {{{103, 314}, {251, 167}, {150, 154}, {509, 197}, {290, 312}}}, {139, 221},
     {911, 179}, {911, 186}, {556, 295}, {377, 293}, {796, 293}, {503, 512},
     {779, 166}, {363, 170}, {215, 128}, {107, 138}},
    {{706, 252}, {565, 61}, {136, 62}, {188, 0, 241},
     {{{632, 138}, {57, 213}}}, {{{372, 64}, {448, 136}, {362, 194}, {268, 40}}},
     {{{145, 204}, {350, 240}, {245, 153}, {346, 130}, {539, 158}}}, {105, 187},
     {911, 177}, {911, 185}, {575, 242}, {372, 295}, {800, 295}, {476, 461},
     {785, 177}, {356, 178}, {220, 118}, {96, 154}},
    {{778, 294}, {620, 35}, {171, 38}, {0, 100, 247},
     {{{630, 158}, {98, 152}}}, {{{331, 54}, {513, 151}, {344, 204}, {466, 47}}},
     {{{332, 129}, {481, 87}, {364, 271}, {431, 138}, {578, 187}}}, {177, 176},
     {911, 183}, {911, 186}, {574, 250}, {369, 259}, {819, 257}, {513, 437},
     {805, 143}, {356, 143}, {190, 110}, {133, 167}},
    {{758, 268}, {588, 57}, {145, 65}, {255, 173, 65},
     {{{613, 169}, {176, 206}}}, {{{300, 67}, {463, 122}, {305, 225}, {406, 168}}},
     {{{381, 259}, {315, 124}, {441, 69}, {551, 162}, {189, 172}}}, {51, 179},
     {911, 188}, {911, 194}, {581, 226}, {362, 277}, {805, 268}, {405, 431},
     {791, 152}, {346, 159}, {205, 96}, {116, 178}},
    {{754, 308}, {600, 55}, {148, 58}, {255, 28, 145},
     {{{616, 172}, {74, 155}}}, {{{314, 56}, {524, 157}, {278, 228}, {459, 39}}},
     {{{171, 186}, {417, 171}, {525, 191}, {321, 165}, {389, 116}}}, {102, 190},
     {911, 230}, {911, 231}, {588, 254}, {374, 276}, {828, 273}, {464, 449},
     {813, 158}, {360, 158}, {213, 98}, {107, 170}},
    {{730, 326}, {580, 45}, {157, 45}, {255, 190, 62},
     {{{595, 164}, {45, 89}}}, {{{318, 79}, {456, 144}, {259, 242}, {399, 228}}},
     {{{116, 175}, {135, 305}, {429, 69}, {272, 144}, {333, 306}}}, {49, 157},
     {911, 217}, {911, 226}, {584, 272}, {391, 274}, {814, 273}, {420, 425},
     {801, 156}, {376, 153}, {223, 105}, {99, 161}},
    // Car 9's back pump point follows the others' rule: the front point moved by the distance
    // between the two wheels.
    {{698, 328}, {540, 49}, {165, 47}, {7, 7, 7},
     {{{605, 127}, {55, 50}}}, {{{317, 51}, {415, 158}, {229, 247}, {356, 231}}},
     {{{136, 173}, {559, 164}, {360, 311}, {320, 124}, {233, 309}}}, {59, 135},
     {911, 191}, {911, 194}, {577, 273}, {409, 274}, {784, 276}, {440, 403},
     {765, 145}, {393, 152}, {226, 105}, {90, 161}},
    {{712, 342}, {568, 66}, {159, 64}, {255, 0, 19},
     {{{611, 190}, {51, 91}}}, {{{325, 67}, {446, 179}, {213, 270}, {358, 260}}},
     {{{91, 245}, {433, 85}, {367, 138}, {527, 202}, {172, 202}}}, {113, 299},
     {911, 177}, {911, 182}, {572, 269}, {391, 281}, {799, 282}, {481, 557},
     {784, 165}, {374, 162}, {220, 103}, {102, 172}},
}};

// The ten paint colours of station 4, which are also the rim colours (entry k - 1 for choice k).
inline constexpr std::array<Color3B, 10> kPaintColours{{
    {0, 126, 86}, {255, 203, 65}, {255, 0, 153}, {0, 63, 196}, {100, 0, 19},
    {157, 50, 246}, {0, 241, 218}, {0, 227, 67}, {201, 93, 46}, {255, 64, 34},
}};

// Car n, 1-10.
constexpr const CarData& car(int n) { return kCars[static_cast<std::size_t>(n - 1)]; }

// One field of every car as the stations keep their tables: 15 entries indexed by the car
// number, entries 1-10 used, the others zero.
template <class T>
constexpr std::array<T, 15> byCarNumber(T CarData::*field) {
  std::array<T, 15> t{};
  for (int n = 1; n <= kCarCount; ++n) t[static_cast<std::size_t>(n)] = car(n).*field;
  return t;
}

}  // namespace gamedata
