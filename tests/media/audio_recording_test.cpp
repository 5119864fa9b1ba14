/*
 * Checks the test that tells MP3 data from other bytes, and the audio engine that keeps a list of
 * the calls made to it. The first works on byte strings built in memory. The second needs real
 * files, since a missing or undecodable one yields id 0, so the fixture writes two tiny MP3s into
 * a scratch directory before each test. Tests then drive the engine and read back its call list,
 * its playing state and the errors it logged.
 */
#include "engine/media/audio_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/test_support.h"

using eng::AudioCall;
using eng::looksLikeMp3;
using eng::RecordingAudio;
using testing_support::ErrorLog;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: the frame header a typical encoder writes.
const std::string kFrame = std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');

// Builds a ten-byte ID3v2 header followed by size bytes of filler. The size written in the header
// counts the filler alone, not the header itself.
std::string id3Tag(size_t size) {
  std::string tag = "ID3\x03";
  tag += std::string("\0\0", 2);  // revision, flags
  // ID3 sizes hold seven bits in each of four bytes, highest first, so the top bit of each stays
  // clear. A size of 300 becomes 0, 0, 2, 44, because 2 * 128 + 44 = 300.
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((size >> shift) & 0x7F);
  return tag + std::string(size, 'T');
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Mp3SniffTest, TellsMp3FilesFromOtherBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    bool mp3;
  };
  // Strings with zero bytes inside are given an explicit length, otherwise they would end at the
  // first zero. The four bad sync cases each change a single field of kFrame's header, so each one
  // fails for its own reason only. The bad size byte is 0x80, whose top bit an ID3 size may not
  // set.
  const Case cases[] = {
      {"bare frame", kFrame, true},
      {"ID3 tag then frame", id3Tag(300) + kFrame, true},
      {"ID3 tag, padding, frame", id3Tag(20) + std::string(100, '\0') + kFrame, true},
      {"MPEG-2 layer III", std::string("\xFF\xF3\x64\xC4", 4) + std::string(100, '\0'), true},
      {"empty", "", false},
      {"ID3 tag alone", id3Tag(300), false},
      {"ID3 tag cut short", id3Tag(300).substr(0, 50), false},
      {"ID3 with a bad size byte", std::string("ID3\x03\0\0\x80\0\0\x10", 10) + kFrame, false},
      {"WAV", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), false},
      {"PNG", std::string("\x89PNG\r\n\x1a\n", 8), false},
      {"text", "not a sound at all", false},
      {"sync with reserved version", std::string("\xFF\xEB\x90\x64", 4), false},
      {"sync with reserved layer", std::string("\xFF\xF9\x90\x64", 4), false},
      {"sync with bad bitrate", std::string("\xFF\xFB\xF0\x64", 4), false},
      {"sync with bad sample rate", std::string("\xFF\xFB\x9C\x64", 4), false},
      {"three bytes", std::string("\xFF\xFB\x90", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeMp3(bytesOf(c.bytes)), c.mp3) << c.what;
}

class RecordingAudioTest : public ::testing::Test {
 protected:
  // dir must stay declared before tap and music, whose initialisers use it.
  ScratchDir dir;
  ErrorLog errors;
  RecordingAudio audio;
  std::string tap = dir / "Tap.mp3";
  std::string music = dir / "Music.mp3";
  void SetUp() override {
    // One file starts with a tag and the other with a bare frame, so both accepted layouts pass
    // through the engine.
    writeText(tap, id3Tag(30) + kFrame);
    writeText(music, kFrame);
  }
};

