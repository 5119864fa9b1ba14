/*
 * Resolves each asset name to a full path and passes it to the engine's audio; the number
 * playEffect returns is the one stopEffect takes.
 */
#include "app/sound.h"

#include "engine/engine.h"
#include "engine/media/audio.h"
#include "engine/platform/paths.h"

namespace game {

unsigned playEffect(const std::string& name) {
  auto& e = eng::Engine::get();
  return e.audio().playEffect(e.paths().fullPathForFilename(name), false, 1.0f, 0.0f, 1.0f);
}

void stopEffect(unsigned id) { eng::Engine::get().audio().stopEffect(id); }

void playMusic(const std::string& name, bool loop) {
  auto& e = eng::Engine::get();
  e.audio().playBackgroundMusic(e.paths().fullPathForFilename(name), loop);
}

}  // namespace game
