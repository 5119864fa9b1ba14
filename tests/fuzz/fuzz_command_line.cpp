// libFuzzer target: the command line. The input is split at NUL bytes into arguments. Checks:
// the parser never crashes, and what it accepts keeps its promises (sizes and counts in range, a
// named value for every option that needs one); what it refuses has a message.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "gamedata/car_tables.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += static_cast<char>(data[i]);
  }
  game::ParseResult r = game::parseCommandLine(args);
  if (!r.error.empty()) return 0;
  const game::CommandLine& o = r.options;
  FUZZ_CHECK(o.frameWidth > 0 && o.frameHeight > 0 && o.windowWidth > 0 && o.windowHeight > 0);
  FUZZ_CHECK(gamedata::isCarNumber(o.car));
  FUZZ_CHECK(o.every >= 0);
  FUZZ_CHECK(!o.until || (std::isfinite(*o.until) && *o.until >= 0));
  FUZZ_CHECK(o.recordDir.empty() == (o.every == 0));
  return 0;
}
