// libFuzzer target: the headless script parser and the settings file parser on arbitrary text
// (the system-wide defaults file has a target of its own, fuzz_defaults).

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script.h"
#include "engine/platform/settings_store.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)game::parseScript(text);
  (void)eng::SettingsStore::parse(text);
  return 0;
}
