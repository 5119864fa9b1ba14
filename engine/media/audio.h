#pragma once
// The audio engine: one background-music track and any number of sound effects, each effect
// playback known by an id. Volumes are 0..1; the music volume applies to the music track, the
// effects volume to every effect, playing or not. Paths are full paths.

#include <cstddef>
#include <string>

namespace eng {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // Starts an effect and returns its id, never 0; 0 means nothing plays (missing or undecodable
  // file, no audio device). pitch is accepted for the game's calls and not applied; pan runs from
  // -1 (left) to 1 (right); gain 0..1 scales this playback under the effects volume.
  virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                              float gain = 1) = 0;
  // Stops that playback only; an old id never stops a newer sound that took its channel.
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void setEffectsVolume(float volume) = 0;
  virtual float getEffectsVolume() const = 0;

  // Replaces the music track. A looping track loops without a gap, by one of two means, for the
  // same point: the generator's MP3 files carry a LAME tag with the encoder's delay and padding
  // (tools/assetgen/audio.cpp), which the desktop's decoder (SDL_mixer, SdlMixerAudio) honours, so
  // the loop runs from the music's first sample to its last; a browser's decoder keeps that
  // padding as silence, so the page loops between the first and the last sample above a silence
  // threshold, within 80 ms of either end (web/audio.js, WebAudio).
  virtual void playBackgroundMusic(const std::string& path, bool loop = false) = 0;
  virtual void stopBackgroundMusic() = 0;
  virtual void setBackgroundMusicVolume(float volume) = 0;
  virtual float getBackgroundMusicVolume() const = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;

  // Stops everything and lets the audio device go; afterwards the engine is silent.
  virtual void end() = 0;

 protected:
  // Keeps an argument within lo..hi; a value outside (or NaN) is a bad argument: one message
  // naming it, and the nearest allowed value (fallback for NaN) is used.
  static float checkedRange(float value, float lo, float hi, float fallback, const char* what);
};

// A sound file larger than this is not one of ours (the longest music track is a few MB).
constexpr std::size_t kMaxSoundFileBytes = std::size_t(64) << 20;

// The bare file name of a path ("a/b/Tap.mp3" -> "Tap.mp3"), for logs.
std::string fileNameOf(const std::string& path);

}  // namespace eng
