#include "audio.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "gen.hpp"
#include "loudness.hpp"

namespace ag {

namespace {
// LAME's encoder and decoder fill tables they share as they start, so only one runs at a time.
std::mutex lameInUse;
}  // namespace

std::vector<unsigned char> encodeMp3(const Pcm& pcm, int kbps) {
  std::lock_guard<std::mutex> lock(lameInUse);
  lame_global_flags* g = lame_init();
  if (!g) throw std::runtime_error("cannot start the MP3 encoder");
  lame_set_in_samplerate(g, pcm.rate);
  lame_set_out_samplerate(g, pcm.rate);
  lame_set_num_channels(g, pcm.channels);
  lame_set_mode(g, pcm.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(g, vbr_off);
  lame_set_brate(g, kbps);
  lame_set_quality(g, 2);
  lame_set_bWriteVbrTag(g, 1);
  lame_set_write_id3tag_automatic(g, 0);
  if (lame_init_params(g) < 0) {
    lame_close(g);
    throw std::runtime_error("the MP3 encoder refused its settings");
  }
  size_t frames = pcm.samples.size() / pcm.channels;
  std::vector<float> l(frames), r(frames);
  for (size_t i = 0; i < frames; ++i) {
    l[i] = pcm.samples[i * pcm.channels];
    r[i] = pcm.samples[i * pcm.channels + (pcm.channels - 1)];
  }
  std::vector<unsigned char> out;
  std::vector<unsigned char> chunk(1 << 16);
  const size_t step = 8192;
  for (size_t i = 0; i < frames; i += step) {
    int n = int(std::min(step, frames - i));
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

void fadeEnds(Pcm& pcm, double fadeIn, double fadeOut) {
  size_t frames = pcm.samples.size() / pcm.channels;
  size_t fi = size_t(fadeIn * pcm.rate), fo = size_t(fadeOut * pcm.rate);
  for (size_t i = 0; i < frames; ++i) {
    double g = 1;
    if (i < fi) g = std::sin(0.5 * M_PI * double(i) / fi);
    if (i + fo >= frames) g *= std::sin(0.5 * M_PI * double(frames - 1 - i) / fo);
    for (int c = 0; c < pcm.channels; ++c) pcm.samples[i * pcm.channels + c] *= float(g);
  }
}

// What a decoder gives back from the encoder's bytes (LAME's own decoder; the encoder's delay is
// left in, which no loudness or peak figure minds).
Pcm decodeMp3(const std::vector<unsigned char>& bytes, int channels) {
  Pcm out;
  out.channels = channels;
  std::lock_guard<std::mutex> lock(lameInUse);
  hip_t hip = hip_decode_init();
  if (!hip) return out;
  std::vector<unsigned char> in(bytes);
  std::vector<short> l(4608), r(4608);
  // Everything goes in at the first call; later calls return the frames one by one, with a few
  // empty answers along the way (the tag frame), and only empty ones once all are out.
  for (size_t fed = in.size(), idle = 0; idle < 4; fed = 0) {
    int n = hip_decode1(hip, in.data(), fed, l.data(), r.data());
    if (n < 0) break;
    idle = n == 0 ? idle + 1 : 0;
    for (int i = 0; i < n; ++i) {
      out.samples.push_back(float(l[size_t(i)]) / 32768.0f);
      if (channels == 2) out.samples.push_back(float(r[size_t(i)]) / 32768.0f);
    }
  }
  hip_decode_exit(hip);
  return out;
}

namespace {

// What the encoder takes off a sound's loudness (it trims the highest frequencies, and with them
// a few tenths of a LU), found on eight seconds of it at the most.
double codecLoss(const Pcm& pcm, int kbps, bool loops) {
  Pcm part = pcm;
  const size_t most = size_t(8 * pcm.rate) * pcm.channels;
  if (part.samples.size() > most) {
    size_t from = (part.samples.size() - most) / 2 / pcm.channels * pcm.channels;
    part.samples.assign(pcm.samples.begin() + long(from), pcm.samples.begin() + long(from + most));
  }
  Pcm back = decodeMp3(encodeMp3(part, kbps), pcm.channels);
  if (back.samples.empty()) return 0;
  return levelOf(measureLoudness(part), loops) - levelOf(measureLoudness(back), loops);
}

}  // namespace

void writeSound(Output& out, const std::string& name, Pcm pcm, int kbps) {
  const SoundRule* rule = nullptr;
  for (auto& r : soundRules())
    if (name == r.name) rule = &r;
  if (!rule) {
    out.fail(name + ": no rule for this sound");
    return;
  }
  const bool loops = rule->loops;
  const double target = loops ? kMusicIntegrated : kEffectMomentaryMax;
  // Mastered louder than the target by what the encoder will take off, so that the file itself is
  // as loud as it must be; then measured on what the encoder wrote, and set once more if that is
  // still off.
  master(pcm, loops, target);
  if (double loss = codecLoss(pcm, kbps, loops); loss > 0.05) master(pcm, loops, target + loss);
  std::vector<unsigned char> bytes = encodeMp3(pcm, kbps);
  Pcm decoded = decodeMp3(bytes, pcm.channels);
  if (decoded.samples.empty()) {
    out.fail(name + ": the encoded sound does not decode");
    return;
  }
  Loudness l = measureLoudness(decoded);
  double fix = std::min(target - levelOf(l, loops), kDecodedPeakCeiling - l.truePeak);
  if (std::abs(fix) > 0.1) {
    applyGain(pcm, fix);
    bytes = encodeMp3(pcm, kbps);
    l = measureLoudness(decodeMp3(bytes, pcm.channels));
  }
  char msg[160];
  if (std::abs(levelOf(l, loops) - target) > 0.25) {
    std::snprintf(msg, sizeof msg, ": %s loudness %.1f LUFS, must be %.1f (true peak %.1f dBTP)",
                  loops ? "integrated" : "momentary maximum", levelOf(l, loops), target, l.truePeak);
    out.fail(name + msg);
  }
  if (l.truePeak >= -1.0) {
    std::snprintf(msg, sizeof msg, ": true peak %.2f dBTP, must stay under -1", l.truePeak);
    out.fail(name + msg);
  }
  for (auto& f : checkSound(name, pcm)) out.fail(f);
  out.file(name, bytes);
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
