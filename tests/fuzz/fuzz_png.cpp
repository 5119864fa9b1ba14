// libFuzzer target: the PNG loader on arbitrary bytes must never crash, hang or overrun.

#include <cstddef>
#include <cstdint>

#include "engine/media/image_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  (void)eng::loadPngFromMemory(data, size, "fuzz");
  return 0;
}
