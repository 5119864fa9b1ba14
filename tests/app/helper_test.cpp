// The effects every screen shares: tap sound, pulses, the hint hand and the bursts.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/helper_class.h"
#include "app/screen_registry.h"
#include "app/screen_scaffold.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

// An empty screen to hold helpers.
class HelperStage : public ScreenLayer {
 public:
  const char* className() const override { return "HelperStage"; }
  bool init() override { return true; }
};

// Every test gets a fresh harness showing an empty stage with one helper on it, so no burst, hint
// or sound carries over from one test to the next.
class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the launch, which asks for the screen by this name.
    game::registerScreen("HelperStage", [] { return ScreenLayer::makeScene<HelperStage>(); });
    h.launch("HelperStage");
    auto* stage = h.screen<HelperStage>();
    ASSERT_NE(stage, nullptr);
    helper = game::addHelper(stage, 1001);
    ASSERT_NE(helper, nullptr);
    // Drops the calls made while starting up, so the tests count only the sounds they cause.
    h.audio().clearCalls();
  }
  // A burst plays one of these two sounds, so the sum counts bursts whichever was chosen.
  int burstSounds() { return h.countEffect("particle_sparkle.mp3") + h.countEffect("particle_1.mp3"); }
  // Counts the helper's direct children that are particle systems, whether they are emitting or
  // stopped.
  int particleChildren() {
    int n = 0;
    for (auto& c : helper->getChildren()) n += dynamic_cast<eng::ParticleSystem*>(c.get()) != nullptr;
    return n;
  }

  GameHarness h;
  helper_class* helper = nullptr;
};

// A newer burst within the delay of an older one cancels the older one's start: only the newer
// system ever emits, the older stays in the helper, stopped.
TEST_F(HelperTest, SecondBurstWithinTheDelayReplacesTheFirstsStart) {
  helper->parti_main({300, 300}, 0.5f);
  // Kept now, because the next parti_main() points partiOne at a new system.
  eng::ParticleSystem* first = helper->partiOne;
  h.wait(0.2);
  helper->parti_main({600, 300}, 0.5f);
  eng::ParticleSystem* second = helper->partiOne;
  ASSERT_NE(first, second);
  EXPECT_EQ(particleChildren(), 2);

  // The first start was due at 0.5 s and the second is due at 0.7 s. Looking after each of 90
  // frames catches even a brief start of the older system, which a single look at the end could
  // miss.
  bool firstEverActive = false;
  for (int i = 0; i < 90; ++i) {
    h.frames(1);
    firstEverActive |= first->isActive();
  }
  EXPECT_FALSE(firstEverActive);
  // The cancelled start takes its sound with it.
  EXPECT_EQ(burstSounds(), 1);
  EXPECT_EQ(second->getPosition(), (eng::Vec2{600, 300}));
  ASSERT_TRUE(second->isLoaded()) << second->fileName();
  // By now the system may have stopped emitting, so particles still in the air count too.
  EXPECT_TRUE(second->isActive() || second->getParticleCount() > 0);
}

// The sound and the first particles come together, after the delay.
TEST_F(HelperTest, BurstStartsAfterItsDelayWithItsSound) {
  helper->parti_main({300, 300}, 0.5f);
  // Looks at 0.45 s and again at 0.55 s, on either side of the 0.5 s delay.
  h.wait(0.45);
  EXPECT_EQ(burstSounds(), 0);
  EXPECT_FALSE(helper->partiOne->isActive());
  h.wait(0.1);
  EXPECT_EQ(burstSounds(), 1);
  ASSERT_TRUE(helper->partiOne->isLoaded()) << helper->partiOne->fileName();
  EXPECT_TRUE(helper->partiOne->isActive());
}

TEST_F(HelperTest, BurstWithNoDelayStartsOnTheNextTick) {
  helper->parti_main_two({300, 300}, 0);
  // Even a delay of zero does not start the burst inside the call; it waits for the next frame.
  EXPECT_FALSE(helper->partiTwo->isActive());
  h.frames(1);
  ASSERT_TRUE(helper->partiTwo->isLoaded()) << helper->partiTwo->fileName();
  EXPECT_TRUE(helper->partiTwo->isActive());
  EXPECT_EQ(burstSounds(), 0);  // the second burst is silent
}

// Three kinds with the same delay all start, whereas two parti_main() calls this close would leave
// only the later one.
TEST_F(HelperTest, EveryBurstAddsANodeAndEachKindKeepsItsOwnStart) {
  helper->parti_main({100, 100}, 0.3f);
  helper->parti_main_two({200, 100}, 0.3f);
  helper->parti_full_main(0.3f);
  EXPECT_EQ(particleChildren(), 3);
  EXPECT_EQ(helper->partiFull->getPosition(), (eng::Vec2{568, 800}));
  EXPECT_EQ(helper->partiFull->fileName().find("Complete_Particle.plist") != std::string::npos, true);
  h.wait(0.4);
  // One from parti_main() alone: the second kind is silent and the full one plays the cheer.
  EXPECT_EQ(burstSounds(), 1);
  EXPECT_EQ(h.countEffect("cheer.mp3"), 1);
}

