// How loud the game sounds, measured by EBU R128 (libebur128) on the decoded files and on the mix
// of a recorded visit to station 1: every effect about as loud as the others at its loudest
// moment, the music close enough under them to be heard, the crash's five sounds together not
// much louder than one, and no peak at or above -1 dBTP. (The music's seamless loop is checked
// with the other rules of every sound, in sounds_test.cpp.)
#include <gtest/gtest.h>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "asset_source.hpp"
#include "tables.hpp"
#include "tests/support/run_command.h"

namespace ag::test {
namespace {

struct R128 {
  double momentaryMax = -HUGE_VAL;  // LUFS, the loudest 400 ms in steps of 10 ms
  double integrated = -HUGE_VAL;    // LUFS
  double truePeak = -HUGE_VAL;      // dBTP
};

// A mono sound counts as it plays, on both speakers (dual mono).
R128 measure(const Pcm& pcm) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
      ebur128_init(unsigned(pcm.channels), unsigned(pcm.rate), EBUR128_MODE_M | EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
      [](ebur128_state* s) { ebur128_destroy(&s); });
  if (pcm.channels == 1) ebur128_set_channel(st.get(), 0, EBUR128_DUAL_MONO);
  R128 r;
  const size_t hop = size_t(pcm.rate / 100), frames = pcm.samples.size() / pcm.channels;
  const size_t tail = size_t(pcm.rate * 4 / 10);  // silence after, so the last windows count too
  std::vector<float> silence(hop * pcm.channels, 0.0f);
  for (size_t at = 0; at < frames + tail; at += hop) {
    if (at < frames) {
      size_t n = std::min(hop, frames - at);
      ebur128_add_frames_float(st.get(), pcm.samples.data() + at * pcm.channels, n);
    } else {
      ebur128_add_frames_float(st.get(), silence.data(), hop);
    }
    double m;
    if (ebur128_loudness_momentary(st.get(), &m) == EBUR128_SUCCESS) r.momentaryMax = std::max(r.momentaryMax, m);
  }
  ebur128_loudness_global(st.get(), &r.integrated);
  double peak = 0;
  for (unsigned c = 0; c < unsigned(pcm.channels); ++c) {
    double p = 0;
    ebur128_true_peak(st.get(), c, &p);
    peak = std::max(peak, p);
  }
  r.truePeak = 20 * std::log10(std::max(peak, 1e-9));
  return r;
}

double db(double gain) { return 20 * std::log10(gain); }

std::vector<std::string> effects() {
  std::vector<std::string> out;
  for (const SoundRule& r : soundRules())
    if (!r.loops) out.push_back(r.name);
  return out;
}

const Pcm& decoded(const std::string& name) {
  static std::map<std::string, Pcm> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, decodeMp3(assetPath(name), nullptr)).first;
  return it->second;
}

const R128& loudness(const std::string& name) {
  static std::map<std::string, R128> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, measure(decoded(name))).first;
  return it->second;
}

TEST(Loudness, EveryEffectsLoudestMomentIsWithinFourLuOfEveryOther) {
  std::string quietest, loudest, all;
  for (const std::string& e : effects()) {
    ASSERT_FALSE(decoded(e).samples.empty()) << e;
    double m = loudness(e).momentaryMax;
    char line[96];
    std::snprintf(line, sizeof line, "\n  %s: %.1f LUFS", e.c_str(), m);
    all += line;
    if (quietest.empty() || m < loudness(quietest).momentaryMax) quietest = e;
    if (loudest.empty() || m > loudness(loudest).momentaryMax) loudest = e;
  }
  EXPECT_LE(loudness(loudest).momentaryMax - loudness(quietest).momentaryMax, 4.0)
      << loudest << " is that much louder than " << quietest << ":" << all;
}

TEST(Loudness, NoSoundPeaksAtOrAboveMinusOneDbtp) {
  for (const SoundRule& r : soundRules()) {
    ASSERT_FALSE(decoded(r.name).samples.empty()) << r.name;
    EXPECT_LT(loudness(r.name).truePeak, -1.0) << r.name;
  }
}

// ---------------------------------------------------------------- the recorded mix of station 1

struct Played {
  double t;
  std::string file;
  bool music;
};
struct Volume {
  double t, music, effects;
};

// A visit from the splash screen to station 1's crash and the moments after it, as its event log
// records the sounds and volumes; and the mix a player hears from them.
struct Station1Mix {
  std::vector<Played> played;
  std::vector<Volume> volumes;
  Pcm mix;
  std::string error;

  double volumeAt(double t, bool music) const {
    double v = 1;
    for (const Volume& x : volumes)
      if (x.t <= t) v = music ? x.music : x.effects;
    return v;
  }
  std::vector<double> crashes() const {
    std::vector<double> out;
    for (const Played& p : played)
      if (p.file == "tire_crash.mp3") out.push_back(p.t);
    return out;
  }
};

