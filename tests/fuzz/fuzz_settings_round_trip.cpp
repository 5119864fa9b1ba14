// libFuzzer target: the settings store's write, then read. The input is a run of sets (any key,
// each of the four types, any value: NaN and infinities, control bytes, strings up to a few
// megabytes), made on a store over files kept in memory; then a second store reads the file the
// first one wrote, as the next start of the game would. Checks: every value the store took reads
// back equal (floats bit for bit), nothing the store took is lost or called damaged on reading,
// and the file holds nothing the store did not take.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "engine/core/log.h"
#include "engine/platform/file_service.h"
#include "engine/platform/settings_store.h"
#include "fuzz_input.h"
#include "tests/support/memory_files.h"

namespace {

using Value = eng::SettingsStore::Value;

bool same(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a)) {
    float g = std::get<float>(b);
    return std::memcmp(f, &g, sizeof g) == 0 || (std::isnan(*f) && std::isnan(g));
  }
  return a == b;
}

Value stored(const eng::SettingsStore& s, const std::string& key, std::size_t type) {
  switch (type) {
    case 0: return s.getBool(key);
    case 1: return s.getInt(key);
    case 2: return s.getFloat(key);
    default: return s.getString(key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  static auto memory = std::make_shared<testing_support::MemoryFiles>();
  static const bool installed = (eng::setFileService(memory), true);
  (void)installed;
  memory->files.clear();
  memory->reads.clear();
  memory->writes.clear();
  int errors = 0;
  std::string said;
  const int sink = eng::log::addSink([&](eng::log::Level level, const std::string& message) {
    errors += level == eng::log::Level::error;
    said = message;
  });

  const std::string file = "/memory/settings.ini";
  fuzz::Input in(data, size);
  std::map<std::string, Value> taken;  // what the store has said yes to, as it should read back
  {
    eng::SettingsStore store(file);
    for (int n = 0; n < 24 && !in.empty(); ++n) {
      const std::string key = in.text(40);
      const std::size_t type = in.byte() % 4;
      Value v;
      switch (type) {
        case 0: v = in.flag(); break;
        case 1: v = static_cast<int>(in.u32()); break;
        case 2: {
          std::uint32_t bits = in.u32();
          float f;
          std::memcpy(&f, &bits, sizeof f);
          v = f;
          break;
        }
        default: {
          std::string s = in.text(64);
          // Now and then a long one, up to a few megabytes, made of the short one.
          const std::size_t repeat = in.byte() < 16 ? std::size_t(in.byte()) * 256 + 1 : 1;
          std::string longer;
          for (std::size_t i = 0; i < repeat && !s.empty(); ++i) longer += s;
          v = repeat > 1 ? longer : s;
          break;
        }
      }
      std::visit([&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) store.setBool(key, x);
        else if constexpr (std::is_same_v<T, int>) store.setInt(key, x);
        else if constexpr (std::is_same_v<T, float>) store.setFloat(key, x);
        else store.setString(key, x);
      }, v);
      // Taken: the store holds it and has written it.
      if (!key.empty() && store.lastWriteOk() && same(stored(store, key, type), v)) taken[key] = v;
      else if (taken.count(key)) FUZZ_CHECK(same(stored(store, key, taken[key].index()), taken[key]));
    }
  }
  const int errorsBefore = errors;
  eng::SettingsStore again(file);
  if (errors != errorsBefore) std::fprintf(stderr, "on reading: %s\n", said.c_str());
  FUZZ_CHECK(errors == errorsBefore);  // read back without a word: nothing damaged
  for (const auto& [key, v] : taken) FUZZ_CHECK(same(stored(again, key, v.index()), v));
  auto values = eng::SettingsStore::parse(std::string(memory->files[file].begin(), memory->files[file].end()));
  if (!taken.empty()) {
    FUZZ_CHECK(values);
    FUZZ_CHECK(values->size() == taken.size());
  }
  eng::log::removeSink(sink);
  return 0;
}
