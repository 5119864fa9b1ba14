// libFuzzer target: the headless script parser, the settings file parser and the system-wide
// defaults file on arbitrary text. Checks: what the defaults file applies is a command line the
// parser takes, and its messages hold no control characters but tabs.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/script.h"
#include "app/system_defaults.h"
#include "engine/platform/settings_store.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)game::parseScript(text);
  (void)eng::SettingsStore::parse(text);
  game::SystemDefaults defaults = game::parseSystemDefaults(text, "garagepals.conf");
  FUZZ_CHECK(game::parseCommandLine(defaults.args).error.empty());
  for (const std::string& message : defaults.messages())
    for (unsigned char c : message) FUZZ_CHECK((c >= 0x20 && c != 0x7F) || c == '\t');
  return 0;
}
