// Sounds decode as 44.1 kHz MP3 with their lengths, peaks at most -1 dBFS and no clicks; the
// music is a whole loop that wraps without a jump.
#include <gtest/gtest.h>

#include <cmath>

#include "asset_source.hpp"
#include "tables.hpp"

namespace ag {
// Names the sound in test output.
inline void PrintTo(const SoundRule& r, std::ostream* os) { *os << r.name; }
}  // namespace ag

namespace ag::test {
namespace {

class SoundFile : public ::testing::TestWithParam<SoundRule> {};

TEST_P(SoundFile, DecodesWithinItsRules) {
  std::string err;
  Pcm pcm = decodeMp3(assetPath(GetParam().name), &err);
  ASSERT_FALSE(pcm.samples.empty()) << err;
  auto f = checkSound(GetParam().name, pcm);
  std::string s;
  for (auto& x : f) s += "\n  " + x;
  EXPECT_TRUE(f.empty()) << s;
}

INSTANTIATE_TEST_SUITE_P(All, SoundFile, ::testing::ValuesIn(soundRules()),
                         [](const auto& info) {
                           std::string n;
                           for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(Music, DecodesToExactlyThirtyTwoBarsSoTheLoopKeepsTime) {
  Pcm pcm = decodeMp3(assetPath("bg_music.mp3"), nullptr);
  ASSERT_EQ(pcm.channels, 2);
  // 32 bars at 120 beats per minute: any encoder delay or padding left in would change this.
  EXPECT_EQ(pcm.samples.size() / 2, size_t(64 * 44100));
}

TEST(Music, IsNotSilentAnywhereForLong) {
  Pcm pcm = decodeMp3(assetPath("bg_music.mp3"), nullptr);
  ASSERT_FALSE(pcm.samples.empty());
  size_t window = 44100 / 2 * 2;  // half a second, stereo
  for (size_t i = 0; i + window <= pcm.samples.size(); i += window) {
    double e = 0;
    for (size_t k = i; k < i + window; ++k) e += double(pcm.samples[k]) * pcm.samples[k];
    EXPECT_GT(std::sqrt(e / window), 0.01) << "near silence at " << double(i) / 2 / 44100 << " s";
  }
}

}  // namespace
}  // namespace ag::test