TEST_F(RecordingAudioTest, RecordsEveryCallWithItsArguments) {
  std::vector<AudioCall> observed;
  audio.onCall = [&](const AudioCall& c) { observed.push_back(c); };
  audio.setEffectsVolume(0.5f);
  unsigned a = audio.playEffect(tap);
  // The arguments after the file are the loop flag, a value not checked below, the pan and the
  // gain.
  unsigned b = audio.playEffect(tap, true, 1.0f, -0.5f, 0.25f);
  audio.stopEffect(a);
  audio.playBackgroundMusic(music, true);
  audio.setBackgroundMusicVolume(0.1f);
  audio.stopAllEffects();
  audio.stopBackgroundMusic();
  audio.end();

  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  const auto& calls = audio.calls();
  // This must stop the test on a mismatch: the loop below indexes kinds, which has nine entries,
  // by the position of each call.
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(observed.size(), calls.size());
  using K = AudioCall::Kind;
  const K kinds[] = {K::setEffectsVolume, K::playEffect,  K::playEffect,         K::stopEffect, K::playBackgroundMusic,
                     K::setBackgroundMusicVolume, K::stopAllEffects, K::stopBackgroundMusic, K::end};
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].kind, kinds[i]) << i << " " << eng::toString(calls[i].kind);
  EXPECT_EQ(calls[0].volume, 0.5f);
  EXPECT_EQ(calls[1].file, tap);
  EXPECT_EQ(calls[1].name, "Tap.mp3");
  EXPECT_EQ(calls[1].id, a);
  EXPECT_FALSE(calls[1].loop);
  EXPECT_EQ(calls[1].volume, 0.5f);  // the effects volume it plays under
  EXPECT_TRUE(calls[2].loop);
  EXPECT_EQ(calls[2].pan, -0.5f);
  EXPECT_EQ(calls[2].gain, 0.25f);
  EXPECT_EQ(calls[3].id, a);
  EXPECT_EQ(calls[4].name, "Music.mp3");
  EXPECT_TRUE(calls[4].loop);
  EXPECT_EQ(calls[5].volume, 0.1f);
  EXPECT_EQ(errors.count(), 0u) << errors.joined();
}

// Both effects play the same file, so only the id can tell them apart when one is stopped.
TEST_F(RecordingAudioTest, StoppingOneIdLeavesTheOthersAndMusicStateFollowsTheCalls) {
  unsigned a = audio.playEffect(tap), b = audio.playEffect(tap);
  audio.stopEffect(a);
  EXPECT_FALSE(audio.isEffectActive(a));
  EXPECT_TRUE(audio.isEffectActive(b));
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  audio.playBackgroundMusic(music, true);
  EXPECT_TRUE(audio.isBackgroundMusicPlaying());
  audio.stopBackgroundMusic();
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(RecordingAudioTest, MissingOrUndecodableFilesPlayNothingAndAreReportedOnceEach) {
  writeText(dir / "Broken.mp3", "this is no sound");
  // Repeating the calls shows that a failure is logged the first time only, while every attempt
  // still returns 0.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(audio.playEffect(dir / "Missing.mp3"), 0u);
    EXPECT_EQ(audio.playEffect(dir / "Broken.mp3"), 0u);
  }
  audio.playBackgroundMusic(dir / "Missing.mp3", true);
  EXPECT_FALSE(audio.isBackgroundMusicPlaying());
  // Missing.mp3 fails three times as an effect and once as music, yet gives one message, so the
  // two kinds of playback share the record of what was reported. The seven recorded calls are
  // those six effects plus the music.
  ASSERT_EQ(errors.count(), 2u) << errors.joined();
  EXPECT_NE(errors.messages[0].find(dir / "Missing.mp3"), std::string::npos);
  EXPECT_NE(errors.messages[1].find(dir / "Broken.mp3"), std::string::npos);
  // The calls are still recorded, with id 0.
  EXPECT_EQ(audio.calls().size(), 7u);
  EXPECT_EQ(audio.calls()[0].id, 0u);
}

TEST_F(RecordingAudioTest, VolumesOutsideTheRangeAreClampedWithOneMessageEach) {
  struct Case {
    float given;
    float used;
    size_t messages;
  };
  // The last column counts the messages from one setter. 0.001 must survive unchanged, so small
  // volumes are not rounded to silence. NaN compares false with everything, so a plain range check
  // could let it through; it has to end as 0.
  const Case cases[] = {{0.001f, 0.001f, 0}, {0, 0, 0}, {1, 1, 0}, {1.5f, 1, 1}, {-0.2f, 0, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0, 1}};
  for (const auto& c : cases) {
    // Clearing here makes the count below belong to this case alone.
    errors.messages.clear();
    audio.setEffectsVolume(c.given);
    EXPECT_EQ(audio.getEffectsVolume(), c.used) << c.given;
    audio.setBackgroundMusicVolume(c.given);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), c.used) << c.given;
    // Both setters were given the same value and each reports it for itself, hence twice the
    // column: 1.5 gives two messages, 0.5 would give none.
    EXPECT_EQ(errors.count(), 2 * c.messages) << c.given;
  }
}

}  // namespace
