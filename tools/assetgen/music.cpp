// The background music, the title jingle and the cheer: notes composed here, played by a General
// MIDI soundfont through fluidsynth, offline and deterministic.
//
// The music loops without a gap: it is exactly 32 bars at 120 beats per minute (64 s, 2,822,400
// samples, a whole number of 1152-sample MP3 frames). Notes still sounding at the end of the loop
// (and the reverb tail) are rendered past the end and mixed back onto the start, so the last
// sample flows into the first. The MP3 carries the encoder's delay and padding in its LAME tag,
// which gapless decoders (mpg123, minimp3) use to return exactly those samples.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "audio.hpp"
#include "gen.hpp"

namespace ag {

namespace {

struct Note {
  double beat, len;  // in beats
  int chan, key, vel;
};

class Score {
 public:
  std::vector<Note> notes;
  void add(int chan, double beat, double len, int key, int vel) { notes.push_back({beat, len, chan, key, vel}); }
  // "E5:1 G5:1 r:2 ..." durations in eighth notes, starting at `beat`.
  double line(int chan, double beat, const std::string& text, int vel, double gate = 0.92) {
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
      auto colon = tok.find(':');
      std::string p = tok.substr(0, colon);
      double len = std::stod(tok.substr(colon + 1)) * 0.5;
      if (p != "r") add(chan, beat, len * gate, pitch(p), vel);
      beat += len;
    }
    return beat;
  }
  static int pitch(const std::string& p) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int k = base[p[0] - 'A'];
    size_t i = 1;
    if (i < p.size() && p[i] == '#') k++, i++;
    else if (i < p.size() && p[i] == 'b') k--, i++;
    int octave = std::stoi(p.substr(i));
    return 12 * (octave + 1) + k;
  }
};

void quiet(int, const char*, void*) {}

// Renders the score; returns stereo samples of `seconds` plus the tail beyond it.
Pcm render(const std::string& soundfont, const Score& sc, const std::vector<std::pair<int, int>>& programs, double bpm,
           double seconds, double tail, double reverb) {
  for (int lvl = FLUID_PANIC; lvl <= FLUID_DBG; ++lvl) fluid_set_log_function(lvl, quiet, nullptr);
  std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> st(new_fluid_settings(), delete_fluid_settings);
  fluid_settings_setnum(st.get(), "synth.sample-rate", kRate);
  fluid_settings_setint(st.get(), "synth.cpu-cores", 1);
  fluid_settings_setint(st.get(), "synth.chorus.active", 0);
  fluid_settings_setint(st.get(), "synth.reverb.active", reverb > 0 ? 1 : 0);
  fluid_settings_setnum(st.get(), "synth.gain", 0.4);
  fluid_settings_setint(st.get(), "synth.polyphony", 256);
  std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> sy(new_fluid_synth(st.get()), delete_fluid_synth);
  if (!sy) throw std::runtime_error("cannot start the synthesiser");
  if (fluid_synth_sfload(sy.get(), soundfont.c_str(), 1) == FLUID_FAILED) throw std::runtime_error("cannot load the soundfont " + soundfont);
  if (reverb > 0) {
    fluid_synth_set_reverb_group_roomsize(sy.get(), -1, 0.45);
    fluid_synth_set_reverb_group_level(sy.get(), -1, reverb);
  }
  for (auto [ch, prog] : programs) fluid_synth_program_change(sy.get(), ch, prog);

  struct Ev {
    size_t at;
    bool on;
    int ch, key, vel;
  };
  std::vector<Ev> ev;
  double spb = 60.0 / bpm * kRate;
  for (auto& n : sc.notes) {
    size_t a = size_t(std::llround(n.beat * spb)), b = size_t(std::llround((n.beat + n.len) * spb));
    ev.push_back({a, true, n.chan, n.key, n.vel});
    ev.push_back({b, false, n.chan, n.key, 0});
  }
  std::stable_sort(ev.begin(), ev.end(), [](const Ev& x, const Ev& y) { return x.at < y.at || (x.at == y.at && !x.on && y.on); });
  size_t total = size_t(std::llround((seconds + tail) * kRate));
  std::vector<float> l(total), r(total);
  size_t pos = 0, e = 0;
  while (pos < total) {
    size_t next = e < ev.size() ? std::min(total, ev[e].at) : total;
    while (pos < next) {
      int n = int(std::min<size_t>(4096, next - pos));
      fluid_synth_write_float(sy.get(), n, l.data() + pos, 0, 1, r.data() + pos, 0, 1);
      pos += size_t(n);
    }
    for (; e < ev.size() && ev[e].at <= pos; ++e) {
      if (ev[e].on) fluid_synth_noteon(sy.get(), ev[e].ch, ev[e].key, ev[e].vel);
      else fluid_synth_noteoff(sy.get(), ev[e].ch, ev[e].key);
    }
  }
  Pcm p;
  p.channels = 2;
  p.samples.resize(total * 2);
  for (size_t i = 0; i < total; ++i) {
    p.samples[2 * i] = l[i];
    p.samples[2 * i + 1] = r[i];
  }
  return p;
}

