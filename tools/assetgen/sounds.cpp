// Sound effects, synthesised from tones and filtered noise.
#include <cmath>

#include "audio.hpp"
#include "gen.hpp"

namespace ag {

namespace {

Pcm tap() {
  Synth s(0.16, 1);
  s.ping(0, 700, 1500, 0.15, 0.9, 0.045, 0.002);
  s.ping(0, 1400, 3000, 0.06, 0.25, 0.012, 0.001);
  return s.pcm();
}

// The partials are not whole multiples of 520 (about 1435, 2808 and 4644), which sounds like
// struck metal rather than a sung note. Higher ones are quieter and die sooner, and they come in 4
// ms after the thud and the noise burst.
Pcm hammer() {
  Synth s(0.32, 2);
  const double f0 = 520, ratio[] = {1, 2.76, 5.4, 8.93}, dec[] = {0.12, 0.07, 0.04, 0.025}, amp[] = {0.6, 0.35, 0.2, 0.12};
  for (int i = 0; i < 4; ++i) s.ping(0.004, f0 * ratio[i], f0 * ratio[i] * 0.99, 0.3, amp[i], dec[i], 0.001);
  s.ping(0.0, 150, 70, 0.12, 0.7, 0.04, 0.001);
  s.hiss(0.0, 0.03, 2500, 1200, 0.8, 0.8, 0.001, 0.02);
  return s.pcm();
}

Pcm spray() {
  Synth s(0.5, 3);
  s.hiss(0.0, 0.5, 6500, 5200, 0.7, 0.9, 0.04, 0.15);
  s.hiss(0.0, 0.5, 3000, 2600, 1.5, 0.3, 0.04, 0.2);
  return s.pcm();
}

Pcm airPump() {
  Synth s(3.0, 4);
  for (int k = 0; k < 5; ++k) {
    // The last stroke starts at 2.37, and its hiss ends at 2.83, inside the 3 seconds.
    double t = 0.05 + k * 0.58;
    s.ping(t, 180, 90, 0.12, 0.5, 0.04, 0.002);             // the plunger's clunk
    s.hiss(t + 0.04, 0.42, 900, 2400, 1.2, 0.9, 0.08, 0.2);  // air rushing in
  }
  s.ping(0.1, 300, 520, 2.8, 0.08, 6.0, 0.3);  // the tyre fills up: a soft rising tone
  return s.pcm();
}

Pcm gasFill() {
  Synth s(3.0, 5);
  s.hiss(0.0, 3.0, 500, 900, 0.6, 0.18, 0.2, 0.3);  // the flow
  double t = 0.05;
  int k = 0;
  while (t < 2.7) {
    double p = 160 + 140 * t / 2.7 + 30 * ((k * 7) % 5);  // glugs rise as the tank fills
    s.ping(t, p, p * 1.7, 0.08, 0.55, 0.03, 0.004);
    // The gaps run 0.10, 0.19, 0.16, 0.13 and repeat, so the glugs sound uneven yet come out the
    // same on each run. The loop stops at 2.7 to leave room for the ding.
    t += 0.1 + 0.03 * ((k * 3) % 4);
    ++k;
  }
  s.ping(2.72, 1568, 1568, 0.27, 0.35, 0.09, 0.003);  // a little ding: full
  s.ping(2.72, 3136, 3136, 0.2, 0.1, 0.05, 0.003);
  return s.pcm();
}

Pcm sparkleA() {
  // particle_1: a quick rising arpeggio of bells
  Synth s(0.8, 6);
  double notes[] = {1318.5, 1568.0, 1975.5, 2637.0, 3136.0};
  for (int i = 0; i < 5; ++i) {
    s.ping(i * 0.06, notes[i], notes[i], 0.6, 0.45, 0.16, 0.002);
    s.ping(i * 0.06, notes[i] * 3, notes[i] * 3, 0.3, 0.08, 0.05, 0.002);
  }
  return s.pcm();
}

Pcm sparkleB() {
  // particle_sparkle: glitter, many tiny high pings
  Synth s(0.7, 7);
  for (int i = 0; i < 26; ++i) {
    // The power above 1 crowds the pings towards the start: the halfway one, i = 13, comes at
    // about 0.19 rather than 0.25. Stepping by 0.618 and keeping the fraction scatters the pitch,
    // giving 2500, 4663, 3326 and so on.
    double t = 0.5 * std::pow(i / 26.0, 1.4), f = 2500 + 3500 * std::fmod(i * 0.618, 1.0);
    s.ping(t, f, f * 1.02, 0.15, 0.35 * (1 - t), 0.03, 0.001);
  }
  return s.pcm();
}

Pcm weldSizzle() {
  // the welding torch: a crackling hiss with a low hum
  Synth s(2.3, 8);
  s.hiss(0.0, 2.3, 4200, 3800, 0.5, 0.35, 0.12, 0.3);
  s.ping(0.0, 110, 110, 2.3, 0.12, 50, 0.15);
  for (int i = 0; i < 70; ++i) {
    // The fractions spread the crackles over 0.05 to 2.2 with no steady beat and no random
    // numbers. They do not come in time order: i = 1 already lands near 1.67.
    double t = 0.05 + 2.15 * std::fmod(i * 0.7548776662, 1.0);
    s.hiss(t, 0.012, 2000 + 3000 * std::fmod(i * 0.3819, 1.0), 1500, 2.0, 1.2, 0.001, 0.008);
  }
  return s.pcm();
}

Pcm towel() {
  // rubbing back and forth, with a squeak at each turn
  Synth s(1.75, 9);
  for (int k = 0; k < 6; ++k) {
    double t = 0.02 + k * 0.285;
    // Even strokes sweep down and odd ones up, like a hand going to and fro. Strokes start 0.285
    // apart and last 0.26, so a short gap parts them, and the squeak begins just before each
    // stroke ends.
    s.hiss(t, 0.26, k % 2 ? 1400 : 1900, k % 2 ? 1900 : 1400, 1.0, 0.8, 0.06, 0.1);
    s.ping(t + 0.22, 1300 + 150 * (k % 3), 1700 + 150 * (k % 3), 0.06, 0.12, 0.03, 0.005);
  }
  return s.pcm();
}

Pcm crash() {
  Synth s(1.1, 10);
  s.hiss(0.0, 0.9, 3000, 400, 0.5, 1.0, 0.002, 0.6);
  s.ping(0.0, 90, 40, 0.5, 0.9, 0.15, 0.002);
  const double f[] = {430, 1187, 2033, 3311};
  for (int i = 0; i < 4; ++i) s.ping(0.01, f[i], f[i] * 0.98, 0.9, 0.25 / (i + 1), 0.25, 0.001);
  for (int i = 0; i < 10; ++i) {  // bits tinkling down
    double t = 0.2 + i * 0.07, fr = 3000 + 1800 * std::fmod(i * 0.618, 1.0);
    s.ping(t, fr, fr, 0.12, 0.12, 0.03, 0.001);
  }
  return s.pcm();
}

Pcm xray() {
  Synth s(1.2, 11);
  size_t n = s.at(1.0);
  double ph = 0;
  for (size_t i = 0; i < n; ++i) {
    double u = double(i) / kRate;
    double f = 400 + 800 * u + 30 * std::sin(2 * M_PI * 7 * u);
    // The phase is summed sample by sample because the pitch keeps changing; working it out as f
    // times u would bend the sweep away from f. At u = 0.5 the wobble is zero and f is 800.
    ph += 2 * M_PI * f / kRate;
    double trem = 0.6 + 0.4 * std::sin(2 * M_PI * 12 * u);
    // This adds to the buffer directly, so n must stay within the Synth's length: 1.0 of 1.2
    // seconds here. The main tone fades in over 0.05 seconds.
    s.buf[i] += float(0.4 * trem * std::min(1.0, u / 0.05) * std::sin(ph) + 0.12 * std::sin(3 * ph));
  }
  s.ping(0.95, 1760, 1760, 0.1, 0.45, 0.05, 0.003);
  s.ping(1.07, 2093, 2093, 0.12, 0.45, 0.05, 0.003);
  return s.pcm();
}

}  // namespace

void soundJobs(Jobs& jobs) {
  struct S {
    const char* name;
    Pcm (*make)();
  };
  // File names need not match the function: sponge_roller.mp3 holds the welding sound.
  static const S list[] = {{"tap button.mp3", tap},        {"hammer.mp3", hammer},           {"Spray.mp3", spray},
                           {"Air_Pumping.mp3", airPump},   {"GasPumpFill.mp3", gasFill},     {"particle_1.mp3", sparkleA},
                           {"particle_sparkle.mp3", sparkleB}, {"sponge_roller.mp3", weldSizzle}, {"towel.mp3", towel},
                           {"tire_crash.mp3", crash},      {"x-ray.mp3", xray}};
  for (const S& s : list) {
    // The entry is captured by value, so the job does not depend on the loop variable when it
    // runs. The ends are faded before the samples are moved into writeSound, after which p must
    // not be used.
    jobs.push_back({std::string("sounds.") + s.name, [s](Output& out) {
                      Pcm p = s.make();
                      fadeEnds(p, 0.004, 0.02);
                      writeSound(out, s.name, std::move(p), 96);
                    },
                    1, false});
  }
}

}  // namespace ag
