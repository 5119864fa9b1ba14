/*
 * Runs each audio request through the recording base class first, then passes the outcome to the
 * page through the C functions declared here. Volumes go out as the base's getters report them,
 * not as the caller gave them. Every override ends by clearing the recorded calls, so the list
 * holds nothing between requests.
 */
#include "engine/media/web_audio.h"

#include <cmath>

// The page's side (web/garagepals_lib.js, forwarding to web/audio.js).
extern "C" {
void gp_audio_play_effect(unsigned id, const char* path, int loop, float pan, float gain);
void gp_audio_stop_effect(unsigned id);
void gp_audio_stop_all_effects();
void gp_audio_set_effects_volume(float volume);
void gp_audio_play_music(const char* path, int loop);
void gp_audio_stop_music();
void gp_audio_set_music_volume(float volume);
}

namespace eng {

// Sends the base's starting volumes, so the page agrees with the getters before the first sound.
WebAudio::WebAudio() {
  gp_audio_set_effects_volume(getEffectsVolume());
  gp_audio_set_music_volume(getBackgroundMusicVolume());
}

unsigned WebAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  unsigned id = RecordingAudio::playEffect(path, loop, pitch, pan, gain);
  if (id == 0) {  // a missing or damaged file, already reported
    clearCalls();
    return 0;
  }
  // The arguments as the recording engine checked them.
  const AudioCall& call = calls().back();
  // Must come before clearCalls: call refers to the entry that clearing removes.
  gp_audio_play_effect(id, path.c_str(), loop ? 1 : 0, call.pan, call.gain);
  clearCalls();  // the observer has seen the call; a long visit keeps no list of them
  return id;
}

void WebAudio::stopEffect(unsigned id) {
  RecordingAudio::stopEffect(id);
  gp_audio_stop_effect(id);
  clearCalls();
}

void WebAudio::stopAllEffects() {
  RecordingAudio::stopAllEffects();
  gp_audio_stop_all_effects();
  clearCalls();
}

void WebAudio::setEffectsVolume(float volume) {
  RecordingAudio::setEffectsVolume(volume);
  // Read back after the base has set it, so the page gets the value the base kept.
  gp_audio_set_effects_volume(getEffectsVolume());
  clearCalls();
}

void WebAudio::playBackgroundMusic(const std::string& path, bool loop) {
  RecordingAudio::playBackgroundMusic(path, loop);
  // The base's state decides, not the request: if it reports no music, the page is stopped too, so
  // an earlier track cannot play on there.
  if (isBackgroundMusicPlaying()) gp_audio_play_music(path.c_str(), loop ? 1 : 0);
  else gp_audio_stop_music();
  clearCalls();
}

void WebAudio::stopBackgroundMusic() {
  RecordingAudio::stopBackgroundMusic();
  gp_audio_stop_music();
  clearCalls();
}

void WebAudio::setBackgroundMusicVolume(float volume) {
  RecordingAudio::setBackgroundMusicVolume(volume);
  gp_audio_set_music_volume(getBackgroundMusicVolume());
  clearCalls();
}

void WebAudio::end() {
  RecordingAudio::end();
  gp_audio_stop_all_effects();
  gp_audio_stop_music();
  clearCalls();
}

}  // namespace eng
