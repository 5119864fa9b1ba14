#pragma once
// What the fuzz targets share: reading numbers out of the fuzzer's bytes, a quiet log, and one
// engine for the targets that draw (made on the first input, kept for the run).
//
// Every target is a libFuzzer entry point built with the address and undefined-behaviour
// sanitizers (scripts/fuzz.sh); a crash, an overrun, undefined behaviour, a leak, a hang or a
// failed check (FUZZ_CHECK) is a finding.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/engine.h"

namespace fuzz {

// A check the code under test promises; a broken one aborts, which the fuzzer reports with the input.
#define FUZZ_CHECK(cond)                                                              \
  do {                                                                                \
    if (!(cond)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

inline void quiet() {
  static const bool once = (eng::log::setEchoToStderr(false), true);
  (void)once;
}

// The engine the drawing targets use: no assets, a save folder of its own.
inline eng::Engine& engine() {
  static eng::Engine* e = [] {
    quiet();
    static const auto dir = std::filesystem::temp_directory_path() / ("garagepals-fuzz-" + std::to_string(::getpid()));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    eng::EngineOptions o;
    o.assetDir = dir.string() + "/no-assets/";
    o.writableDir = dir.string() + "/save/";
    o.seed = 1;
    o.seeded = true;
    return new eng::Engine(std::move(o));  // lives for the whole run
  }();
  return *e;
}

using eng::Vec2;

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool empty() const { return p_ == end_; }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | byte();
    return v;
  }
  int below(int n) { return n <= 0 ? 0 : static_cast<int>(byte() % static_cast<unsigned>(n)); }
  bool flag() { return byte() & 1; }
  // Two numbers, read in order (the order of a call's arguments is not fixed).
  Vec2 pair(float range) {
    float x = number(range);
    return {x, number(range)};
  }
  // Mostly ordinary values in [-range, range]; now and then any float at all (NaN, infinities,
  // huge), because callers must cope with those too.
  float number(float range) {
    uint8_t kind = byte();
    if (kind < 16) {
      uint32_t bits = u32();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    int hi = byte(), lo = byte();
    int16_t v = static_cast<int16_t>(hi << 8 | lo);
    return static_cast<float>(v) / 32768.0f * range;
  }
  std::string text(std::size_t max) {
    std::size_t n = std::min<std::size_t>(byte(), std::min(max, left()));
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace fuzz
