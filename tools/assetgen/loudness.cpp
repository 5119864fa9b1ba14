#include "loudness.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace ag {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One second-order section, direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double step(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The K-weighting of BS.1770 at any sample rate: a high shelf for the head's effect, then a
// high-pass (the "RLB" curve), both designed from their analogue prototypes.
std::pair<Biquad, Biquad> kWeighting(double rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  double k = std::tan(kPi * f0 / rate), vh = std::pow(10, gainDb / 20), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1 + k / q + k * k;
  Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
  const double f1 = 38.13547087602444, q1 = 0.5003270373238773;
  double k1 = std::tan(kPi * f1 / rate), d = 1 + k1 / q1 + k1 * k1;
  Biquad highPass{1, -2, 1, 2 * (k1 * k1 - 1) / d, (1 - k1 / q1 + k1 * k1) / d};
  return {shelf, highPass};
}

// The K-weighted power of each frame, summed over the speakers the sound plays on.
std::vector<double> weightedPower(const Pcm& pcm) {
  const int ch = pcm.channels;
  const size_t frames = pcm.samples.size() / ch;
  std::vector<double> power(frames, 0);
  for (int c = 0; c < ch; ++c) {
    auto [shelf, highPass] = kWeighting(pcm.rate);
    for (size_t i = 0; i < frames; ++i) {
      double y = highPass.step(shelf.step(pcm.samples[i * ch + c]));
      power[i] += y * y;
    }
  }
  if (ch == 1)
    for (double& p : power) p *= 2;  // a mono sound plays on both speakers
  return power;
}

double lufs(double meanPower) { return meanPower > 0 ? -0.691 + 10 * std::log10(meanPower) : -200; }

// Four-times oversampling for the true peak: windowed-sinc (Lanczos, 8 lobes) interpolation at
// the three points between two samples.
constexpr int kTaps = 16;
struct Interpolator {
  double h[3][kTaps];
  Interpolator() {
    for (int p = 0; p < 3; ++p) {
      double sum = 0;
      for (int k = 0; k < kTaps; ++k) {
        double t = (k - kTaps / 2 + 1) - (p + 1) / 4.0;
        auto sinc = [](double x) { return x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x); };
        h[p][k] = sinc(t) * sinc(t / (kTaps / 2));
        sum += h[p][k];
      }
      for (double& v : h[p]) v /= sum;
    }
  }
};
const Interpolator& interpolator() {
  static const Interpolator i;
  return i;
}

// The highest absolute value of the oversampled signal from frame i up to (not including) frame
// i + 1, over all channels. A loop's samples wrap round; a sound's are silent beyond its ends.
// Between two samples under `floor` the curve cannot rise to anything that matters (it would
// take an overshoot of 6 dB): there only the samples count.
double peakAt(const Pcm& pcm, size_t i, bool loops, double floor) {
  const int ch = pcm.channels;
  const long frames = long(pcm.samples.size() / ch);
  const Interpolator& ip = interpolator();
  double peak = 0;
  for (int c = 0; c < ch; ++c) {
    auto x = [&](long j) -> double {
      if (j < 0 || j >= frames) {
        if (!loops) return 0;
        j = ((j % frames) + frames) % frames;
      }
      return pcm.samples[size_t(j) * ch + c];
    };
    double here = std::abs(x(long(i))), next = std::abs(x(long(i) + 1));
    peak = std::max(peak, here);
    if (std::max(here, next) < floor) continue;
    for (int p = 0; p < 3; ++p) {
      double v = 0;
      for (int k = 0; k < kTaps; ++k) v += ip.h[p][k] * x(long(i) + k - kTaps / 2 + 1);
      peak = std::max(peak, std::abs(v));
    }
  }
  return peak;
}


