#pragma once
// The browser's audio engine: every call is kept as the recording engine keeps it (ids, volumes,
// the checks of each file, the observer the event log listens to) and is then played through Web
// Audio by the page (web/audio.js): effects as one-shot or looping buffer sources, the music as
// a looping buffer source, so its loop has no gap. Browsers start sound only after the first
// touch or key: until then calls are kept, and the music and looping effects still wanted then
// start at that touch. A browser that refuses sound altogether gets one message from the page,
// and the game plays on silent.

#include "engine/media/audio_recording.h"

namespace eng {

class WebAudio : public RecordingAudio {
 public:
  WebAudio();

  unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1, float pan = 0,
                      float gain = 1) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;
  void playBackgroundMusic(const std::string& path, bool loop = false) override;
  void stopBackgroundMusic() override;
  void setBackgroundMusicVolume(float volume) override;
  void end() override;
};

}  // namespace eng
