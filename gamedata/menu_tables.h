#pragma once
// Where the menu pictures' parts sit on one another: the main menu car's rider, glass and wheels
// (in the car picture's own coordinates) and the character's closed eyes (in the character
// picture's own coordinates). The screens place the parts there; the art generator draws the car's
// arches and the character's face to fit.

#include "engine/core/math.h"

namespace gamedata {

inline constexpr eng::Vec2 kMenuCarBoyAt{351, 287};
inline constexpr eng::Vec2 kMenuCarGlassAt{351, 285};
inline constexpr eng::Vec2 kMenuCarFrontWheelAt{511, 86};
inline constexpr eng::Vec2 kMenuCarBackWheelAt{142, 86};
inline constexpr eng::Vec2 kCharacterEyesAt{208, 452};

}  // namespace gamedata
