#pragma once
// Where station 3's car part and what sits on it lie, and the wire puzzle's layout: read by the
// station, by the art generator (which draws the part, the marks and the wires to fit) and by the
// tests. Part coordinates have their origin at the part picture's bottom-left corner.

#include <array>

#include "engine/core/math.h"

namespace gamedata {

// The car part, centred here in the game layer, is a picture of this size (the lens's clip is
// laid out for it).
inline constexpr eng::Vec2 kCarPartPos{568, 296};
inline constexpr eng::Size kCarPartSize{800, 394};
// The fault the x-ray lens looks for (game layer).
inline constexpr eng::Vec2 kXrayTargetPos{281, 247};

// On the part: the screws (each with its turning picture) and the two kinds of mark.
inline constexpr int kScrewCount = 4;
inline constexpr int kSprayMarkCount = 4;
inline constexpr int kWipeMarkCount = 3;
inline constexpr std::array<eng::Vec2, kScrewCount> kScrews{{{121, 280}, {691, 280}, {120, 88}, {691, 88}}};
inline constexpr std::array<eng::Vec2, kScrewCount> kScrewTurns{{{127, 285}, {696, 285}, {127, 95}, {696, 95}}};
inline constexpr std::array<eng::Vec2, kSprayMarkCount> kSprayMarks{{{219, 281}, {298, 75}, {680, 158}, {476, 257}}};
inline constexpr std::array<eng::Vec2, kWipeMarkCount> kWipeMarks{{{334, 275}, {490, 79}, {143, 179}}};

// The wire puzzle (zoom layer): the two boxes, each wire's left and right end and joined wire.
inline constexpr eng::Vec2 kLeftBoxPos{267, 314};
inline constexpr eng::Vec2 kRightBoxPos{867, 314};
inline constexpr std::array<eng::Vec2, 3> kWireLeft{{{337, 253}, {334, 389}, {314, 316}}};
inline constexpr std::array<eng::Vec2, 3> kWireRight{{{835, 366}, {820, 248}, {809, 312}}};
inline constexpr std::array<eng::Vec2, 3> kWireFull{{{567, 310}, {572, 321}, {564, 287}}};

}  // namespace gamedata
