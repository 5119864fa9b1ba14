#pragma once
// The stations keep the state of each mark, wheel, screw, wire end and panel task in its node's
// opacity, so the picture itself is the record:
//   untouched 255   not worked on yet
//   treated   254   done, and looking as before: a dent knocked out, a tyre pumped, a screw
//                   taken out, a wire joined
//   taskDone  150   a panel disc and its icon, dimmed, once their task is finished
//   removed     0   a dirt, weld, spray or wiper mark worked away
// Marks that fade under a tool lose a step of opacity per move through fadeMark, which stops at
// removed instead of wrapping round.

#include <cstdint>

namespace eng {
class Node;
}

namespace game::opacity {
inline constexpr std::uint8_t untouched = 255;
inline constexpr std::uint8_t treated = 254;
inline constexpr std::uint8_t taskDone = 150;
inline constexpr std::uint8_t removed = 0;
}  // namespace game::opacity

namespace game {
// Lowers the node's opacity by step (at least 0), never below opacity::removed.
void fadeMark(eng::Node* node, int step);
}  // namespace game
