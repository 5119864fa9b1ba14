#pragma once
// The small effects the screens share: the tap sound, two button pulses, the blinking hint hand
// and three particle bursts, each with its sound. A screen may own several helpers; each has its
// own hint hand and particle systems. Positions are in the helper's parent's space.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {
class Sprite;
class ParticleSystem;
}  // namespace eng

class helper_class : public eng::Layer {
 public:
  bool init() { return true; }

  void Tap_sound();
  // One press pulse: 0.93 and back in 0.15 s each.
  void Scale_in_out_once(eng::Node* node);
  // An endless pulse: 0.9 and back in 0.4 s each.
  void Scale_in_out(eng::Node* node);
  void Hint_main();
  void blink_hint_2(float delay, float x, float y);
  void hide_hint();
  // Bursts are made stopped and started by their scheduled reset, so sound and particles coincide.
  void parti_main(eng::Vec2 pos, float delay);
  void reset_parti();
  void parti_main_two(eng::Vec2 pos, float delay);
  void reset_partitwo();
  void parti_full_main(float delay);
  void reset_parti_full();

  // The pictures a helper shows: the hint hand and the bursts' particles.
  static std::vector<std::string> pictures();

  eng::Sprite* hintHand = nullptr;
  eng::ParticleSystem* partiOne = nullptr;
  eng::ParticleSystem* partiTwo = nullptr;
  eng::ParticleSystem* partiFull = nullptr;

 private:
  eng::ParticleSystem* makeBurst(const char* file, eng::Vec2 pos);
};

namespace game {
// Creates a helper, adds it to parent at z and calls Hint_main, as every screen does.
helper_class* addHelper(eng::Node* parent, int z = 1001);
}
