// libFuzzer target: the Pictures folder looked up in a user-dirs.dirs file of arbitrary bytes.
// Checks: what it names is an absolute folder (with its trailing slash) with no control character
// in it, so a picture is never written to a path cut short at a NUL or to a relative place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/paths.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  fuzz::Input in(data, size);
  const std::string home = in.flag() ? "/home/kid" : in.text(32);
  const std::string text(reinterpret_cast<const char*>(data + (size - in.left())), in.left());
  const std::string dir = eng::Paths::picturesDirFromUserDirs(text, home);
  if (dir.empty()) return 0;
  FUZZ_CHECK(dir.front() == '/');
  FUZZ_CHECK(dir.back() == '/');
  for (unsigned char c : dir) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
  return 0;
}
