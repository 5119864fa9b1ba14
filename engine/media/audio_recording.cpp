/*
 * Records audio calls instead of sounding them, keeping just enough state to answer queries as a
 * playing engine would. A play call checks its file through fileIsPlayable, which reads a path
 * once and remembers the verdict; the state is then updated before record() stores the call and
 * hands it to onCall, so a handler sees the engine as it is after the call. No time passes here,
 * so an effect stays active until it is stopped or the engine ended.
 */
#include "engine/media/audio_recording.h"

#include "engine/core/log.h"
#include "engine/platform/file_service.h"

namespace eng {
namespace {

// An MPEG audio frame header: 11 sync bits, then no reserved version, layer, bitrate or rate.
bool isFrameHeader(const std::vector<uint8_t>& b, size_t at) {
  // A header is four bytes, so a shorter rest is refused although only three are read. FF FB 90
  // gives version 3, layer 1, bitrate 9 and rate 0, and passes.
  if (at + 4 > b.size()) return false;
  if (b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) return false;
  unsigned version = (b[at + 1] >> 3) & 3, layer = (b[at + 1] >> 1) & 3;
  unsigned bitrate = b[at + 2] >> 4, rate = (b[at + 2] >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

AudioCall callOf(AudioCall::Kind kind) {
  AudioCall call;
  call.kind = kind;
  return call;
}

}  // namespace

const char* toString(AudioCall::Kind kind) {
  switch (kind) {
    case AudioCall::Kind::playEffect: return "playEffect";
    case AudioCall::Kind::stopEffect: return "stopEffect";
    case AudioCall::Kind::stopAllEffects: return "stopAllEffects";
    case AudioCall::Kind::setEffectsVolume: return "setEffectsVolume";
    case AudioCall::Kind::playBackgroundMusic: return "playBackgroundMusic";
    case AudioCall::Kind::stopBackgroundMusic: return "stopBackgroundMusic";
    case AudioCall::Kind::setBackgroundMusicVolume: return "setBackgroundMusicVolume";
    case AudioCall::Kind::end: return "end";
  }
  return "?";
}

bool looksLikeMp3(const std::vector<uint8_t>& b) {
  size_t at = 0;
  if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3') {
    size_t size = 0;
    for (int i = 6; i < 10; ++i) {
      if (b[i] & 0x80) return false;  // the tag size is stored in 7-bit bytes
      // Seven bits come from a byte: 00 00 02 01 gives 2 * 128 + 1 = 257.
      size = size << 7 | b[i];
    }
    // With size 257 the frame is looked for at 267, or 277 with a footer. A size running past the
    // end of the file is harmless: the loop and isFrameHeader both test the bound, and the answer
    // is false.
    at = 10 + size + ((b[5] & 0x10) ? 10 : 0);  // header, tag, optional footer
    while (at < b.size() && b[at] == 0 && at < 10 + size + 4096) ++at;
  }
  return isFrameHeader(b, at);
}

bool RecordingAudio::fileIsPlayable(const std::string& path) {
  auto it = checked_.find(path);
  if (it != checked_.end()) return it->second;
  FileError error;
  auto bytes = files().read(path, kMaxSoundFileBytes, &error);
  bool ok = false;
  if (!bytes) {
    // When missingWithItsFolder is true the file is refused without a message, but the refusal is
    // still remembered.
    if (!files().missingWithItsFolder(path))
      log::error("sound file " + path +
                 (error.kind == FileError::Kind::missing ? " is missing" : " cannot be read (" + error.reason + ")") +
                 "; it is not played");
  } else {
    ok = looksLikeMp3(*bytes);
    if (!ok) log::error("sound file " + path + " cannot be decoded (not an MP3); it is not played");
  }
  checked_[path] = ok;
  return ok;
}

void RecordingAudio::record(AudioCall call) {
  calls_.push_back(std::move(call));
  // The reference points into calls_, so it is good only until the handler causes another call to
  // be recorded or clears the list.
  if (onCall) onCall(calls_.back());
}

unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  // Checked before the file, so a bad argument is reported even when nothing can play, and the
  // recorded call holds the corrected values.
  pan = checkedRange(pan, -1, 1, 0, "pan");
  gain = checkedRange(gain, 0, 1, 1, "gain");
  unsigned id = 0;
  if (fileIsPlayable(path)) {
    id = ++lastId_;
    if (id == 0) id = ++lastId_;  // after wrapping around, 0 stays reserved
    active_.insert(id);
  }
  AudioCall call = callOf(AudioCall::Kind::playEffect);
  call.file = path;
  call.name = fileNameOf(path);
  call.id = id;
  call.loop = loop;
  call.pitch = pitch;
  call.pan = pan;
  call.gain = gain;
  call.volume = effectsVolume_;
  record(std::move(call));
  return id;
}

void RecordingAudio::stopEffect(unsigned id) {
  active_.erase(id);
  AudioCall call = callOf(AudioCall::Kind::stopEffect);
  call.id = id;
  record(call);
}

void RecordingAudio::stopAllEffects() {
  active_.clear();
  record(callOf(AudioCall::Kind::stopAllEffects));
}

void RecordingAudio::setEffectsVolume(float volume) {
  effectsVolume_ = checkedRange(volume, 0, 1, 0, "effects volume");
  AudioCall call = callOf(AudioCall::Kind::setEffectsVolume);
  call.volume = effectsVolume_;
  record(call);
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
  bool ok = fileIsPlayable(path);
  // A track that cannot play still replaces the old one, so the flag drops to false.
  musicPlaying_ = ok;
  AudioCall call = callOf(AudioCall::Kind::playBackgroundMusic);
  call.file = path;
  call.name = fileNameOf(path);
  call.loop = loop;
  call.volume = musicVolume_;
  record(call);
}

void RecordingAudio::stopBackgroundMusic() {
  musicPlaying_ = false;
  record(callOf(AudioCall::Kind::stopBackgroundMusic));
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
  musicVolume_ = checkedRange(volume, 0, 1, 0, "music volume");
  AudioCall call = callOf(AudioCall::Kind::setBackgroundMusicVolume);
  call.volume = musicVolume_;
  record(call);
}

void RecordingAudio::end() {
  // The volumes, the file verdicts and the recorded calls outlive this.
  active_.clear();
  musicPlaying_ = false;
  record(callOf(AudioCall::Kind::end));
}

}  // namespace eng
