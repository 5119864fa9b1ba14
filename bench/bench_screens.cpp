// How long the menu screens take to build, how long a headless start takes to its first drawn
// splash frame, and how long keeping a finished car's picture holds station 5's first frame. Targets: any one screen in at most 20 ms; start to first frame in at most 250 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "app/car_assembly.h"
#include "app/finished_car_picture.h"
#include "app/run_options.h"
#include "app/game_state.h"
#include "app/launch.h"
#include "app/metrics.h"
#include "app/screen_registry.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/hosts/headless_host.h"
#include "engine/media/audio_recording.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/render/rasterizer.h"
#include "engine/render/sprite.h"
#include "engine/render/scene_renderer.h"
#include "game/screen_index.h"

namespace {

std::string benchSaveDir() {
  auto dir = std::filesystem::temp_directory_path() / ("garagepals-bench-" + std::to_string(::getpid()));
  return dir.string() + "/";
}

std::unique_ptr<eng::HeadlessHost> makeHost(eng::Size frame) {
  game::resetSharedState();
  game::resetMetrics();
  eng::EngineOptions o;
  o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
  o.writableDir = benchSaveDir();
  o.seed = 1;
  o.seeded = true;
  o.audio = std::make_unique<eng::RecordingAudio>();
  auto host = std::make_unique<eng::HeadlessHost>(std::move(o), frame);
  game::registerAllScreens();
  return host;
}

// A running game on the loading screen, from which each screen is built again and again.
class ScreenBuild {
 public:
  ScreenBuild() : host_(makeHost({1136, 640})) {
    game::launch({"Loading_Screen", 1});
    host_->step();
  }
  ~ScreenBuild() { releaseAppDelegate(); }
  eng::Engine& engine() { return host_->engine(); }

 private:
  std::unique_ptr<eng::HeadlessHost> host_;
};

// Textures already cached: the cost of every later visit.
void BM_BuildScreen(benchmark::State& state, const char* screen) {
  ScreenBuild game;
  for (auto _ : state) {
    auto scene = game::sceneFor(screen);
    benchmark::DoNotOptimize(scene.get());
  }
}

// With an empty texture cache: the first visit, when every picture is read and decoded.
void BM_BuildScreenCold(benchmark::State& state, const char* screen) {
  ScreenBuild game;
  for (auto _ : state) {
    state.PauseTiming();
    game.engine().textures().removeAllTextures();
    state.ResumeTiming();
    auto scene = game::sceneFor(screen);
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

BENCHMARK_CAPTURE(BM_BuildScreen, SplashScreen, "SplashScreen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreen, Main_Scrren, "Main_Scrren")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreen, Loading_Screen, "Loading_Screen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreen, Level_Screen, "Level_Screen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreenCold, SplashScreen, "SplashScreen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreenCold, Main_Scrren, "Main_Scrren")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreenCold, Loading_Screen, "Loading_Screen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildScreenCold, Level_Screen, "Level_Screen")->Unit(benchmark::kMillisecond);

// From nothing to the first drawn splash frame: the engine on a headless host, start-up (metrics,
// settings, tables), the splash screen's build, its first frame and the drawing of it.
void BM_StartToFirstSplashFrame(benchmark::State& state) {
  for (auto _ : state) {
    auto host = makeHost({1136, 640});
    game::launch({"SplashScreen", 1});
    host->step();
    eng::Image frame;
    eng::renderScene(host->engine().director(), frame);
    benchmark::DoNotOptimize(frame);
    state.PauseTiming();
    releaseAppDelegate();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstSplashFrame)->Unit(benchmark::kMillisecond);

// The first visit of a screen in a real run: the splash (or the loading screen) before it has had
// its seconds to read the pictures ahead.
void BM_FirstVisitAfter(benchmark::State& state, const char* before, const char* screen) {
  for (auto _ : state) {
    state.PauseTiming();
    auto host = makeHost({1136, 640});
    game::launch({before, 1});
    host->advance(2.9);  // just before the screen moves on
    state.ResumeTiming();
    auto scene = game::sceneFor(screen);
    benchmark::DoNotOptimize(scene.get());
    state.PauseTiming();
    scene.reset();
    releaseAppDelegate();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_FirstVisitAfter, Main_Scrren_after_splash, "SplashScreen", "Main_Scrren")
    ->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_FirstVisitAfter, Level_Screen_after_loading, "Loading_Screen", "Level_Screen")
    ->Unit(benchmark::kMillisecond)->Iterations(20);

// The slowest frame of the splash, which reads one picture ahead per frame.
void BM_SplashSlowestFrame(benchmark::State& state) {
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = makeHost({1136, 640});
    game::launch({"SplashScreen", 1});
    host->step();
    state.ResumeTiming();
    for (int i = 0; i < 185; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      host->step();
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.PauseTiming();
    releaseAppDelegate();
    host.reset();
    state.ResumeTiming();
  }
  state.counters["slowest_frame_ms"] = slowest;
}
BENCHMARK(BM_SplashSlowestFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeping the finished car when station 5 starts: drawing the car with the 2x pictures, putting it
// on its backdrop, encoding it and writing the file. Range 0: a headless run, all of it at once.
// Ranges 1 and 2: a window, whose picture saves run ahead, timing only the main thread's part (the
// drawing); 1 with the 1x pictures on screen (the 2x ones are read on the worker), 2 on a sharp
// screen that already shows the 2x pictures.
void BM_KeepFinishedCar(benchmark::State& state) {
  ScreenBuild game;
  const int mode = static_cast<int>(state.range(0));
  if (mode == 2) game.engine().textures().setPixelsPerUnit([] { return 2.0; });
  auto& saves = game.engine().pictureSaves();
  saves.setRunAhead(mode != 0);
  const std::string folder = benchSaveDir() + "kept/";
  game::runOptions().picturesDir = folder;
  auto layer = eng::Layer::create();
  game::CarLayers car = game::addFinishedCar(layer.get(), 0, 7, {1, 0}, {"", 1, {255, 255, 255}});
  for (auto _ : state) {
    game::keepFinishedCar(car.body, 7);
    if (mode != 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the worker reads the 2x pictures
      state.ResumeTiming();
      saves.deliverFinished();  // the drawing
    }
    state.PauseTiming();
    saves.finish();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  saves.setRunAhead(false);
  game::runOptions().picturesDir.clear();
}
BENCHMARK(BM_KeepFinishedCar)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepFinishedCar)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
