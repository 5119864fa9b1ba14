// libFuzzer target: the PNG loader on arbitrary bytes must never crash, hang or overrun.

#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/media/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (eng::log::setEchoToStderr(false), true);
  (void)quiet;
  (void)eng::loadPngFromMemory(data, size, "fuzz");
  return 0;
}
