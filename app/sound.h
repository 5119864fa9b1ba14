#pragma once
// Sound effects and music by asset name. Effects play once each (no loop, pitch 1, pan 0, gain 1);
// the effects volume decides whether they are heard.

#include <string>

namespace game {

unsigned playEffect(const std::string& name);
void stopEffect(unsigned id);
void playMusic(const std::string& name, bool loop);

}  // namespace game
