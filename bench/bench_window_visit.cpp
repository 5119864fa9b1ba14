// A whole visit played in a real window, as a player pays for it:
//
//   build/bench/bench_window_visit            (starts an Xvfb of its own, 1920 x 1080)
//
// - BM_WindowVisit/{gl,software}_1920x1080: the scripted visit of the documentation (splash to
//   car selection, car 3 through all five stations and back) played in a 1920 x 1080 window
//   with the real audio engine (SDL's dummy device), each in a fresh process:
//     longest_ms          the longest main-thread iteration of the host's loop after the first
//                         (events, game steps, drawing, the present and whatever else runs before
//                         the loop next waits or starts again), labelled with the screen it
//                         happened on, and longest_present_ms the part of it spent in the present;
//                         first_pass_ms the first, which builds and shows the splash;
//     over_16_7ms         iterations longer than a 60 Hz frame;
//     peak_rss_mb         the process's peak resident memory, labelled with the screen it was
//                         reached on (GP_BENCH_SLOW=1 prints each screen's);
//     first_present_ms    from the process's start to the end of its first present.
// - BM_HeadlessVisit_rss: the same visit through `garagepals --headless`, with a screenshot at
//   every screen, its peak resident memory.
//
// The iterations are timed from outside the host: the benchmark is linked with SDL_PollEvent,
// SDL_WaitEventTimeout and the presents (SDL_GL_SwapWindow, SDL_RenderPresent,
// SDL_UpdateWindowSurface) wrapped, and an iteration runs
// from the first poll of a pass to the next wait (or the next pass). GP_BENCH_SLOW=1 prints every
// iteration over 16.7 ms with the screen it fell on and the part of it spent in the present (with
// llvmpipe, the GPU's drawing itself).

#include <benchmark/benchmark.h>
#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "app/script.h"
#include "engine/core/frame_time.h"
#include "engine/core/log.h"
#include "engine/core/view.h"
#include "engine/hosts/window_host.h"
#include "engine/media/audio_sdl.h"
#include "game/screen_index.h"
#include "screens/game_dialogs.h"
#include "support/virtual_display.h"
#include "tests/e2e/visit_script.h"

extern "C" {
int __real_SDL_PollEvent(SDL_Event* e);
int __real_SDL_WaitEventTimeout(SDL_Event* e, int timeout);
void __real_SDL_GL_SwapWindow(SDL_Window* w);
void __real_SDL_RenderPresent(SDL_Renderer* r);
int __real_SDL_UpdateWindowSurface(SDL_Window* w);
}

namespace {

double monotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// What the wrapped SDL calls see of the host's loop.
struct LoopWatch {
  bool watching = false;
  bool inPass = false;       // between a pass's first poll and its end
  bool lastPollGaveEvent = false;
  bool worked = false;       // the pass ran a game step or presented (the others only looked)
  double passStart = 0;
  double firstPresent = 0;   // monotonic ms; 0 until the first present ends
  double presentMs = 0;      // of the pass under way, in the present
  std::vector<double> passes;
  std::vector<double> presents;
  std::vector<std::string> where;
  std::string screen;        // the running screen, as the last game step left it
  std::map<std::string, double> rssMb;  // the most resident memory seen on each screen
  void endPass(double now) {
    if (!inPass) return;
    inPass = false;
    const double present = presentMs;
    presentMs = 0;
    if (!worked) return;
    worked = false;
    passes.push_back(now - passStart);
    presents.push_back(present);
    where.push_back(screen);
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      long pages = 0, resident = 0;
      if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(f);
      double mb = resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
      rssMb[screen] = std::max(rssMb[screen], mb);
    }
  }
} watch;

}  // namespace

extern "C" int __wrap_SDL_PollEvent(SDL_Event* e) {
  if (watch.watching && !watch.lastPollGaveEvent) {
    // The first poll of a pass: the pass before (if it did not wait) ends here.
    double now = monotonicMs();
    watch.endPass(now);
    watch.inPass = true;
    watch.passStart = now;
  }
  int got = __real_SDL_PollEvent(e);
  watch.lastPollGaveEvent = got != 0;
  return got;
}

