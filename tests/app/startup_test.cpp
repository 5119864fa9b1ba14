// Start-up: the persisted switches, the volumes they give, the shared tables, and the volume rules
// when the app leaves the foreground and comes back.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/CommanBridge.h"
#include "app/game_state.h"
#include "engine/media/audio_recording.h"
#include "engine/platform/settings_store.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;

bool playedMusic(const eng::RecordingAudio& audio) {
  for (auto& c : audio.calls())
    if (c.kind == eng::AudioCall::Kind::playBackgroundMusic) return true;
  return false;
}

TEST(StartUp, FirstLaunchOnAnEmptyStoreSwitchesEverythingOnAndStoresIt) {
  GameHarness h;
  h.launch();
  // What is on disk, read back by a store of its own.
  eng::SettingsStore onDisk(h.engine().settings().filePath());
  EXPECT_TRUE(onDisk.getBool("isGameLaunchFirstTime"));
  EXPECT_TRUE(onDisk.getBool("isMusicOn"));
  EXPECT_TRUE(onDisk.getBool("isSoundOn"));
  EXPECT_TRUE(isMusicOn);
  EXPECT_TRUE(isSoundOn);
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.1f);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.5f);
  EXPECT_EQ(h.screenName(), "SplashScreen");
}

TEST(StartUp, MusicStoredOffStartsSilentAndStaysOff) {
  std::string dir = testing_support::freshSaveDir();
  {
    GameHarness first({1136, 640}, 1, dir);
    first.launch();
    CommanBridge::getInstance()->SetBoolUserDefault("isMusicOn", false);
  }
  GameHarness h({1136, 640}, 1, dir);
  h.launch();
  EXPECT_FALSE(isMusicOn);
  EXPECT_TRUE(isSoundOn);
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.5f);

  // Through the splash into the main menu: no music starts and nothing switches it back on.
  h.wait(4.0);
  ASSERT_EQ(h.screenName(), "Main_Scrren");
  EXPECT_FALSE(isMusicOn);
  EXPECT_FALSE(playedMusic(h.audio()));
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
  EXPECT_FALSE(eng::SettingsStore(h.engine().settings().filePath()).getBool("isMusicOn"));
}

TEST(StartUp, BothSwitchesStoredOffStayOff) {
  std::string dir = testing_support::freshSaveDir();
  {
    GameHarness first({1136, 640}, 1, dir);
    first.launch();
    AppDelegate::setMusicStatus(0);
    AppDelegate::setSoundStatus(0);
  }
  GameHarness h({1136, 640}, 1, dir);
  h.launch();
  EXPECT_FALSE(isMusicOn);
  EXPECT_FALSE(isSoundOn);
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
  // Effects are turned down, never off.
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.001f);
}

// Start-up fills one colour and both wheels for each of the ten cars, and nothing else.
TEST(StartUp, FillsTheCarTablesOnce) {
  GameHarness h;
  h.launch();
  ASSERT_EQ(Color_Code.size(), static_cast<std::size_t>(game::kCarCount));
  for (int car = 1; car <= game::kCarCount; ++car) {
    EXPECT_GT(Car_Front_Wheel[car].x, Car_Back_Wheel[car].x) << "car " << car;
    EXPECT_NE(Car_Back_Wheel[car], (eng::Vec2{})) << "car " << car;
  }
  EXPECT_EQ(Car_Front_Wheel[0], (eng::Vec2{}));
  EXPECT_EQ(Car_Back_Wheel[0], (eng::Vec2{}));
  for (std::size_t unused = game::kCarCount + 1; unused < std::size(Car_Front_Wheel); ++unused) {
    EXPECT_EQ(Car_Front_Wheel[unused], (eng::Vec2{})) << unused;
    EXPECT_EQ(Car_Back_Wheel[unused], (eng::Vec2{})) << unused;
  }
}

struct ReturnCase {
  const char* name;
  bool musicOn;
  float musicAfter, effectsAfter;
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class ReturnFromBackground : public ::testing::TestWithParam<ReturnCase> {};

// Away: music 0, effects 0.001. Back: with music on 0.1 and 1.0 (not the 0.5 of the sound
// switch); with music off everything stays as it was left.
TEST_P(ReturnFromBackground, AppLeavesAndComesBack) {
  const ReturnCase& c = GetParam();
  GameHarness h;
  h.launch();
  AppDelegate::setMusicStatus(c.musicOn ? 1 : 0);

  h.host().background();
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.0f);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.001f);
  // The frame loop stands still while the app is away.
  double before = h.engine().director().getTotalTime();
  h.wait(1.0);
  EXPECT_EQ(h.engine().director().getTotalTime(), before);

  h.host().foreground();
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), c.musicAfter);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), c.effectsAfter);
  h.frames(1);
  EXPECT_GT(h.engine().director().getTotalTime(), before);
}

INSTANTIATE_TEST_SUITE_P(Music, ReturnFromBackground,
                         ::testing::Values(ReturnCase{"music_on", true, 0.1f, 1.0f},
                                           ReturnCase{"music_off", false, 0.0f, 0.001f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUp, SwitchesStoreAtOnceAndSetTheVolumes) {
  GameHarness h;
  h.launch();
  AppDelegate::setSoundStatus(0);
  EXPECT_FALSE(isSoundOn);
  EXPECT_FLOAT_EQ(h.audio().getEffectsVolume(), 0.001f);
  EXPECT_FALSE(eng::SettingsStore(h.engine().settings().filePath()).getBool("isSoundOn"));
  // Any value other than 0 counts as on.
  AppDelegate::setMusicStatus(0.25f);
  EXPECT_TRUE(isMusicOn);
  EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.1f);
  EXPECT_TRUE(eng::SettingsStore(h.engine().settings().filePath()).getBool("isMusicOn"));
}

TEST(StartUp, TheDelegateShutsTheAudioDownWhenItGoes) {
  GameHarness h;
  h.launch();
  releaseAppDelegate();
  ASSERT_FALSE(h.audio().calls().empty());
  EXPECT_EQ(h.audio().calls().back().kind, eng::AudioCall::Kind::end);
}

}  // namespace
