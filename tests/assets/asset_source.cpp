/*
 * Supplies the checks with decoded files: pictures go through one process-wide cache keyed by
 * name, while each call for a sound decodes its file from the start.
 */
#include "asset_source.hpp"

#include <mpg123.h>

#include <fstream>

namespace ag::test {

std::vector<std::string> assetList() { return readAssetList(GP_ASSET_LIST, nullptr); }

Picture DiskSource::get(const std::string& name) {
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  Picture p = Picture::load(assetPath(name), nullptr);
  // A failed load is kept too, so a file written after the first request for its name is not seen.
  cache_[name] = p;
  return p;
}

DiskSource& disk() {
  static DiskSource d;
  return d;
}

Pcm decodeMp3(const std::string& path, std::string* error) {
  Pcm pcm;
  int err = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) {
    if (error) *error = "mpg123 cannot start";
    return pcm;
  }
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  // Clears mpg123's default formats so that only the float ones added below remain; the read loop
  // relies on this when it views the bytes as floats.
  mpg123_format_none(mh);
  mpg123_format(mh, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_format(mh, 22050, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  mpg123_format(mh, 48000, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
    if (error) *error = "cannot open " + path;
    mpg123_delete(mh);
    return pcm;
  }
  long rate = 0;
  int channels = 0, enc = 0;
  if (mpg123_getformat(mh, &rate, &channels, &enc) != MPG123_OK) {
    if (error) *error = "no MP3 stream in " + path;
    mpg123_close(mh);
    mpg123_delete(mh);
    return pcm;
  }
  pcm.rate = int(rate);
  pcm.channels = channels;
  std::vector<unsigned char> buf(1 << 16);
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(mh, buf.data(), buf.size(), &done);
    const float* f = reinterpret_cast<const float*>(buf.data());
    // Appended before the result is examined, since the final read can still deliver data. The
    // count is in bytes: a full 65536-byte buffer gives 16384 floats.
    pcm.samples.insert(pcm.samples.end(), f, f + done / sizeof(float));
    if (r == MPG123_DONE) break;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
      if (error) *error = std::string("cannot decode ") + path + ": " + mpg123_plain_strerror(r);
      // Drops the part already decoded, so a broken file yields no samples.
      pcm.samples.clear();
      break;
    }
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  return pcm;
}

}  // namespace ag::test