std::string field(const std::string& line, const std::string& key) {
  auto k = line.find("\"" + key + "\":");
  if (k == std::string::npos) return "";
  auto v = k + key.size() + 3;
  if (line[v] == '"') return line.substr(v + 1, line.find('"', v + 1) - v - 1);
  return line.substr(v, line.find_first_of(",}", v) - v);
}

const Station1Mix& station1() {
  static const Station1Mix m = [] {
    Station1Mix m;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("gp-loudness-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Play, the first car, then station 1 until well after its crash.
    std::ofstream(dir / "visit.txt") << "at 7\ntap 771 262\nwait 4\ntap 568 200\nwait 13\n";
    auto run = gp::test::runCommand(std::string(GP_GAME) + " --headless --seed 1 --script " + (dir / "visit.txt").string() +
                                    " --events " + (dir / "events.jsonl").string() + " --save-dir " +
                                    (dir / "save").string() + " 2>&1");
    if (run.status != 0) m.error = "the game failed: " + run.output;
    std::ifstream in(dir / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
      std::string type = field(line, "type");
      double t = std::atof(field(line, "t").c_str());
      if (type == "effect" || type == "music") m.played.push_back({t, field(line, "file"), type == "music"});
      if (type == "volume")
        m.volumes.push_back({t, std::atof(field(line, "music").c_str()), std::atof(field(line, "effects").c_str())});
    }
    fs::remove_all(dir);
    double end = 0;
    for (const Played& p : m.played) end = std::max(end, p.t + 3);
    m.mix.channels = 2;
    m.mix.samples.assign(size_t(end * m.mix.rate) * 2, 0.0f);
    const size_t frames = m.mix.samples.size() / 2;
    for (const Played& p : m.played) {
      const Pcm& s = decoded(p.file);
      if (s.samples.empty()) {
        m.error = p.file + " does not decode";
        continue;
      }
      const size_t start = size_t(p.t * m.mix.rate), length = s.samples.size() / s.channels;
      for (size_t i = start; i < frames && (p.music || i - start < length); ++i) {
        size_t j = (i - start) % length;  // the music loops
        float g = float(m.volumeAt(double(i) / m.mix.rate, p.music));
        for (int c = 0; c < 2; ++c) m.mix.samples[i * 2 + c] += g * s.samples[j * s.channels + (s.channels == 2 ? c : 0)];
      }
    }
    return m;
  }();
  return m;
}

Pcm cut(const Pcm& p, double from, double to) {
  Pcm out;
  out.channels = p.channels;
  out.rate = p.rate;
  size_t a = size_t(from * p.rate) * p.channels, b = std::min(p.samples.size(), size_t(to * p.rate) * p.channels);
  out.samples.assign(p.samples.begin() + long(a), p.samples.begin() + long(b));
  return out;
}

TEST(Loudness, TheMusicAtItsVolumeSitsAtMost14LuUnderTheEffectsAtTheirs) {
  const Station1Mix& m = station1();
  ASSERT_TRUE(m.error.empty()) << m.error;
  ASSERT_FALSE(m.crashes().empty());
  const double t = m.crashes().front();
  const double music = m.volumeAt(t, true), fx = m.volumeAt(t, false);
  ASSERT_GT(music, 0);
  ASSERT_GT(fx, 0);
  const double bed = loudness("bg_music.mp3").integrated + db(music);
  for (const std::string& e : effects()) {
    double level = loudness(e).momentaryMax + db(fx);
    EXPECT_LE(level - bed, 14.0) << e << " at volume " << fx << " is " << level << " LUFS, the music at " << music
                                 << " only " << bed << " LUFS";
  }
}

TEST(Loudness, TheCrashsFiveSoundsTogetherAreAtMostSixLuAboveOne) {
  const Station1Mix& m = station1();
  ASSERT_TRUE(m.error.empty()) << m.error;
  auto crashes = m.crashes();
  ASSERT_EQ(crashes.size(), 5u);
  const double one = loudness("tire_crash.mp3").momentaryMax + db(m.volumeAt(crashes.front(), false));
  const double together = measure(cut(m.mix, crashes.front() - 0.5, crashes.back() + 1.5)).momentaryMax;
  EXPECT_LE(together - one, 6.0) << "the crash's mix peaks at " << together << " LUFS, one crash sound at " << one;
  // Before it the car drives in over the music alone: the same rule as for the files, on the mix.
  const double drive = measure(cut(m.mix, crashes.front() - 6, crashes.front() - 1)).integrated;
  EXPECT_GE(drive, one - 14.0) << "the drive before the crash: " << drive << " LUFS, one crash sound " << one;
}

}  // namespace
}  // namespace ag::test
