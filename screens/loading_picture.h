#pragma once
// The picture the splash screen and the loading screen share: background, title, a character that
// blinks now and then, a small looping animation and a progress bar that fills in three seconds.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {
class Sprite;
class ProgressTimer;
}  // namespace eng

namespace game {

struct LoadingPicture {
  eng::Sprite* bgSprite = nullptr;
  eng::Sprite* titleSprite = nullptr;
  eng::Sprite* charSprite = nullptr;
  eng::Sprite* charBlinkSprite = nullptr;
  eng::Sprite* loadingSprite = nullptr;
  eng::Sprite* progressBack = nullptr;
  eng::ProgressTimer* progressBar = nullptr;
};

// Seconds the bar takes from empty to full.
inline constexpr float kLoadingFillSeconds = 3.0f;
// The character's eyes stay shut this long on each blink.
inline constexpr float kBlinkShutSeconds = 0.5f;
inline constexpr unsigned kBlinkRounds = 1000;

// Every picture of it.
std::vector<std::string> loadingPictures();

// The background, added to the screen.
eng::Sprite* addLoadingBackground(eng::Node* screen);
// Everything above the background, with its animations: the blink (one random interval for the
// whole visit), the looping frames and the fill, after which whenFull runs (if given).
void addLoadingPicture(eng::Node* screen, LoadingPicture& picture, std::function<void()> whenFull);

// A blink that repeats with one wait of 1 to 1.75 s drawn once: wait, show, wait 0.5 s, hide.
// Returns the wait.
float startBlink(eng::Node* eyes);

}  // namespace game
