#pragma once
// An audio engine that plays nothing and records every call with its arguments, for tests and
// headless runs. It checks files as a real engine would: a missing file, or one that is not an
// MP3, logs one message naming it (once per file) and the effect gets id 0.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/media/audio.h"

namespace eng {

struct AudioCall {
  enum class Kind {
    playEffect,
    stopEffect,
    stopAllEffects,
    setEffectsVolume,
    playBackgroundMusic,
    stopBackgroundMusic,
    setBackgroundMusicVolume,
    end
  };
  Kind kind = Kind::playEffect;
  std::string file;  // full path, for the two play calls
  std::string name;  // its bare file name
  unsigned id = 0;   // the id returned or stopped (0 when nothing played)
  bool loop = false;
  float pitch = 1;
  float pan = 0;
  float gain = 1;
  float volume = 0;  // for the two volume calls
};

const char* toString(AudioCall::Kind kind);

// True when bytes begin like an MP3 file: an ID3v2 tag followed by an MPEG audio frame header, or
// a frame header straight away (zero padding after the tag is allowed).
bool looksLikeMp3(const std::vector<uint8_t>& bytes);

class RecordingAudio : public AudioEngine {
 public:
  unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                      float gain = 1) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  float getEffectsVolume() const override { return effectsVolume_; }
  void playBackgroundMusic(const std::string& path, bool loop = false) override;
  void stopBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  float getBackgroundMusicVolume() const override { return musicVolume_; }
  bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
  void end() override;

  const std::vector<AudioCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Effects started and neither stopped nor ended (a one-shot effect counts until then too).
  bool isEffectActive(unsigned id) const { return active_.count(id) != 0; }

  // Told of every call as it is recorded (the headless runner writes these into its event log).
  std::function<void(const AudioCall&)> onCall;

 private:
  bool fileIsPlayable(const std::string& path);
  void record(AudioCall call);

  std::vector<AudioCall> calls_;
  std::map<std::string, bool> checked_;  // path -> playable; each bad file is reported once
  std::set<unsigned> active_;
  unsigned lastId_ = 0;
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
  bool musicPlaying_ = false;
};

}  // namespace eng
