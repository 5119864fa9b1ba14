/*
 * Tests the sound layer at two levels: the table that ties sound ids to mixer channels, which
 * needs no device, and the whole engine over SDL_mixer. The engine tests share a fixture that
 * picks the audio driver through an environment variable and writes one short and one long sound,
 * so the engine has to be built in the test body, after that setup. They start sounds by path,
 * turn the returned id into a channel, and then ask SDL_mixer itself what that channel is doing.
 * Problems the engine reports are counted in the fixture's error log.
 */
#include "engine/media/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

#include "platform/test_support.h"

using eng::ChannelIds;
using eng::SdlMixerAudio;
using testing_support::ErrorLog;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

TEST(ChannelIdsTest, AnOldIdNeverReachesTheNewerSoundOnItsChannel) {
  ChannelIds ids(4);
  unsigned first = ids.assign(2);
  EXPECT_EQ(ids.channelOf(first), std::optional<int>(2));
  // The first sound ends and a newer one takes the same channel.
  unsigned second = ids.assign(2);
  // A caller may keep an id long after its sound ended. The stale id has to resolve to nothing
  // although its channel is busy, or stopping it would cut off a stranger's sound.
  EXPECT_NE(first, second);
  EXPECT_EQ(ids.channelOf(first), std::nullopt);
  EXPECT_EQ(ids.channelOf(second), std::optional<int>(2));
  // Releasing (stopping) the newer one leaves nothing for either id.
  ids.release(2);
  EXPECT_EQ(ids.channelOf(second), std::nullopt);
  EXPECT_EQ(ids.channelOf(first), std::nullopt);
}

TEST(ChannelIdsTest, IdsAreNeverZeroAndNeverRepeatAcrossChannels) {
  ChannelIds ids(8);
  std::set<unsigned> seen;
  // Each of the 8 channels is reassigned 125 times. insert().second turns false on a repeat, so an
  // id is compared with those already replaced as well as with the current ones.
  for (int i = 0; i < 1000; ++i) {
    unsigned id = ids.assign(i % 8);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(seen.insert(id).second);
  }
  // Zero is what a failed play returns, so it must not lead to a channel.
  EXPECT_EQ(ids.channelOf(0), std::nullopt);
  // Channels run from 0 to 7 here; 8 and -1 are the nearest values outside the range.
  EXPECT_EQ(ids.assign(8), 0u);  // no such channel
  EXPECT_EQ(ids.assign(-1), 0u);
  ids.releaseAll();
  for (unsigned id : seen) EXPECT_EQ(ids.channelOf(id), std::nullopt);
}

// A mono 16-bit WAV of a soft tone.
void writeWav(const std::string& path, int milliseconds) {
  // 30 ms gives 44100 * 30 / 1000 = 1323 samples. The product is taken in 32 bits, so durations up
  // to 97391 ms fit.
  const uint32_t rate = 44100, samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
  std::string out;
  // WAV numbers are little-endian; shifting the lowest byte out first gives that order on a host
  // of either byte order.
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto u16 = [&](uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); };
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 36 bytes of remaining headers plus 2 per
  // sample, so 2682 for 1323 samples.
  u32(36 + samples * 2);
  out += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out += "data";
  u32(samples * 2);
  // The value goes through int16_t first because converting a negative double straight to an
  // unsigned type is undefined.
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05))));
  writeText(path, out);
}

// Runs the real mixer on SDL's dummy driver: no sound card needed, the mixing thread still runs.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its audio starts, so it must be set before an engine is
    // constructed.
    testing_support::setEnv("SDL_AUDIODRIVER", "dummy");
    writeWav(shortSound, 30);
    writeWav(longSound, 2000);
  }
  void TearDown() override { testing_support::setEnv("SDL_AUDIODRIVER", nullptr); }
  // Polls for about 3 seconds at most, then asks once more, so a sound that does not end fails the
  // test instead of hanging it.
  static bool waitUntilSilent(int channel) {
    for (int i = 0; i < 300 && Mix_Playing(channel); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !Mix_Playing(channel);
  }
  // Must stay above the two paths: members are initialised in declaration order and both paths are
  // built from it.
  ScratchDir dir;
  ErrorLog errors;
  std::string shortSound = dir / "short.wav";
  std::string longSound = dir / "long.wav";
};

