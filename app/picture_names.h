#pragma once
// Names of pictures. numbered("View_3_bg_", 2) is "View_3_bg_2.png"; picturesStartingWith
// ("View_3_") is every picture of station 3's own set, as the asset folder holds them.

#include <initializer_list>
#include <string>
#include <vector>

namespace game {

inline std::string numbered(const std::string& prefix, int n) { return prefix + std::to_string(n) + ".png"; }

// The picture files of the running engine's asset folder whose names start with prefix, sorted.
std::vector<std::string> picturesStartingWith(const std::string& prefix);

// Lists of picture names one after the other (a screen's list is made of its parts' lists).
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> lists);

}  // namespace game
