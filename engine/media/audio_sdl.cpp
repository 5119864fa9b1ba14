/*
 * Plays effects and music through SDL_mixer. An effect goes from path to decoded chunk (cached in
 * chunks_), then to a free channel, and gets an id from ChannelIds that ties the caller to that
 * playback rather than to the channel. Music is a single loaded track that streams from
 * musicBytes_. ids_ and channelGain_ are indexed by channel and must grow together with the
 * mixer's own channels. Without an open device open_ is false: play and stop calls do nothing,
 * while volumes are still remembered.
 */
#include "engine/media/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/file_service.h"

namespace eng {
namespace {

// The channel count doubles from the first number to the second: 16, 32, 64.
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;

// MIX_MAX_VOLUME is 128, so 0.5 becomes 64. The input must not be negative, because SDL_mixer
// takes -1 as a question for the current volume.
int mixVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }

// The bytes of a sound file; a missing or unreadable one logs one message naming it.
std::optional<std::vector<uint8_t>> readSoundFile(const std::string& path) {
  FileError error;
  auto bytes = files().read(path, kMaxSoundFileBytes, &error);
  if (!bytes && !files().missingWithItsFolder(path))
    log::error("sound file " + path + " cannot be read (" + error.reason + "); it is not played");
  return bytes;
}

}  // namespace

// Overwriting the channel's entry is what retires the old id: channelOf no longer finds it, so a
// late stopEffect cannot halt the newer sound.
unsigned ChannelIds::assign(int channel) {
  if (channel < 0 || channel >= channels()) return 0;
  if (++next_ == 0) ++next_;  // 0 is never an id
  current_[static_cast<size_t>(channel)] = next_;
  return next_;
}

std::optional<int> ChannelIds::channelOf(unsigned id) const {
  // Released channels hold 0, so without this test id 0 would match the first of them.
  if (id == 0) return std::nullopt;
  for (size_t i = 0; i < current_.size(); ++i)
    if (current_[i] == id) return static_cast<int>(i);
  return std::nullopt;
}

void ChannelIds::release(int channel) {
  if (channel >= 0 && channel < channels()) current_[static_cast<size_t>(channel)] = 0;
}

void ChannelIds::releaseAll() {
  for (auto& id : current_) id = 0;
}

void SdlMixerAudio::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
void SdlMixerAudio::MusicDeleter::operator()(_Mix_Music* music) const { Mix_FreeMusic(music); }

SdlMixerAudio::SdlMixerAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::error(std::string("no audio device (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  Mix_Init(MIX_INIT_MP3);  // MP3 may also be built in; a missing decoder shows up per file
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::error(std::string("cannot open the audio device (") + Mix_GetError() + "); the game runs without sound");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  // Both tables are sized by the count the mixer reports, not the one asked for, so its channel
  // numbers fit them.
  int channels = Mix_AllocateChannels(kFirstChannels);
  ids_.resize(channels);
  channelGain_.assign(static_cast<size_t>(channels), 1.0f);
}

SdlMixerAudio::~SdlMixerAudio() { end(); }

// The chunk stays owned by chunks_ and is valid until end(). A path that failed is kept in
// badFiles_, which music shares, so it is neither read nor reported again.
Mix_Chunk* SdlMixerAudio::chunkFor(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
  if (badFiles_.count(path)) return nullptr;
  auto bytes = readSoundFile(path);
  if (!bytes) {
    badFiles_.insert(path);
    return nullptr;
  }
  // An effect is decoded whole here, so its file's bytes can go once it is loaded.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
  // The 1 makes SDL_mixer close rw, on failure too.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    log::error("sound file " + path + " cannot be decoded (" + Mix_GetError() + "); it is not played");
    badFiles_.insert(path);
    return nullptr;
  }
  chunks_.emplace(path, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
  return chunk;
}

// The first channel with nothing playing; more channels are added while there is room. A channel
// only goes from busy to free on the audio thread, so a channel found free here stays free.
int SdlMixerAudio::freeChannel() {
  int channel = Mix_GroupAvailable(-1);
  if (channel >= 0) return channel;
  // An argument of -1 only asks for the count; a smaller count than the present one would stop the
  // channels cut off.
  int have = Mix_AllocateChannels(-1);
  if (have >= kMostChannels) return -1;
  int now = Mix_AllocateChannels(std::min(have * 2, kMostChannels));
  ids_.resize(now);
  channelGain_.resize(static_cast<size_t>(now), 1.0f);
  return Mix_GroupAvailable(-1);
}

// The stored gain lets a later change of the effects volume keep the balance between sounds:
// volume 0.5 with gain 0.5 gives 32 of 128.
void SdlMixerAudio::applyChannelVolume(int channel) {
  Mix_Volume(channel, mixVolume(effectsVolume_ * channelGain_[static_cast<size_t>(channel)]));
}

unsigned SdlMixerAudio::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
  pan = checkedRange(pan, -1, 1, 0, "pan");
  gain = checkedRange(gain, 0, 1, 1, "gain");
  if (!open_) return 0;
  Mix_Chunk* chunk = chunkFor(path);
  if (!chunk) return 0;
  int channel = freeChannel();
  if (channel < 0) {
    log::error("all " + std::to_string(kMostChannels) + " sound channels are busy; " + fileNameOf(path) +
               " is not played");
    return 0;
  }
  // Volume and panning belong to the channel, so set them before the sound starts on it.
  channelGain_[static_cast<size_t>(channel)] = gain;
  applyChannelVolume(channel);
  // The side panned towards stays full and the other fades: pan 0.5 gives left 128 and right 255,
  // pan -1 gives left 255 and right 0.
  auto left = static_cast<Uint8>(std::lround(255 * (pan > 0 ? 1 - pan : 1)));
  auto right = static_cast<Uint8>(std::lround(255 * (pan < 0 ? 1 + pan : 1)));
  Mix_SetPanning(channel, left, right);  // 255/255 removes the panning effect
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
    log::error("cannot play " + path + ": " + Mix_GetError());
    return 0;
  }
  // The id is handed out only once the sound has started, so a failed start returns 0 and uses up
  // no id.
  return ids_.assign(channel);
}

