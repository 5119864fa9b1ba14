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
#include "gamedata/table_rows.h"

namespace gamedata {

using eng::Color3B;
using eng::Size;
using eng::Vec2;

// How many of each mark a car carries on its body at station 2.
inline constexpr int kDentCount = 2;
inline constexpr int kDirtCount = 4;
inline constexpr int kWeldCount = 5;

struct CarData {
  int number;                 // the car's number, 1 to kCarCount: the row's label
  Size body;                  // the body picture (and every body-sized layer)
  Vec2 frontWheel, backWheel; // wheel centres on the body; the front wheel has the larger x
  Color3B colour;             // the body's tint
  std::array<Vec2, kDentCount> dents;  // on the body
  std::array<Vec2, kDirtCount> dirt;   // on the body
  std::array<Vec2, kWeldCount> welds;  // on the body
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

// How many cars the garage has. A new car is a row below (and its pictures: see "How to add a
// car" in docs/ARCHITECTURE.md); every per-car table of the game is sized from this number.
inline constexpr int kCarCount = 10;

// Cars 1 to kCarCount in order: entry n - 1 is car n.
inline constexpr std::array<CarData, kCarCount> kCars{{
    // car 1, the hatchback
    {.number = 1,
     .body = {718, 352}, .frontWheel = {559, 66}, .backWheel = {157, 61},
     .colour = {255, 160, 80},
     .dents = {{{553, 196}, {97, 284}}},
     .dirt = {{{330, 77}, {439, 193}, {186, 190}, {347, 282}}},
     .welds = {{{137, 324}, {350, 337}, {259, 158}, {382, 146}, {526, 171}}},
     .fuelCap = {81, 212},
     .station1Stop = {911, 162}, .station5Stop = {911, 167},
     .bodyCentre = {585, 295}, .backPump = {396, 298}, .frontPump = {799, 303}, .fuelRest = {456, 487},
     .paintFrontWheel = {783, 183}, .paintBackWheel = {380, 179},
     .paintOffset = {230, 110}, .cutOutOffset = {92, 151}},
    // car 2, the van
    {.number = 2,
     .body = {680, 336}, .frontWheel = {549, 53}, .backWheel = {141, 52},
     .colour = {247, 0, 170},
     .dents = {{{577, 208}, {69, 202}}},
     .dirt = {{{326, 84}, {427, 177}, {241, 270}, {370, 258}}},
     .welds = {{{377, 150}, {270, 148}, {183, 325}, {507, 205}, {343, 319}}},
     .fuelCap = {128, 230},
     .station1Stop = {911, 178}, .station5Stop = {911, 183},
     .bodyCentre = {578, 267}, .backPump = {391, 269}, .frontPump = {801, 272}, .fuelRest = {516, 488},
     .paintFrontWheel = {784, 157}, .paintBackWheel = {377, 160},
     .paintOffset = {235, 105}, .cutOutOffset = {80, 171}},
    // car 3, the jeep
    {.number = 3,
     .body = {690, 326}, .frontWheel = {568, 43}, .backWheel = {150, 41},
     .colour = {244, 13, 29},
     .dents = {{{575, 195}, {77, 192}}},
     .dirt = {{{350, 80}, {433, 158}, {250, 251}, {374, 243}}},
     .welds = {{{103, 314}, {251, 167}, {150, 154}, {509, 197}, {290, 312}}},
     .fuelCap = {139, 221},
     .station1Stop = {911, 179}, .station5Stop = {911, 186},
     .bodyCentre = {556, 295}, .backPump = {377, 293}, .frontPump = {796, 293}, .fuelRest = {503, 512},
     .paintFrontWheel = {779, 166}, .paintBackWheel = {363, 170},
     .paintOffset = {215, 128}, .cutOutOffset = {107, 138}},
    // car 4, the racer
    {.number = 4,
     .body = {706, 252}, .frontWheel = {565, 61}, .backWheel = {136, 62},
     .colour = {188, 0, 241},
     .dents = {{{632, 138}, {57, 213}}},
     .dirt = {{{372, 64}, {448, 136}, {362, 194}, {268, 40}}},
     .welds = {{{145, 204}, {350, 240}, {245, 153}, {346, 130}, {539, 158}}},
     .fuelCap = {105, 187},
     .station1Stop = {911, 177}, .station5Stop = {911, 185},
     .bodyCentre = {575, 242}, .backPump = {372, 295}, .frontPump = {800, 295}, .fuelRest = {476, 461},
     .paintFrontWheel = {785, 177}, .paintBackWheel = {356, 178},
     .paintOffset = {220, 118}, .cutOutOffset = {96, 154}},
    // car 5, the pickup
    {.number = 5,
     .body = {778, 294}, .frontWheel = {620, 35}, .backWheel = {171, 38},
     .colour = {0, 100, 247},
     .dents = {{{630, 158}, {98, 152}}},
     .dirt = {{{331, 54}, {513, 151}, {344, 204}, {466, 47}}},
     .welds = {{{332, 129}, {481, 87}, {364, 271}, {431, 138}, {578, 187}}},
     .fuelCap = {177, 176},
     .station1Stop = {911, 183}, .station5Stop = {911, 186},
     .bodyCentre = {574, 250}, .backPump = {369, 259}, .frontPump = {819, 257}, .fuelRest = {513, 437},
     .paintFrontWheel = {805, 143}, .paintBackWheel = {356, 143},
     .paintOffset = {190, 110}, .cutOutOffset = {133, 167}},
    // car 6, the beetle
    {.number = 6,
     .body = {758, 268}, .frontWheel = {588, 57}, .backWheel = {145, 65},
     .colour = {255, 173, 65},
     .dents = {{{613, 169}, {176, 206}}},
     .dirt = {{{300, 67}, {463, 122}, {305, 225}, {406, 168}}},
     .welds = {{{381, 259}, {315, 124}, {441, 69}, {551, 162}, {189, 172}}},
     .fuelCap = {51, 179},
     .station1Stop = {911, 188}, .station5Stop = {911, 194},
     .bodyCentre = {581, 226}, .backPump = {362, 277}, .frontPump = {805, 268}, .fuelRest = {405, 431},
     .paintFrontWheel = {791, 152}, .paintBackWheel = {346, 159},
     .paintOffset = {205, 96}, .cutOutOffset = {116, 178}},
    // car 7, the bus
    {.number = 7,
     .body = {754, 308}, .frontWheel = {600, 55}, .backWheel = {148, 58},
     .colour = {255, 28, 145},
     .dents = {{{616, 172}, {74, 155}}},
     .dirt = {{{314, 56}, {524, 157}, {278, 228}, {459, 39}}},
     .welds = {{{171, 186}, {417, 171}, {525, 191}, {321, 165}, {389, 116}}},
     .fuelCap = {102, 190},
     .station1Stop = {911, 230}, .station5Stop = {911, 231},
     .bodyCentre = {588, 254}, .backPump = {374, 276}, .frontPump = {828, 273}, .fuelRest = {464, 449},
     .paintFrontWheel = {813, 158}, .paintBackWheel = {360, 158},
     .paintOffset = {213, 98}, .cutOutOffset = {107, 170}},
    // car 8, the taxi
    {.number = 8,
     .body = {730, 326}, .frontWheel = {580, 45}, .backWheel = {157, 45},
     .colour = {255, 190, 62},
     .dents = {{{595, 164}, {45, 89}}},
     .dirt = {{{318, 79}, {456, 144}, {259, 242}, {399, 228}}},
     .welds = {{{116, 175}, {135, 305}, {429, 69}, {272, 144}, {333, 306}}},
     .fuelCap = {49, 157},
     .station1Stop = {911, 217}, .station5Stop = {911, 226},
     .bodyCentre = {584, 272}, .backPump = {391, 274}, .frontPump = {814, 273}, .fuelRest = {420, 425},
     .paintFrontWheel = {801, 156}, .paintBackWheel = {376, 153},
     .paintOffset = {223, 105}, .cutOutOffset = {99, 161}},
    // car 9, the police car. Its back pump point follows the others' rule: the front point moved
    // by the distance between the two wheels.
    {.number = 9,
     .body = {698, 328}, .frontWheel = {540, 49}, .backWheel = {165, 47},
     .colour = {7, 7, 7},
     .dents = {{{605, 127}, {55, 50}}},
     .dirt = {{{317, 51}, {415, 158}, {229, 247}, {356, 231}}},
     .welds = {{{136, 173}, {559, 164}, {360, 311}, {320, 124}, {233, 309}}},
     .fuelCap = {59, 135},
     .station1Stop = {911, 191}, .station5Stop = {911, 194},
     .bodyCentre = {577, 273}, .backPump = {409, 274}, .frontPump = {784, 276}, .fuelRest = {440, 403},
     .paintFrontWheel = {765, 145}, .paintBackWheel = {393, 152},
     .paintOffset = {226, 105}, .cutOutOffset = {90, 161}},
    // car 10, the fire car
    {.number = 10,
     .body = {712, 342}, .frontWheel = {568, 66}, .backWheel = {159, 64},
     .colour = {255, 0, 19},
     .dents = {{{611, 190}, {51, 91}}},
     .dirt = {{{325, 67}, {446, 179}, {213, 270}, {358, 260}}},
     .welds = {{{91, 245}, {433, 85}, {367, 138}, {527, 202}, {172, 202}}},
     .fuelCap = {113, 299},
     .station1Stop = {911, 177}, .station5Stop = {911, 182},
     .bodyCentre = {572, 269}, .backPump = {391, 281}, .frontPump = {799, 282}, .fuelRest = {481, 557},
     .paintFrontWheel = {784, 165}, .paintBackWheel = {374, 162},
     .paintOffset = {220, 103}, .cutOutOffset = {102, 172}},
}};
static_assert(numberedInOrder(kCars, &CarData::number, 1),
              "kCars holds one row per car, labelled 1 to kCarCount in order");

// The ten paint colours of station 4, which are also the rim colours (entry k - 1 for choice k).
inline constexpr std::array<Color3B, 10> kPaintColours{{
    {0, 126, 86}, {255, 203, 65}, {255, 0, 153}, {0, 63, 196}, {100, 0, 19},
    {157, 50, 246}, {0, 241, 218}, {0, 227, 67}, {201, 93, 46}, {255, 64, 34},
}};

constexpr bool isCarNumber(int n) { return n >= 1 && n <= kCarCount; }

// Car n, 1 to kCarCount.
constexpr const CarData& car(int n) { return kCars[static_cast<std::size_t>(n - 1)]; }

// A per-car table as the game keeps them: indexed by the car number, entry 0 unused.
template <class T>
using ByCarNumber = std::array<T, kCarCount + 1>;

// One field of every car, as such a table (entry 0 zero).
template <class T>
constexpr ByCarNumber<T> byCarNumber(T CarData::*field) {
  ByCarNumber<T> t{};
  for (int n = 1; n <= kCarCount; ++n) t[static_cast<std::size_t>(n)] = car(n).*field;
  return t;
}

}  // namespace gamedata