TEST_F(HelperTest, BurstSoundIsEitherOfTwo) {
  std::set<std::string> heard;
  for (int i = 0; i < 40; ++i) {
    helper->parti_main({100, 100}, 0);
    // The frame lets each burst start before the next call, which would otherwise cancel it and
    // its sound.
    h.frames(1);
  }
  for (auto& e : h.effects()) heard.insert(e);
  // The choice varies from burst to burst, so 40 tries make missing one of the sounds very
  // unlikely. Equal sets also rule out a third sound.
  EXPECT_EQ(heard, (std::set<std::string>{"particle_sparkle.mp3", "particle_1.mp3"}));
}

// The looks follow one cycle: nearly clear at the start, nearly solid after 0.75 s, nearly clear
// again after 1.5 s.
TEST_F(HelperTest, BlinkWithNoDelayShowsAtOnceFromTransparent) {
  helper->blink_hint_2(0, 400, 250);
  EXPECT_EQ(helper->hintHand->getPosition(), (eng::Vec2{400, 250}));
  h.frames(1);
  EXPECT_TRUE(helper->hintHand->isVisible());
  EXPECT_LT(helper->hintHand->getOpacity(), 20);
  h.wait(0.75);
  EXPECT_GT(helper->hintHand->getOpacity(), 240);
  h.wait(0.75);
  EXPECT_LT(helper->hintHand->getOpacity(), 15);
  // Still blinking much later.
  h.wait(30.75);
  // The 30.75 s wait is twenty and a half cycles of 1.5 s, so a hand last seen nearly clear is now
  // near its brightest.
  EXPECT_TRUE(helper->hintHand->isVisible());
  EXPECT_GT(helper->hintHand->getOpacity(), 200);
}

TEST_F(HelperTest, HiddenBeforeItsDelayTheHandIsNeverShown) {
  helper->blink_hint_2(1.0f, 400, 250);
  h.wait(0.5);
  helper->hide_hint();
  // Watches for 180 frames, well past the moment the cancelled blink was due at 1 s.
  for (int i = 0; i < 180; ++i) {
    h.frames(1);
    ASSERT_FALSE(helper->hintHand->isVisible()) << "frame " << i;
  }
  EXPECT_EQ(helper->hintHand->getOpacity(), 0);
}

// A new blink moves the hand and starts over; the old one does not come back.
TEST_F(HelperTest, ANewBlinkRestartsAtTheNewPlace) {
  helper->blink_hint_2(0, 100, 100);
  h.wait(0.4);
  helper->blink_hint_2(1.0f, 700, 300);
  // The hand was showing from the first blink; the new call hides it and moves it at once, and
  // only the showing waits for the delay.
  EXPECT_FALSE(helper->hintHand->isVisible());
  EXPECT_EQ(helper->hintHand->getPosition(), (eng::Vec2{700, 300}));
  h.wait(0.9);
  EXPECT_FALSE(helper->hintHand->isVisible());
  h.wait(0.2);
  EXPECT_TRUE(helper->hintHand->isVisible());
}

TEST_F(HelperTest, PressPulseStopsWhatRanBefore) {
  auto node = eng::Node::create();
  auto* n = h.screen<HelperStage>()->addChild(node);
  helper->Scale_in_out(n);
  h.wait(0.2);
  helper->Scale_in_out_once(n);
  // One action, not two: the endless pulse is gone, so the two do not pull at the scale together.
  EXPECT_EQ(n->getNumberOfRunningActions(), 1);
  h.wait(0.15);
  EXPECT_NEAR(n->getScale(), 0.93f, 0.01f);
  h.wait(0.2);
  // Back at exactly full size, although the press came while the endless pulse had the node partly
  // shrunk.
  EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

TEST_F(HelperTest, EndlessPulse) {
  auto* n = h.screen<HelperStage>()->addChild(eng::Node::create());
  helper->Scale_in_out(n);
  h.wait(0.4);
  EXPECT_NEAR(n->getScale(), 0.9f, 0.01f);
  h.wait(0.4);
  EXPECT_NEAR(n->getScale(), 1.0f, 0.01f);
  // A pulse takes 0.8 s, down to 0.9 and back, so 8.4 s is ten and a half pulses and ends at the
  // small size again.
  h.wait(8.4);
  EXPECT_NEAR(n->getScale(), 0.9f, 0.01f);
}

}  // namespace