void SdlMixerAudio::stopEffect(unsigned id) {
  if (!open_) return;
  // An effect that ended by itself keeps its id until its channel is reused; halting the idle
  // channel then does no harm. Unknown ids are ignored.
  if (auto channel = ids_.channelOf(id)) {
    Mix_HaltChannel(*channel);
    ids_.release(*channel);
  }
}

void SdlMixerAudio::stopAllEffects() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  ids_.releaseAll();
}

void SdlMixerAudio::setEffectsVolume(float volume) {
  effectsVolume_ = checkedRange(volume, 0, 1, 0, "effects volume");
  if (!open_) return;
  // Idle channels are set too, which is harmless because playEffect sets the volume again before
  // it starts a sound.
  for (int channel = 0; channel < ids_.channels(); ++channel) applyChannelVolume(channel);
}

void SdlMixerAudio::playBackgroundMusic(const std::string& path, bool loop) {
  if (!open_) return;
  // The old track stops first, so it is silent even when the new one turns out to be unplayable.
  // Asking for the track already loaded skips the reading and starts it from the beginning.
  Mix_HaltMusic();
  if (path != musicPath_ || !music_) {
    // The music goes before its bytes, since it may still refer to them.
    music_.reset();
    musicPath_.clear();
    musicBytes_.clear();
    if (badFiles_.count(path)) return;
    auto bytes = readSoundFile(path);
    if (!bytes) {
      badFiles_.insert(path);
      return;
    }
    // Music is decoded while it plays: its bytes stay with it (freed after the music, below).
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    _Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
      log::error("music file " + path + " cannot be played (" + Mix_GetError() + ")");
      badFiles_.insert(path);
      return;
    }
    // Moving the vector keeps its buffer at the same address, which rw still points to. A copy
    // would leave the music reading freed memory, and musicBytes_ must not change while music_
    // lives.
    musicBytes_ = std::move(*bytes);
    music_.reset(music);
    musicPath_ = path;
  }
  // A failure here leaves the track loaded and out of badFiles_, so the next call with this path
  // tries again.
  if (Mix_PlayMusic(music_.get(), loop ? -1 : 0) != 0) {
    log::error("cannot play music " + path + ": " + Mix_GetError());
    return;
  }
  Mix_VolumeMusic(mixVolume(musicVolume_));
}

void SdlMixerAudio::stopBackgroundMusic() {
  // The track stays loaded, so playing the same path again needs no file access.
  if (open_) Mix_HaltMusic();
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
  musicVolume_ = checkedRange(volume, 0, 1, 0, "music volume");
  if (open_) Mix_VolumeMusic(mixVolume(musicVolume_));
}

bool SdlMixerAudio::isBackgroundMusicPlaying() const { return open_ && Mix_PlayingMusic() != 0; }

void SdlMixerAudio::end() {
  // This makes a second call harmless, such as the destructor's after an explicit end().
  if (!open_) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  // Chunks and music are freed while the mixer is still open, and the music before the bytes it
  // streams from. Closing the device first would leave them to be freed after the library has shut
  // down.
  ids_.releaseAll();
  chunks_.clear();
  music_.reset();
  musicBytes_.clear();
  musicPath_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

}  // namespace eng
