// Sound building blocks: mono/stereo float buffers at 44.1 kHz, a few synthesis helpers, and the
// MP3 encoder (LAME) that writes a gapless-tagged file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "checks.hpp"

namespace ag {

constexpr int kRate = 44100;

// Encodes interleaved samples; the LAME tag at the start records the encoder delay and padding so
// that gapless decoders return exactly the samples given.
std::vector<unsigned char> encodeMp3(const Pcm& pcm, int kbps);

// Short fades at both ends (no clicks).
void fadeEnds(Pcm& pcm, double fadeInSec, double fadeOutSec);

class Output;
// Masters a finished sound to its loudness (loudness.hpp: a looping one as music, any other as an
// effect), checks it against its rules and writes it as MP3.
void writeSound(Output& out, const std::string& name, Pcm pcm, int kbps);

// Small synthesis kit for mono buffers.
struct Synth {
  std::vector<float> buf;
  uint64_t noiseState;
  explicit Synth(double seconds, uint64_t seed = 1) : buf(size_t(seconds * kRate), 0.0f), noiseState(seed * 2654435761u + 1) {}
  double noise();  // white noise in -1..1
  size_t at(double t) const { return size_t(t * kRate); }
  // A sine tone with exponential decay and a linear pitch glide, added at time t.
  void ping(double t, double freq, double freqEnd, double dur, double amp, double decay, double attack = 0.002);
  // Band-passed noise with an attack-release envelope, centre frequency gliding.
  void hiss(double t, double dur, double f0, double f1, double q, double amp, double attack, double release);
  Pcm pcm() const;
};

}  // namespace ag
