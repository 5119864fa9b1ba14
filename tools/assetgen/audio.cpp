/*
 * Synthesises sounds sample by sample, shapes their ends and level, and encodes them as MP3. A
 * Synth mixes tones and filtered noise into one buffer, where overlapping calls add up, and hands
 * out a copy as mono Pcm. finishSound then fades that Pcm in place and scales it, and encodeMp3
 * reads the result without changing it. Noise comes from a state kept in the Synth, so the same
 * seed and the same order of calls give the same samples.
 */
#include "audio.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ag {

std::vector<unsigned char> encodeMp3(const Pcm& pcm, int kbps) {
  lame_global_flags* g = lame_init();
  if (!g) throw std::runtime_error("cannot start the MP3 encoder");
  lame_set_in_samplerate(g, pcm.rate);
  lame_set_out_samplerate(g, pcm.rate);
  lame_set_num_channels(g, pcm.channels);
  lame_set_mode(g, pcm.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(g, vbr_off);
  lame_set_brate(g, kbps);
  lame_set_quality(g, 2);
  // This makes LAME reserve the first frame for its tag, at a constant bit rate too; the tag is
  // filled in after the flush.
  lame_set_bWriteVbrTag(g, 1);
  // Without automatic ID3 tags the stream begins with the reserved frame, so the tag can be copied
  // to the very start of the output.
  lame_set_write_id3tag_automatic(g, 0);
  if (lame_init_params(g) < 0) {
    lame_close(g);
    throw std::runtime_error("the MP3 encoder refused its settings");
  }
  size_t frames = pcm.samples.size() / pcm.channels;
  std::vector<float> l(frames), r(frames);
  // Mono reads the same sample into both sides, because channels - 1 is then 0; stereo takes the
  // second sample of each pair for the right.
  for (size_t i = 0; i < frames; ++i) {
    l[i] = pcm.samples[i * pcm.channels];
    r[i] = pcm.samples[i * pcm.channels + (pcm.channels - 1)];
  }
  std::vector<unsigned char> out;
  std::vector<unsigned char> chunk(1 << 16);
  const size_t step = 8192;
  for (size_t i = 0; i < frames; i += step) {
    int n = int(std::min(step, frames - i));
    // LAME's worst case for n samples is 1.25 n + 7200 bytes: a full step of 8192 needs 17440.
    chunk.resize(size_t(1.25 * n + 7200));
    int got = lame_encode_buffer_ieee_float(g, l.data() + i, r.data() + i, n, chunk.data(), int(chunk.size()));
    if (got < 0) {
      lame_close(g);
      throw std::runtime_error("MP3 encoding failed");
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  }
  chunk.resize(7200);
  int got = lame_encode_flush(g, chunk.data(), int(chunk.size()));
  if (got > 0) out.insert(out.end(), chunk.begin(), chunk.begin() + got);
  // Replace the placeholder first frame with the tag that carries delay and padding.
  std::vector<unsigned char> tag(8192);
  size_t tagLen = lame_get_lametag_frame(g, tag.data(), tag.size());
  if (tagLen > 0 && tagLen <= out.size()) std::copy(tag.begin(), tag.begin() + tagLen, out.begin());
  lame_close(g);
  return out;
}

// Scales loud and quiet sounds alike: a largest sample of 0.45 with a peak of 0.9 doubles
// everything. Silence returns early, which avoids dividing by zero.
void normalise(Pcm& pcm, double peak) {
  float m = 0;
  for (float s : pcm.samples) m = std::max(m, std::abs(s));
  if (m <= 0) return;
  float k = float(peak / m);
  for (float& s : pcm.samples) s *= k;
}

void finishSound(Pcm& pcm, double fadeIn, double fadeOut, double peak) {
  size_t frames = pcm.samples.size() / pcm.channels;
  size_t fi = size_t(fadeIn * pcm.rate), fo = size_t(fadeOut * pcm.rate);
  for (size_t i = 0; i < frames; ++i) {
    double g = 1;
    if (i < fi) g = std::sin(0.5 * M_PI * double(i) / fi);
    if (i + fo >= frames) g *= std::sin(0.5 * M_PI * double(frames - 1 - i) / fo);
    for (int c = 0; c < pcm.channels; ++c) pcm.samples[i * pcm.channels + c] *= float(g);
  }
  normalise(pcm, peak);
}

// A xorshift generator: the top 53 bits become a fraction from 0 to just under 1, stretched to -1
// to 1. A state of zero would stay zero.
double Synth::noise() {
  noiseState ^= noiseState << 13;
  noiseState ^= noiseState >> 7;
  noiseState ^= noiseState << 17;
  return double(noiseState >> 11) / double(1ull << 53) * 2 - 1;
}

void Synth::ping(double t, double f0, double f1, double dur, double amp, double decay, double attack) {
  size_t s = at(t), n = size_t(dur * kRate);
  double phase = 0;
  for (size_t i = 0; i < n && s + i < buf.size(); ++i) {
    double u = double(i) / kRate;
    double f = f0 + (f1 - f0) * std::min(1.0, u / dur);
    // Summing the phase step by step keeps the wave continuous while the pitch glides.
    phase += 2 * M_PI * f / kRate;
    double env = std::exp(-u / decay) * std::min(1.0, u / attack);
    buf[s + i] += float(amp * env * std::sin(phase));
  }
}

// Runs noise through a two-pole band-pass whose coefficients are worked out anew for each sample,
// as the centre frequency moves. The last two inputs and outputs carry over between samples; a
// larger q narrows the band. Sound past the end of the buffer is dropped.
void Synth::hiss(double t, double dur, double f0, double f1, double q, double amp, double attack, double release) {
  size_t s = at(t), n = size_t(dur * kRate);
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (size_t i = 0; i < n && s + i < buf.size(); ++i) {
    double u = double(i) / kRate;
    double f = f0 + (f1 - f0) * (u / dur);
    double w = 2 * M_PI * f / kRate, alpha = std::sin(w) / (2 * q);
    double b0 = alpha, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    double x = noise();
    double y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    double env = std::min(1.0, u / attack) * std::min(1.0, (dur - u) / release);
    buf[s + i] += float(amp * env * y);
  }
}

Pcm Synth::pcm() const {
  Pcm p;
  p.rate = kRate;
  p.channels = 1;
  p.samples = buf;
  return p;
}

}  // namespace ag