extern "C" int __wrap_SDL_WaitEventTimeout(SDL_Event* e, int timeout) {
  if (watch.watching) watch.endPass(monotonicMs());
  return __real_SDL_WaitEventTimeout(e, timeout);
}

extern "C" void __wrap_SDL_GL_SwapWindow(SDL_Window* w) {
  const double start = monotonicMs();
  __real_SDL_GL_SwapWindow(w);
  watch.presentMs += monotonicMs() - start;
  watch.worked = true;
  if (watch.firstPresent == 0) watch.firstPresent = monotonicMs();
}

extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* r) {
  const double start = monotonicMs();
  __real_SDL_RenderPresent(r);
  watch.presentMs += monotonicMs() - start;
  watch.worked = true;
  if (watch.firstPresent == 0) watch.firstPresent = monotonicMs();
}

// Software drawing shows the window's own surface.
extern "C" int __wrap_SDL_UpdateWindowSurface(SDL_Window* w) {
  const double start = monotonicMs();
  int rc = __real_SDL_UpdateWindowSurface(w);
  watch.presentMs += monotonicMs() - start;
  watch.worked = true;
  if (watch.firstPresent == 0) watch.firstPresent = monotonicMs();
  return rc;
}

namespace {

// shots: where a headless run writes a screenshot at every screen ("": none).
std::string visitScript(const std::string& shots = "") {
  e2e::Pictures pics(GP_TEST_ASSET_DIR);
  e2e::ScriptBuilder s;
  s.shotDir = shots;
  e2e::startToCarSelection(s);
  e2e::visit(s, 3, pics, {4, 7, 2});
  return s.text();
}

// The script's input as (game steps run before it, what to do): the headless runner's way of
// playing a script, laid out in advance so that a window that runs in real time can be fed it
// after each of its game steps.
struct TimedInput {
  std::int64_t afterSteps = 0;
  enum class Kind { down, move, up, key, background, foreground } kind = Kind::down;
  int touch = 0;
  bool view = false;
  float x = 0, y = 0;
  int key = 0;
};

std::vector<TimedInput> timeline(const std::string& text, std::int64_t& endSteps) {
  using Op = game::ScriptCommand::Op;
  std::vector<TimedInput> out;
  std::int64_t f = 0;
  auto at = [&](TimedInput::Kind k, const game::ScriptCommand& c, float x, float y, int touch) {
    TimedInput t;
    t.afterSteps = f;
    t.kind = k;
    t.touch = touch;
    t.view = c.view;
    t.x = x;
    t.y = y;
    t.key = c.key;
    out.push_back(t);
  };
  for (const auto& c : game::parseScript(text).commands) {
    switch (c.op) {
      case Op::wait: f = std::max(f, eng::framesToReach(eng::secondsOf(f) + c.seconds)); break;
      case Op::at: f = std::max(f, eng::framesToReach(c.seconds)); break;
      case Op::down: at(TimedInput::Kind::down, c, c.x1, c.y1, c.touchId); break;
      case Op::move: at(TimedInput::Kind::move, c, c.x1, c.y1, c.touchId); break;
      case Op::up: at(TimedInput::Kind::up, c, c.x1, c.y1, c.touchId); break;
      case Op::tap:
        at(TimedInput::Kind::down, c, c.x1, c.y1, 0);
        ++f;
        at(TimedInput::Kind::up, c, c.x1, c.y1, 0);
        break;
      case Op::drag: {
        at(TimedInput::Kind::down, c, c.x1, c.y1, 0);
        int n = game::dragFrames(c.seconds);
        for (int i = 1; i <= n; ++i) {
          ++f;
          float t = static_cast<float>(i) / static_cast<float>(n);
          at(TimedInput::Kind::move, c, c.x1 + (c.x2 - c.x1) * t, c.y1 + (c.y2 - c.y1) * t, 0);
        }
        at(TimedInput::Kind::up, c, c.x2, c.y2, 0);
        break;
      }
      case Op::key: at(TimedInput::Kind::key, c, 0, 0, 0); break;
      case Op::background: at(TimedInput::Kind::background, c, 0, 0, 0); break;
      case Op::foreground: at(TimedInput::Kind::foreground, c, 0, 0, 0); break;
      default: break;
    }
  }
  endSteps = f;
  return out;
}

void deliver(eng::Engine& engine, const TimedInput& t) {
  eng::Vec2 gl = t.view ? game::viewPosition(t.x, t.y)
                        : eng::Vec2{t.x + GameLayerPositionX, t.y + GameLayerPositionY};
  eng::Vec2 view = gl;
  if (eng::View* v = engine.director().getOpenGLView()) view = v->glToView(gl);
  auto& input = engine.input();
  switch (t.kind) {
    case TimedInput::Kind::down: input.touchDown(t.touch, view); break;
    case TimedInput::Kind::move: input.touchMove(t.touch, view); break;
    case TimedInput::Kind::up: input.touchUp(t.touch, view); break;
    case TimedInput::Kind::key:
      input.keyPressed(t.key);
      input.keyReleased(t.key);
      break;
    default: break;
  }
}

// The child's side: one visit in a window, its figures written to resultPath.
int playInWindow(const std::string& renderer, int w, int h, double startMs, const std::string& resultPath) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::log::setEchoToStderr(false);
  const std::string saves = (std::filesystem::temp_directory_path() /
                             ("gp-bench-window-" + std::to_string(::getpid()))).string() + "/";
  game::resetSharedState();
  game::resetMetrics();
  game::registerAllScreens();
  std::int64_t endSteps = 0;
  const auto input = timeline(visitScript(), endSteps);
  int rc = 0;
  {
    eng::EngineOptions eo;
    eo.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
    eo.writableDir = saves;
    eo.seed = 7;
    eo.seeded = true;
    eo.audio = std::make_unique<eng::SdlMixerAudio>();
    eo.dialogs = std::make_unique<game::GameDialogs>([] { return eng::core().random().next32(); });
    eng::WindowHost host(std::move(eo));
    eng::WindowOptions wo;
    wo.width = w;
    wo.height = h;
    wo.renderer = renderer == "software" ? eng::WindowOptions::Renderer::software : eng::WindowOptions::Renderer::gl;
    if (!host.open(wo)) return 3;
    const bool gpu = host.drawsWithGpu();
    game::GameSession session(host.engine(), {"SplashScreen", 3},
                              {.quit = [&host] { host.quit(); }, .isConnected = [] { return true; }});
    std::size_t next = 0;
    auto feed = [&](std::int64_t steps) {
      while (next < input.size() && input[next].afterSteps <= steps) deliver(host.engine(), input[next++]);
    };
    feed(0);
    watch.watching = true;
    host.run([&] {
      watch.worked = true;
      auto steps = static_cast<std::int64_t>(host.framesRun());
      if (auto scene = host.engine().director().getRunningScene()) watch.screen = scene->screenName();
      feed(steps);
      if (steps >= endSteps) host.quit();
    });
    watch.watching = false;
    std::ofstream out(resultPath);
    double longest = 0, longestPresent = 0, over = 0;
    std::string where;
    for (std::size_t i = 1; i < watch.passes.size(); ++i) {
      if (watch.passes[i] > longest) longest = watch.passes[i], longestPresent = watch.presents[i], where = watch.where[i];
      if (watch.passes[i] > 1000.0 / 60) {
        ++over;
        if (std::getenv("GP_BENCH_SLOW"))
          std::fprintf(stderr, "%s: pass %zu %.1f ms (%.1f in the present) on %s\n", renderer.c_str(), i,
                       watch.passes[i], watch.presents[i], watch.where[i].c_str());
      }
    }
    out << "gpu " << (gpu ? 1 : 0) << "\nfirst_pass_ms " << (watch.passes.empty() ? 0 : watch.passes[0])
        << "\nlongest_ms " << longest << "\nlongest_present_ms " << longestPresent << "\nwhere " << where << "\nover " << over
        << "\npasses " << watch.passes.size() << "\nsteps " << host.framesRun() << "\nfirst_present_ms "
        << (watch.firstPresent > 0 ? watch.firstPresent - startMs : -1) << "\n";
    std::string peakScreen;
    double peak = 0;
    for (auto& [name, mb] : watch.rssMb)
      if (mb > peak) peak = mb, peakScreen = name;
    out << "rss_peak_on " << peakScreen << "\n";
    if (std::getenv("GP_BENCH_SLOW"))
      for (auto& [name, mb] : watch.rssMb) std::fprintf(stderr, "%s: at most %.0f MB resident on %s\n", renderer.c_str(), mb, name.c_str());
    if (host.framesRun() < static_cast<std::uint64_t>(endSteps)) rc = 4;
  }
  std::filesystem::remove_all(saves);
  return rc;
}

