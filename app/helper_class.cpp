/*
 * Turns the shared effects into actions and timers on a layer that holds its own hand and particle
 * nodes. Hint_main must run before blink_hint_2 or hide_hint, which do nothing while hintHand is
 * null. A burst is made stopped by makeBurst, and a one-shot timer under its own key later calls
 * the matching reset method to start it.
 */
#include "app/helper_class.h"

#include "app/sound.h"
#include "engine/core/action.h"
#include "engine/core/context.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"

using namespace eng;

namespace {
constexpr const char* kHandPicture = "hand_indigation.png";
constexpr const char* kBurst = "boomLizi.plist";
constexpr const char* kFullBurst = "Complete_Particle.plist";
}  // namespace

std::vector<std::string> helper_class::pictures() {
  std::vector<std::string> names{kHandPicture};
  for (const char* burst : {kBurst, kFullBurst})
    if (auto picture = particlePictureOf(burst); !picture.empty()) names.push_back(picture);
  return names;
}

void helper_class::Tap_sound() { game::playEffect("tap button.mp3"); }

void helper_class::Scale_in_out_once(Node* node) {
  if (!node) return;
  // Ends whatever the node is running, so quick taps don't stack scale actions; an endless pulse
  // on it stops too.
  node->stopAllActions();
  node->runAction(seq(scaleTo(0.15, 0.93f), scaleTo(0.15, 1.0f)));
}

void helper_class::Scale_in_out(Node* node) {
  if (!node) return;
  node->stopAllActions();
  node->runAction(repeatForever(seq(scaleTo(0.4, 0.9f), scaleTo(0.4, 1.0f))));
}

void helper_class::Hint_main() {
  auto hand = Sprite::create(kHandPicture);
  hand->setVisible(false);
  hand->setOpacity(0);
  hand->setAnchorPoint({0.1f, 0.9f});
  hintHand = addChild(hand, 1000000);
}

void helper_class::blink_hint_2(float delay, float x, float y) {
  if (!hintHand) return;
  hintHand->stopAllActions();
  hintHand->setVisible(false);
  hintHand->setPosition(x, y);
  // One fade in and out takes 1.5 s, so the repeat count lasts some 200 years: the hand blinks
  // until hide_hint or another call stops it.
  hintHand->runAction(seq(delayTime(delay), show(), repeat(seq(fadeIn(0.75), fadeOut(0.75)), 4294967295.0)));
}

void helper_class::hide_hint() {
  if (!hintHand) return;
  hintHand->stopAllActions();
  hintHand->setVisible(false);
  hintHand->setOpacity(0);
}

ParticleSystem* helper_class::makeBurst(const char* file, Vec2 pos) {
  auto* p = addChild(ParticleSystem::create(file), 0);
  p->setPosition(pos);
  p->setScale(1);
  p->stopSystem();
  return p;
}

void helper_class::parti_main(Vec2 pos, float delay) {
  partiOne = makeBurst(kBurst, pos);
  // Drops a start still pending from an earlier call, so the latest delay counts.
  unschedule("reset_parti");
  scheduleOnce([this](float) { reset_parti(); }, delay, "reset_parti");
}

void helper_class::reset_parti() {
  // Takes one number from the shared generator: even picks the sparkle sound, odd the other.
  bool sparkle = core().random().next32() % 2 == 0;
  game::playEffect(sparkle ? "particle_sparkle.mp3" : "particle_1.mp3");
  if (partiOne) partiOne->resetSystem();
}

void helper_class::parti_main_two(Vec2 pos, float delay) {
  partiTwo = makeBurst(kBurst, pos);
  unschedule("reset_partitwo");
  scheduleOnce([this](float) { reset_partitwo(); }, delay, "reset_partitwo");
}

// Plays no sound, unlike the other two resets.
void helper_class::reset_partitwo() {
  if (partiTwo) partiTwo->resetSystem();
}

void helper_class::parti_full_main(float delay) {
  partiFull = makeBurst(kFullBurst, {568, 800});
  unschedule("reset_parti_full");
  scheduleOnce([this](float) { reset_parti_full(); }, delay, "reset_parti_full");
}

void helper_class::reset_parti_full() {
  game::playEffect("cheer.mp3");
  if (partiFull) partiFull->resetSystem();
}

namespace game {
helper_class* addHelper(Node* parent, int z) {
  auto h = std::make_shared<helper_class>();
  if (!h->init()) return nullptr;
  // The local shared_ptr ends with this call, so the returned pointer is good only while the
  // parent keeps the helper.
  auto* raw = parent->addChild(h, z);
  raw->Hint_main();
  return raw;
}
}  // namespace game
