#pragma once
// Names of numbered pictures: numbered("View_3_bg_", 2) is "View_3_bg_2.png".

#include <string>

namespace game {

inline std::string numbered(const std::string& prefix, int n) { return prefix + std::to_string(n) + ".png"; }

}  // namespace game
