#pragma once
// The real audio engine on SDL2_mixer.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/media/audio.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace eng {

// Which effect id currently owns each mixer channel. Ids are a generation counter, so an id
// whose sound ended and whose channel went to a newer sound no longer finds a channel.
class ChannelIds {
 public:
  explicit ChannelIds(int channels = 0) { resize(channels); }
  void resize(int channels) { current_.resize(static_cast<size_t>(channels > 0 ? channels : 0), 0); }
  int channels() const { return static_cast<int>(current_.size()); }

  // A new id (never 0) for a sound just started on channel.
  unsigned assign(int channel);
  // The channel that id still owns, or nullopt when its sound was released or replaced.
  std::optional<int> channelOf(unsigned id) const;
  void release(int channel);
  void releaseAll();

 private:
  std::vector<unsigned> current_;
  unsigned next_ = 0;
};

class SdlMixerAudio : public AudioEngine {
 public:
  // Opens the audio device (44100 Hz stereo). Without a device the engine stays silent, with
  // one message, and every call is accepted and does nothing.
  SdlMixerAudio();
  ~SdlMixerAudio() override;
  SdlMixerAudio(const SdlMixerAudio&) = delete;
  SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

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
  bool isBackgroundMusicPlaying() const override;
  void end() override;

  bool isSilent() const { return !open_; }
  // The mixer channel of a playing effect id (nullopt once stopped or replaced).
  std::optional<int> channelOf(unsigned id) const { return ids_.channelOf(id); }

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct MusicDeleter {
    void operator()(_Mix_Music* music) const;
  };

  Mix_Chunk* chunkFor(const std::string& path);
  int freeChannel();
  void applyChannelVolume(int channel);

  bool open_ = false;
  ChannelIds ids_;
  std::vector<float> channelGain_;
  std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
  std::set<std::string> badFiles_;  // each missing or undecodable file is reported once
  std::vector<uint8_t> musicBytes_;  // the playing music's file: the mixer reads it while it plays
  std::unique_ptr<_Mix_Music, MusicDeleter> music_;  // declared after its bytes, so it goes first
  std::string musicPath_;
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
};

}  // namespace eng