struct ChildResult {
  int status = -1;
  double peakRssMb = 0;
  std::map<std::string, std::string> figures;
};

ChildResult runChild(const std::vector<std::string>& args) {
  ChildResult r;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return r;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peakRssMb = usage.ru_maxrss / 1024.0;
  return r;
}

std::string selfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// One display for every window of the run, ended with the program.
bool display() {
  static testing_support::VirtualDisplay d;
  static const bool started = d.start(1920, 1080);
  return started;
}

void BM_WindowVisit(benchmark::State& state, const char* renderer) {
  if (testing_support::findProgram("Xvfb").empty() || !display()) {
    state.SkipWithError("no Xvfb to open a window on");
    return;
  }
  const std::string result = (std::filesystem::temp_directory_path() /
                              ("gp-bench-window-result-" + std::to_string(::getpid()))).string();
  ChildResult r;
  for (auto _ : state) {
    char start[64];
    std::snprintf(start, sizeof start, "%.3f", monotonicMs());
    r = runChild({selfPath(), "--visit-child", renderer, "1920", "1080", start, result});
  }
  std::ifstream in(result);
  std::string key, value;
  while (in >> key >> value) r.figures[key] = value;
  std::filesystem::remove(result);
  if (r.status != 0) {
    state.SkipWithError(("the visit did not run whole (status " + std::to_string(r.status) + ")").c_str());
    return;
  }
  if (r.figures["gpu"] != (std::strcmp(renderer, "gl") == 0 ? "1" : "0")) {
    state.SkipWithError("the window did not draw with the renderer asked for");
    return;
  }
  state.counters["longest_ms"] = std::stod(r.figures["longest_ms"]);
  state.counters["longest_present_ms"] = std::stod(r.figures["longest_present_ms"]);
  state.counters["first_pass_ms"] = std::stod(r.figures["first_pass_ms"]);
  state.counters["over_16_7ms"] = std::stod(r.figures["over"]);
  state.counters["passes"] = std::stod(r.figures["passes"]);
  state.counters["peak_rss_mb"] = r.peakRssMb;
  state.counters["first_present_ms"] = std::stod(r.figures["first_present_ms"]);
  state.SetLabel("longest on " + r.figures["where"] + ", most memory on " + r.figures["rss_peak_on"]);
}

void BM_HeadlessVisit_rss(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() /
                           ("gp-bench-headless-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(dir + "/shots");
  std::ofstream(dir + "/visit.txt") << visitScript(dir + "/shots");
  ChildResult r;
  for (auto _ : state)
    r = runChild({GP_GAME_EXECUTABLE, "--headless", "--seed", "7", "--script", dir + "/visit.txt", "--save-dir",
                  dir + "/save", "--data", GP_TEST_ASSET_DIR});
  std::filesystem::remove_all(dir);
  if (r.status != 0) {
    state.SkipWithError("the headless visit failed");
    return;
  }
  state.counters["peak_rss_mb"] = r.peakRssMb;
}

}  // namespace

BENCHMARK_CAPTURE(BM_WindowVisit, gl_1920x1080, "gl")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowVisit, software_1920x1080, "software")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HeadlessVisit_rss)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--visit-child") == 0)
    return playInWindow(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]), argv[6]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