// ---------------------------------------------------------------- the tune

enum Ch { kLead = 0, kChords = 1, kBass = 2, kPad = 3, kBells = 4, kDrums = 9 };

struct Chord {
  int root;               // bass note
  std::vector<int> tones;  // voicing around middle C
};

Chord chord(const std::string& name) {
  static const std::vector<std::pair<std::string, Chord>> table = {
      {"C", {48, {60, 64, 67}}}, {"Am", {45, {57, 60, 64}}}, {"F", {41, {57, 60, 65}}}, {"G", {43, {59, 62, 67}}},
      {"Em", {40, {59, 64, 67}}}, {"Dm", {50, {57, 62, 65}}}, {"G7", {43, {59, 62, 65}}}};
  for (auto& [n, c] : table)
    if (n == name) return c;
  throw std::runtime_error("no chord " + name);
}

Score bgTune() {
  Score s;
  // chords per bar (two names: half a bar each)
  const std::vector<std::vector<std::string>> bars = {
      {"C"}, {"Am"}, {"F"}, {"G"},  {"C"}, {"Am"}, {"F", "G"}, {"C"},        // A
      {"F"}, {"G"},  {"Em"}, {"Am"}, {"F"}, {"G"},  {"Am", "G"}, {"C"},      // B
      {"C"}, {"Am"}, {"F"}, {"G"},  {"C"}, {"Am"}, {"F", "G"}, {"C"},        // A again, with bells
      {"Dm"}, {"G"}, {"C"}, {"Am"}, {"Dm"}, {"G"}, {"F"}, {"G7"}};           // bridge, back to A
  const std::string melA =
      "E5:1 G5:1 C6:2 G5:2 E5:2  A5:2 G5:1 E5:1 C5:2 E5:2  F5:1 A5:1 C6:2 A5:1 F5:1 A5:2  G5:3 F5:1 E5:2 D5:2 "
      "E5:1 G5:1 C6:2 G5:2 E5:2  A5:2 C6:1 B5:1 A5:2 E5:2  F5:2 A5:2 G5:2 B5:2  C6:4 r:2 G5:1 G5:1";
  const std::string melB =
      "A5:1 A5:1 A5:1 G5:1 F5:2 A5:2  B5:1 B5:1 B5:1 A5:1 G5:2 B5:2  G5:2 E5:2 B4:2 E5:2  C5:2 E5:2 A5:4 "
      "A5:1 A5:1 A5:1 G5:1 F5:2 C6:2  B5:1 B5:1 B5:1 C6:1 D6:2 B5:2  C6:2 A5:2 B5:2 G5:2  C6:6 r:2";
  const std::string melC =
      "D5:2 F5:2 A5:3 r:1  G5:2 B5:2 D6:3 r:1  E6:2 D6:1 C6:1 G5:4  A5:2 C6:2 E6:4 "
      "F6:2 E6:1 D6:1 A5:4  B5:2 D6:2 G6:3 r:1  A5:2 C6:2 F6:2 E6:2  D6:2 B5:2 G5:2 r:2";
  s.line(kLead, 0, melA, 96);
  s.line(kPad, 32, melB, 88, 0.95);  // B: the flute takes the tune
  s.line(kLead, 64, melA, 92);
  s.line(kBells, 64, melA, 60, 0.6);
  s.line(kPad, 96, melC, 86, 0.95);
  s.line(kBells, 96, melC, 42, 0.5);

  for (size_t b = 0; b < bars.size(); ++b) {
    double t0 = b * 4.0;
    for (size_t h = 0; h < bars[b].size(); ++h) {
      Chord c = chord(bars[b][h]);
      double span = 4.0 / bars[b].size(), ts = t0 + h * span;
      // ukulele-like off-beat strums
      for (double off = 0.5; off < span; off += 1.0)
        for (size_t i = 0; i < c.tones.size(); ++i) s.add(kChords, ts + off + i * 0.015, 0.35, c.tones[i], 70);
      // bass: root and fifth, bouncing
      s.add(kBass, ts, 0.9, c.root, 100);
      if (span >= 4) {
        s.add(kBass, ts + 1.5, 0.4, c.root + 12, 80);
        s.add(kBass, ts + 2, 0.9, c.root + 7, 92);
        s.add(kBass, ts + 3.5, 0.4, c.root + 7, 76);
      } else {
        s.add(kBass, ts + 1, 0.9, c.root + 7, 88);
      }
    }
    // drums: kick, clap, hats; tambourine in the B part and the bridge
    for (int beat = 0; beat < 4; ++beat) {
      double t = t0 + beat;
      if (beat % 2 == 0) s.add(kDrums, t, 0.2, 36, 110);
      else s.add(kDrums, t, 0.2, 39, 84);
      if (beat == 3 && b % 4 == 3) s.add(kDrums, t + 0.5, 0.2, 36, 90);
      s.add(kDrums, t, 0.1, 42, 60);
      s.add(kDrums, t + 0.5, 0.1, 42, 44);
      if (b >= 8 && (b < 16 || b >= 24)) s.add(kDrums, t + 0.5, 0.1, 54, 46);
    }
    if (b % 8 == 0) s.add(kDrums, t0, 1.0, 49, 70);  // a cymbal at every new part
  }
  return s;
}

