// One settings write as the game makes it: the whole file rewritten through a temporary file,
// fsync, rename and fsync of the directory. Target: at most 5 ms per write on this machine's disk.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/settings_store.h"

namespace {

class BenchDir {
 public:
  BenchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gp-bench-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The game's own store: three bool switches.
void BM_SettingsWriteBool(benchmark::State& state) {
  BenchDir dir;
  eng::SettingsStore store(dir.file("settings.txt"));
  store.setBool("isGameLaunchFirstTime", true);
  store.setBool("isSoundOn", true);
  bool on = false;
  for (auto _ : state) {
    store.setBool("isMusicOn", on = !on);
    if (!store.lastWriteOk()) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SettingsWriteBool)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fuller store, for headroom: 100 keys of every type.
void BM_SettingsWriteHundredKeys(benchmark::State& state) {
  BenchDir dir;
  eng::SettingsStore store(dir.file("settings.txt"));
  for (int i = 0; i < 25; ++i) {
    std::string n = std::to_string(i);
    store.setBool("bool" + n, true);
    store.setInt("int" + n, i);
    store.setFloat("float" + n, i / 3.0f);
    store.setString("string" + n, "a value with = and \\ and a\nnewline " + n);
  }
  int i = 0;
  for (auto _ : state) {
    store.setInt("int0", ++i);
    if (!store.lastWriteOk()) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SettingsWriteHundredKeys)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