TEST_F(SdlAudioTest, StoppingAnOldIdLeavesTheNewerSoundOnItsChannelPlaying) {
  SdlMixerAudio audio;
  ASSERT_FALSE(audio.isSilent()) << errors.joined();
  unsigned old = audio.playEffect(shortSound);
  ASSERT_NE(old, 0u);
  auto channel = audio.channelOf(old);
  ASSERT_TRUE(channel);
  // Without this wait the first channel could still be busy, and the next sound would land on
  // another one.
  ASSERT_TRUE(waitUntilSilent(*channel));

  unsigned newer = audio.playEffect(longSound, true);
  ASSERT_NE(newer, 0u);
  ASSERT_EQ(audio.channelOf(newer), channel);  // the freed channel is taken again
  audio.stopEffect(old);
  EXPECT_TRUE(Mix_Playing(*channel));
  audio.stopEffect(newer);
  EXPECT_FALSE(Mix_Playing(*channel));
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(SdlAudioTest, EffectsVolumeReachesEveryEffectPlayingOrNot) {
  SdlMixerAudio audio;
  ASSERT_FALSE(audio.isSilent());
  unsigned full = audio.playEffect(longSound, true);
  unsigned half = audio.playEffect(longSound, true, 1, 0, 0.5f);
  int fullChannel = *audio.channelOf(full), halfChannel = *audio.channelOf(half);
  // A volume of -1 only queries. With a maximum of 128, the two channels start at 128 and 64, and
  // halving the effects volume takes them to 64 and 32.
  EXPECT_EQ(Mix_Volume(fullChannel, -1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_Volume(halfChannel, -1), MIX_MAX_VOLUME / 2);

  audio.setEffectsVolume(0.5f);
  EXPECT_EQ(audio.getEffectsVolume(), 0.5f);
  EXPECT_EQ(Mix_Volume(fullChannel, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(halfChannel, -1), MIX_MAX_VOLUME / 4);
  unsigned later = audio.playEffect(shortSound);
  EXPECT_EQ(Mix_Volume(*audio.channelOf(later), -1), MIX_MAX_VOLUME / 2);

  audio.stopAllEffects();
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_EQ(audio.channelOf(full), std::nullopt);
}

TEST_F(SdlAudioTest, ManySimultaneousEffectsGetChannelsOfTheirOwn) {
  SdlMixerAudio audio;
  ASSERT_FALSE(audio.isSilent());
  std::set<int> channels;
  // 40 is well above the 8 channels SDL_mixer opens with by default.
  for (int i = 0; i < 40; ++i) {
    unsigned id = audio.playEffect(longSound, true);
    ASSERT_NE(id, 0u) << i;
    channels.insert(*audio.channelOf(id));
  }
  EXPECT_EQ(channels.size(), 40u);
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(SdlAudioTest, MusicIsOneTrackWithItsOwnVolume) {
  SdlMixerAudio audio;
  ASSERT_FALSE(audio.isSilent());
  audio.setBackgroundMusicVolume(0.1f);
  audio.playBackgroundMusic(longSound, true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  // 0.1 * 128 is 12.8, so 13 also shows that the volume is rounded, not cut down to 12.
  EXPECT_EQ(Mix_VolumeMusic(-1), 13);  // 0.1 of the mixer's 128 steps
  audio.setEffectsVolume(0);
  EXPECT_EQ(Mix_VolumeMusic(-1), 13);
  audio.playBackgroundMusic(shortSound, false);  // replaces the first track
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

TEST_F(SdlAudioTest, MissingAndUndecodableFilesPlayNothingAndAreReportedOnceEach) {
  SdlMixerAudio audio;
  ASSERT_FALSE(audio.isSilent());
  writeText(dir / "broken.mp3", "no sound in here, only words");
  // Named pipes: a blocking open would wait for a writer for ever.
  const std::string pipe = testing_support::makeNotRegularFile(dir / "pipe.mp3");
  // Searching for an empty string always succeeds, so an empty kind would make the message checks
  // below prove nothing.
  ASSERT_FALSE(pipe.empty());
  ASSERT_EQ(testing_support::makeNotRegularFile(dir / "pipe_music.mp3"), pipe);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(audio.playEffect(dir / "missing.mp3"), 0u);
    EXPECT_EQ(audio.playEffect(dir / "broken.mp3"), 0u);
    EXPECT_EQ(audio.playEffect(dir / "pipe.mp3"), 0u);
  }
  for (const char* music : {"missing_music.mp3", "pipe_music.mp3"}) {
    audio.playBackgroundMusic(dir / music, true);
    audio.playBackgroundMusic(dir / music, true);
  }
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  ASSERT_EQ(errors.count(), 5u) << errors.joined();
  // Messages stand in the order of first failure: the first round of effects fills 0 to 2, the two
  // music files 3 and 4, and repeats add none.
  EXPECT_NE(errors.messages[0].find(dir / "missing.mp3"), std::string::npos);
  EXPECT_NE(errors.messages[1].find(dir / "broken.mp3"), std::string::npos);
  EXPECT_NE(errors.messages[2].find(dir / "pipe.mp3"), std::string::npos);
  EXPECT_NE(errors.messages[2].find(pipe), std::string::npos) << errors.messages[2];
  EXPECT_NE(errors.messages[3].find(dir / "missing_music.mp3"), std::string::npos);
  EXPECT_NE(errors.messages[4].find(dir / "pipe_music.mp3"), std::string::npos);
  EXPECT_NE(errors.messages[4].find(pipe), std::string::npos) << errors.messages[4];
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudioTest, WithoutAnAudioDeviceTheGameRunsSilentWithOneMessage) {
  // Replaces the fixture's choice before the engine exists, so opening the device fails.
  testing_support::setEnv("SDL_AUDIODRIVER", "gp-no-such-driver");
  SdlMixerAudio audio;
  EXPECT_TRUE(audio.isSilent());
  EXPECT_EQ(audio.playEffect(longSound, true), 0u);
  audio.stopEffect(1);
  audio.stopAllEffects();
  audio.setEffectsVolume(0.5f);
  audio.playBackgroundMusic(longSound, true);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.end();
  // The volume set while silent is still remembered, even after end().
  EXPECT_EQ(audio.getEffectsVolume(), 0.5f);
  EXPECT_EQ(errors.count(), 1u) << errors.joined();
}

TEST_F(SdlAudioTest, EndStopsEverythingAndLeavesASilentEngine) {
  SdlMixerAudio audio;
  ASSERT_FALSE(audio.isSilent());
  audio.playEffect(longSound, true);
  audio.playBackgroundMusic(longSound, true);
  audio.end();
  EXPECT_TRUE(audio.isSilent());
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  EXPECT_EQ(audio.playEffect(longSound), 0u);
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
  // A second engine can open the device again afterwards.
  SdlMixerAudio next;
  EXPECT_FALSE(next.isSilent());
}

}  // namespace