Pcm bgMusic(const std::string& sf) {
  const double bpm = 120, seconds = 64, tail = 4;
  Pcm p = render(sf, bgTune(), {{kLead, 12}, {kChords, 24}, {kBass, 32}, {kPad, 73}, {kBells, 9}}, bpm, seconds, tail, 0.25);
  size_t loop = size_t(seconds * kRate) * 2;
  for (size_t i = loop; i < p.samples.size(); ++i) p.samples[i - loop] += p.samples[i];
  p.samples.resize(loop);
  return p;
}

Pcm titleJingle(const std::string& sf) {
  // two happy honks and a sparkling run up: the sound of "Garage Pals"
  Score s;
  s.add(0, 0.0, 0.35, 72, 110);
  s.add(0, 0.0, 0.35, 76, 100);
  s.add(0, 0.5, 0.35, 72, 110);
  s.add(0, 0.5, 0.35, 76, 100);
  s.line(1, 1.0, "C6:1 E6:1 G6:1 C7:3", 100);
  s.add(2, 1.0, 1.5, 48, 90);
  s.add(2, 1.0, 1.5, 55, 80);
  s.add(9, 1.0, 0.5, 49, 60);
  Pcm p = render(sf, s, {{0, 56}, {1, 9}, {2, 0}}, 120, 2.0, 0.0, 0.2);
  fadeEnds(p, 0.003, 0.25);
  return p;
}

Pcm cheer(const std::string& sf) {
  // a "ta-da!" fanfare with bells and a cymbal, and a crowd of claps
  Score s;
  s.line(0, 0.0, "G5:1 G5:1 G5:1 C6:5", 112);
  s.line(0, 0.0, "E5:1 E5:1 E5:1 G5:5", 100);
  s.line(1, 1.5, "C6:1 E6:1 G6:1 C7:3", 90);
  s.add(2, 1.5, 2.0, 48, 96);
  s.add(2, 1.5, 2.0, 60, 80);
  s.add(9, 1.5, 1.0, 57, 90);
  for (int i = 0; i < 14; ++i) s.add(9, 1.5 + i * 0.16 + (i % 3) * 0.03, 0.1, 39, 70 + (i * 7) % 30);
  Pcm p = render(sf, s, {{0, 56}, {1, 9}, {2, 61}}, 120, 2.2, 0.0, 0.25);
  fadeEnds(p, 0.003, 0.3);
  return p;
}

}  // namespace

void musicJobs(Jobs& jobs, const std::string& soundfont) {
  jobs.push_back({"music.bg", [soundfont](Output& out) { writeSound(out, "bg_music.mp3", bgMusic(soundfont), 128); }, 20, false});
  jobs.push_back({"music.title", [soundfont](Output& out) { writeSound(out, "Title.mp3", titleJingle(soundfont), 96); }, 1, false});
  jobs.push_back({"music.cheer", [soundfont](Output& out) { writeSound(out, "cheer.mp3", cheer(soundfont), 96); }, 1, false});
}

}  // namespace ag
