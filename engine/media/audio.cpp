/*
 * Helpers the audio engines share: one forces call arguments into range, the other shortens paths
 * for messages.
 */
#include "engine/media/audio.h"

#include <cmath>

#include "engine/core/log.h"

namespace eng {

float AudioEngine::checkedRange(float value, float lo, float hi, float fallback, const char* what) {
  // NaN fails both comparisons and so reaches the fallback; 1.5 against 0..1 is logged and becomes
  // 1.
  if (value >= lo && value <= hi) return value;
  float used = std::isnan(value) ? fallback : (value < lo ? lo : hi);
  log::error(std::string("audio: ") + what + " " + std::to_string(value) + " is outside " + std::to_string(lo) +
             ".." + std::to_string(hi) + "; using " + std::to_string(used));
  return used;
}

std::string fileNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace eng
