// Loudness as EBU R128 measures it (the K-weighting and gating of ITU-R BS.1770), and the
// mastering that sets it: every effect to one momentary maximum, the music to its integrated
// loudness, each with its true peak held under a ceiling by a look-ahead limiter.
//
// A mono sound is measured as the game plays it, on both speakers (3 LU above the same samples
// counted once), so effects and the stereo music compare as they sound together.
#pragma once
#include "checks.hpp"

namespace ag {

// The targets. Effects play at half volume and the music at a tenth (the game's fixed volumes),
// so music mastered 3 LU above the effects' momentary maximum sits 11 LU under them in the game.
constexpr double kEffectMomentaryMax = -17.0;  // LUFS
constexpr double kMusicIntegrated = -14.0;     // LUFS
// The limiters' ceiling, under the -1 dBTP the decoded files must keep: the MP3 encoder's own
// overshoot, and the gain that makes up for what it trims, stay inside the difference.
constexpr double kPeakCeiling = -2.0;         // dBTP
constexpr double kDecodedPeakCeiling = -1.2;  // dBTP

struct Loudness {
  double momentaryMax = -70;  // LUFS: the loudest 400 ms, in steps of 10 ms
  double integrated = -70;    // LUFS, gated
  double truePeak = -120;     // dBTP: the highest sample of the signal four times oversampled
};
Loudness measureLoudness(const Pcm& pcm);
void applyGain(Pcm& pcm, double db);

// Scales the sound to a loudness (a loop's integrated loudness, any other sound's momentary
// maximum) and limits its true peak to kPeakCeiling; a loop is limited round its wrap, so it
// stays seamless. Returns the loudness reached.
Loudness master(Pcm& pcm, bool loops, double target);
// The loudness a sound is measured by: a loop's integrated, any other sound's momentary maximum.
inline double levelOf(const Loudness& l, bool loops) { return loops ? l.integrated : l.momentaryMax; }

}  // namespace ag