// A look-ahead limiter: the gain never lets the oversampled peak pass the ceiling, closes in
// over 1.5 ms before a peak and opens again over about 50 ms.
void limit(Pcm& pcm, double ceilingDb, bool loops) {
  const int ch = pcm.channels;
  const long n = long(pcm.samples.size() / ch);
  const double ceiling = std::pow(10, ceilingDb / 20);
  std::vector<double> need(static_cast<size_t>(n));
  bool any = false;
  for (long i = 0; i < n; ++i) {
    double p = peakAt(pcm, size_t(i), loops, ceiling / 2);
    need[size_t(i)] = p > ceiling ? ceiling / p : 1.0;
    any = any || p > ceiling;
  }
  if (!any) return;
  const long look = long(0.0015 * pcm.rate);
  // A gain at frame j, also beyond the ends: round the loop, or none (1) around a sound.
  auto at = [&](const std::vector<double>& gains, long j) {
    if (j < 0 || j >= n) {
      if (!loops) return 1.0;
      j = ((j % n) + n) % n;
    }
    return gains[size_t(j)];
  };
  // The least gain needed within `look` frames either side (a running minimum)...
  std::vector<double> low(static_cast<size_t>(n));
  std::deque<std::pair<long, double>> window;
  for (long j = -look; j < n + look; ++j) {
    double v = at(need, j);
    while (!window.empty() && window.back().second >= v) window.pop_back();
    window.push_back({j, v});
    long centre = j - look;
    while (window.front().first < centre - look) window.pop_front();
    if (centre >= 0) low[size_t(centre)] = window.front().second;
  }
  // ...averaged over half that span, so it ramps and still meets every peak...
  const long half = look / 2;
  std::vector<double> gain(static_cast<size_t>(n));
  double run = 0;
  for (long j = -half; j <= half; ++j) run += at(low, j);
  for (long i = 0; i < n; ++i) {
    gain[size_t(i)] = run / double(2 * half + 1);
    run += at(low, i + half + 1) - at(low, i - half);
  }
  // ...and released slowly. Round a loop twice, so that its wrap is released like any moment.
  const double open = 1 - std::exp(-1.0 / (0.05 * pcm.rate));
  double g = 1;
  for (int round = 0; round < (loops ? 2 : 1); ++round)
    for (long i = 0; i < n; ++i) {
      g = std::min(gain[size_t(i)], g + (1 - g) * open);
      if (round + 1 == (loops ? 2 : 1)) gain[size_t(i)] = g;
    }
  for (long i = 0; i < n; ++i)
    for (int c = 0; c < ch; ++c) pcm.samples[size_t(i) * ch + c] *= float(gain[size_t(i)]);
}

double truePeakDb(const Pcm& pcm, bool loops) {
  const size_t frames = pcm.samples.size() / pcm.channels;
  double samplePeak = 0, peak = 0;
  for (float s : pcm.samples) samplePeak = std::max(samplePeak, double(std::abs(s)));
  for (size_t i = 0; i < frames; ++i) peak = std::max(peak, peakAt(pcm, i, loops, samplePeak / 2));
  return peak > 0 ? 20 * std::log10(peak) : -120;
}

Loudness measure(const Pcm& pcm, bool loops) {
  Loudness l;
  const std::vector<double> power = weightedPower(pcm);
  const size_t n = power.size();
  std::vector<double> sum(n + 1, 0);
  for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + power[i];
  const size_t window = size_t(0.4 * pcm.rate), hop = size_t(0.01 * pcm.rate);
  // Momentary: every 400 ms window that overlaps the sound, silence around it.
  double best = 0;
  for (size_t end = hop; end < n + window + hop; end += hop) {
    size_t a = end > window ? end - window : 0, b = std::min(end, n);
    if (b > a) best = std::max(best, (sum[b] - sum[a]) / double(window));
  }
  l.momentaryMax = lufs(best);
  // Integrated: 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU under their mean.
  std::vector<double> blocks;
  for (size_t a = 0; a + window <= n; a += window / 4) blocks.push_back((sum[a + window] - sum[a]) / double(window));
  auto gatedMean = [&](double gate) {
    double s = 0;
    int k = 0;
    for (double b : blocks)
      if (lufs(b) > gate) s += b, ++k;
    return k ? s / k : 0.0;
  };
  double relative = lufs(gatedMean(-70)) - 10;
  l.integrated = lufs(gatedMean(std::max(-70.0, relative)));
  l.truePeak = truePeakDb(pcm, loops);
  return l;
}

}  // namespace

Loudness master(Pcm& pcm, bool loops, double target) {
  auto level = [&](const Loudness& l) { return levelOf(l, loops); };
  Loudness l = measure(pcm, loops);
  for (int pass = 0; pass < 5; ++pass) {
    applyGain(pcm, target - level(l));
    limit(pcm, kPeakCeiling, loops);
    l = measure(pcm, loops);
    if (std::abs(level(l) - target) < 0.05 && l.truePeak <= kPeakCeiling + 0.01) break;
  }
  if (l.truePeak > kPeakCeiling) {  // never over the ceiling, even if the sound is left quieter
    applyGain(pcm, kPeakCeiling - l.truePeak);
    l = measure(pcm, loops);
  }
  return l;
}

Loudness measureLoudness(const Pcm& pcm) { return measure(pcm, false); }

void applyGain(Pcm& pcm, double db) {
  float g = float(std::pow(10, db / 20));
  for (float& s : pcm.samples) s *= g;
}

}  // namespace ag
