// Whole frames of the game, software and GPU, with the figures of the sharpness work:
//
//   build/bench/bench_frames
//
// - BM_VisitDrawing_1280x720/wholePixels:0|1: a whole scripted visit drawn by the software
//   rasterizer (every third frame), translated sprites resampled (0) or placed on whole pixels (1);
//   ms per drawn frame, same run, same script.
// - BM_ScaledSprite_1136x640_to_1920x1080_{Ours,Pixman}: one picture with soft transparency,
//   scaled 1.69 x over an opaque frame, bilinear, by our rasterizer and by pixman.
// - BM_VisitFrames_1280x720/decodeAhead:0|1: every frame of the visit updated and drawn in
//   software, without and with pictures decoded ahead and photos saved on worker threads (as the
//   window host does): the longest, median and 95th percentile of update plus drawing (GP_BENCH_SLOW=1
//   names the frames over 8 ms).
// - BM_ScreenDrawing/{screen}: one screen drawn in software at one pixel a unit: ms, and the
//   screens of fragments drawn (each pixel as many times as quads cover it, stencils included).
// - BM_NativeDrawing/{screen}/w/h/threads: one screen drawn in software at a window's own pixel
//   size with the 2x pictures, on one thread and on four: ms a frame, screens of fragments.
// - BM_WindowFrame/{screen}/gpu:0|1/w/h: what a player pays for a frame in a real window (an Xvfb
//   of its own), present included, with the GPU (Mesa's llvmpipe where there is no real one) and
//   with software drawing, at 1280 x 720, 1920 x 1080 and 3840 x 2160: the main thread's time a
//   frame (wall_ms, longest_ms), its processor time (main_cpu_ms) and that of every thread of the
//   process (all_cpu_ms: llvmpipe's threads, the rasterizer's). The label is the window's start-up
//   line, which says how it draws.
// - BM_EdgeWidth/{1920x1080,3840x2160}: the 10-90 % rise of the menu's strong edges, in pixels
//   of the window, as each renderer's window shows them.
//
// The window figures need Xvfb and skip without it.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "app/AppDelegate.h"
#include "app/game_session.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "engine/core/log.h"
#include "engine/hosts/headless_host.h"
#include "engine/hosts/window_host.h"
#include "engine/media/audio_recording.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/dialogs.h"
#include "engine/render/parallel_rasterizer.h"
#include "engine/render/rasterizer.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/screen_index.h"
#include "tests/e2e/visit_script.h"
#include "tests/support/virtual_display.h"
#include "tests/support/script_player.h"

using namespace eng;

namespace {

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string benchDir() {
  return (std::filesystem::temp_directory_path() / ("gp-bench-frames-" + std::to_string(::getpid()))).string() + "/";
}

std::string visitScript() {
  e2e::Pictures pics(GP_TEST_ASSET_DIR);
  e2e::ScriptBuilder s;
  s.shotDir = "screen";
  e2e::startToCarSelection(s);
  e2e::visit(s, 3, pics, {4, 7, 2});
  return s.text();
}

// What every game here runs with: the built assets, a save folder of its own, seed 7, recorded
// sound, the shared state fresh.
EngineOptions gameOptions(std::unique_ptr<Dialogs> dialogs) {
  game::resetSharedState();
  game::resetMetrics();
  EngineOptions o;
  o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
  o.writableDir = benchDir();
  o.seed = 7;
  o.seeded = true;
  o.audio = std::make_unique<RecordingAudio>();
  o.dialogs = std::move(dialogs);
  return o;
}

// The whole start-up on an engine, at `start` with car 3.
std::unique_ptr<game::GameSession> startGame(Engine& engine, const std::string& start) {
  game::registerAllScreens();
  return std::make_unique<game::GameSession>(engine, game::LaunchOptions{start, 3},
                                             game::HostServices{[] {}, [] { return true; }});
}

// A game on a headless host with the whole start-up, as the runner has it.
struct Game {
  std::unique_ptr<HeadlessHost> host;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<game::GameSession> session;
  // pixelsPerUnit: what a GPU window of that frame shows (the 2x pictures from 1.5); 0: headless.
  Game(Size frame, const std::string& start = "SplashScreen", double pixelsPerUnit = 0) {
    auto d = std::make_unique<ScriptedDialogs>();
    dialogs = d.get();
    host = std::make_unique<HeadlessHost>(gameOptions(std::move(d)), frame);
    if (pixelsPerUnit > 0) host->engine().textures().setPixelsPerUnit([pixelsPerUnit] { return pixelsPerUnit; });
    session = startGame(host->engine(), start);
  }
  ~Game() {
    session.reset();
    host.reset();
    std::filesystem::remove_all(benchDir());
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_VisitDrawing_1280x720(benchmark::State& state) {
  const std::string script = visitScript();
  log::setEchoToStderr(false);
  double total = 0;
  int drawn = 0;
  for (auto _ : state) {
    Game g({1280, 720});
    SceneRenderer renderer;
    renderer.rasterizer().setWholePixelPlacement(state.range(0) != 0);
    Image frame;
    testing_support::ScriptHooks hooks;
    hooks.afterFrame = [&] {
      if (g.host->frames() % 3) return;
      double s = nowMs();
      renderer.render(g.host->engine().director(), frame);
      total += nowMs() - s;
      ++drawn;
    };
    testing_support::playScript(*g.host, *g.dialogs, script, hooks);
  }
  log::setEchoToStderr(true);
  state.counters["ms_per_frame"] = total / std::max(1, drawn);
  state.counters["frames"] = drawn;
}

// The picture the scaled-sprite benchmarks share: gradients, a clear hole with a soft rim.
Image layer(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = x - w * 0.7, dy = y - h * 0.5, d = std::sqrt(dx * dx + dy * dy);
      int a = d < h * 0.25 ? 0 : d < h * 0.25 + 30 ? static_cast<int>((d - h * 0.25) * 255 / 30) : 255;
      uint8_t* p = img.row(y) + x * 4;
      p[0] = static_cast<uint8_t>((x * 255 / w) * a / 255);
      p[1] = static_cast<uint8_t>((y * 255 / h) * a / 255);
      p[2] = static_cast<uint8_t>(120 * a / 255);
      p[3] = static_cast<uint8_t>(a);
    }
  return img;
}

constexpr int kSrcW = 1136, kSrcH = 640, kDstW = 1920, kDstH = 1080;

void BM_ScaledSprite_1136x640_to_1920x1080_Ours(benchmark::State& state) {
  auto tex = std::make_shared<Texture>(layer(kSrcW, kSrcH), "layer");
  DrawList list;
  Renderer(list).drawTexture(tex, {0, 0, kSrcW, kSrcH}, {0, 0, kSrcW, kSrcH},
                             Affine{float(kDstW) / kSrcW, 0, 0, float(kDstH) / kSrcH, 0, 0});
  Image dst(kDstW, kDstH);
  Rasterizer r;
  double total = 0;
  for (auto _ : state) {
    Rasterizer::clear(dst, {40, 80, 120, 255});
    double s = nowMs();
    r.execute(list, dst);
    total += nowMs() - s;
    benchmark::DoNotOptimize(dst.rgba.data());
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations());
}

void BM_ScaledSprite_1136x640_to_1920x1080_Pixman(benchmark::State& state) {
  Image src = layer(kSrcW, kSrcH);
  Image dst(kDstW, kDstH);
  // a8r8g8b8, pixman's own format with its fast paths: our bytes read with red and blue swapped,
  // which changes nothing in the arithmetic of a bilinear "over", only which channel is which.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSrcW, kSrcH,
                                               reinterpret_cast<uint32_t*>(src.rgba.data()), kSrcW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDstW, kDstH,
                                               reinterpret_cast<uint32_t*>(dst.rgba.data()), kDstW * 4);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSrcW) / kDstW),
                              pixman_double_to_fixed(double(kSrcH) / kDstH));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  double total = 0;
  for (auto _ : state) {
    Rasterizer::clear(dst, {40, 80, 120, 255});
    double t0 = nowMs();
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kDstW, kDstH);
    total += nowMs() - t0;
    benchmark::DoNotOptimize(dst.rgba.data());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  state.counters["ms"] = total / static_cast<double>(state.iterations());
}

void BM_VisitFrames_1280x720(benchmark::State& state) {
  const std::string script = visitScript();
  log::setEchoToStderr(false);
  std::vector<double> frames;
  for (auto _ : state) {
    Game g({1280, 720});
    SceneRenderer renderer;
    Image frame;
    // As the window host does: pictures of the screens to come decoded on worker threads.
    if (state.range(0)) {
      g.host->engine().textures().setDecoder(std::make_unique<PictureDecoder>(PictureDecoder::workersForThisMachine()));
      g.host->engine().pictureSaves().setRunAhead(true);
    }
    double stepStart = nowMs();
    testing_support::ScriptHooks hooks;
    // A frame: the step the script just ran, then its drawing.
    hooks.afterFrame = [&] {
      g.host->engine().pictureSaves().deliverFinished();
      g.host->engine().textures().pump(TextureCache::decodeAheadMsLeft(nowMs() - stepStart));
      renderer.render(g.host->engine().director(), frame);
      double end = nowMs();
      frames.push_back(end - stepStart);
      if (std::getenv("GP_BENCH_SLOW") && end - stepStart > 8)
        std::fprintf(stderr, "slow frame %llu: %.1f ms (%s)\n", static_cast<unsigned long long>(g.host->frames()),
                     end - stepStart, g.host->engine().director().getRunningScene()
                                          ? g.host->engine().director().getRunningScene()->screenName().c_str()
                                          : "");
      stepStart = nowMs();
    };
    testing_support::playScript(*g.host, *g.dialogs, script, hooks);
  }
  log::setEchoToStderr(true);
  state.counters["longest_ms"] = percentile(frames, 1.0);
  state.counters["median_ms"] = percentile(frames, 0.5);
  state.counters["p95_ms"] = percentile(frames, 0.95);
  state.counters["frames"] = static_cast<double>(frames.size());
}

// One screen drawn by the software rasterizer at one pixel a unit (a 1280 x 720 frame), `at`
// seconds after it starts, a game step and a drawing per iteration: ms a drawing, and the screens
// of fragments it drew (every pixel each quad was drawn over, the stencils' too, over the
// picture's pixels).
void BM_ScreenDrawing(benchmark::State& state, const char* screen, double at) {
  log::setEchoToStderr(false);
  Game g({1280, 720}, screen);
  g.host->advanceTo(at);
  SceneRenderer renderer;
  DrawList list;
  Image picture;
  double ms = 0, fragments = 0;
  for (auto _ : state) {
    g.host->step();
    renderer.buildFrame(g.host->engine().director(), list);
    renderer.rasterizer().takeFragments();
    const double s = nowMs();
    renderer.rasterize(g.host->engine().director(), list, picture);
    ms += nowMs() - s;
    fragments += static_cast<double>(renderer.rasterizer().takeFragments()) / (double(picture.width) * picture.height);
  }
  log::setEchoToStderr(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = ms / n;
  state.counters["screens_of_fragments"] = fragments / n;
  state.counters["commands"] = static_cast<double>(list.size());
}

// One screen drawn in software at a window's own pixel size with the 2x pictures, on a given
// number of threads (the calling one included): ms a frame, and the screens of fragments.
void BM_NativeDrawing(benchmark::State& state, const char* screen, double at) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  log::setEchoToStderr(false);
  Game g({static_cast<float>(w), static_cast<float>(h)}, screen, h / 640.0);
  g.host->advanceTo(at);
  SceneRenderer renderer;
  ParallelRasterizer raster(threads);
  DrawList list;
  Image picture;
  double ms = 0, fragments = 0;
  for (auto _ : state) {
    g.host->step();
    Director& d = g.host->engine().director();
    renderer.buildFrame(d, list);
    const FrameTarget target = FrameTarget::letterboxed(w, h, d.getVisibleSize().width, d.getVisibleSize().height);
    const double s = nowMs();
    raster.drawFrame(list, target, picture);
    ms += nowMs() - s;
    fragments += static_cast<double>(raster.takeFragments()) / (double(w) * h);
  }
  log::setEchoToStderr(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = ms / n;
  state.counters["screens_of_fragments"] = fragments / n;
}

// ------------------------------------------------------------------ the game in a real window

// One virtual display for every window figure, as large as the largest window; it goes at exit.
bool display() {
  static std::unique_ptr<testing_support::VirtualDisplay> d = [] {
    auto v = std::make_unique<testing_support::VirtualDisplay>();
    if (testing_support::findProgram("Xvfb").empty() || !v->start(3840, 2160)) {
      std::fprintf(stderr, "no Xvfb for the window figures\n");
      v.reset();
    }
    return v;
  }();
  return d != nullptr;
}

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The game in a real window of w x h pixels (the GPU, or software drawing), started at a screen,
// with the start-up line the host logged.
struct WindowGame {
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<game::GameSession> session;
  std::string startLine;
  WindowGame(int w, int h, bool gpu, const std::string& start) {
    host = std::make_unique<WindowHost>(gameOptions(std::make_unique<ScriptedDialogs>()));
    WindowOptions wo;
    wo.width = w;
    wo.height = h;
    wo.renderer = gpu ? WindowOptions::Renderer::gl : WindowOptions::Renderer::software;
    int sink = log::addSink([this](log::Level, const std::string& m) {
      if (startLine.empty() && m.rfind("drawing ", 0) == 0) startLine = m;
    });
    bool opened = host->open(wo);
    log::removeSink(sink);
    if (!opened) {
      host.reset();
      return;
    }
    session = startGame(host->engine(), start);
  }
  ~WindowGame() {
    session.reset();
    host.reset();
    std::filesystem::remove_all(benchDir());
  }
  // One pass of the window's loop: its events, one game step, the drawing and the present. The
  // window is told its pixels are gone, so that the frame is drawn even when nothing moved.
  void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) host->handleEvent(e);
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    host->handleEvent(exposed);
    host->engine().director().mainLoop();
    host->present();
  }
};

// What a player pays for a frame in a real window under Xvfb, present included: one pass of the
// window's loop (events, a game step, the drawing, the present) per iteration, from `at` seconds
// after the screen starts (the steps before are run without drawing, then a few frames drawn to
// settle); every frame is drawn, as when something on screen moves. wall_ms is the main thread's
// time a frame, main_cpu_ms its processor time, all_cpu_ms that of every thread of the process
// (llvmpipe's and the rasterizer's own threads).
void BM_WindowFrame(benchmark::State& state, const char* screen, double at) {
  const bool gpu = state.range(0) != 0;
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  if (!display()) {
    state.SkipWithError("no virtual display");
    return;
  }
  log::setEchoToStderr(false);
  WindowGame g(w, h, gpu, screen);
  if (!g.host) {
    log::setEchoToStderr(true);
    state.SkipWithError("no window");
    return;
  }
  const int settle = 10;
  for (auto i = eng::framesToReach(at) - settle; i > 0; --i) g.host->engine().director().mainLoop();
  for (int i = 0; i < settle; ++i) g.frame();
  std::vector<double> walls;
  double mainCpu = 0, allCpu = 0;
  const auto drawnBefore = g.host->framesDrawn();
  for (auto _ : state) {
    const double w0 = nowMs(), m0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), a0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    g.frame();
    walls.push_back(nowMs() - w0);
    mainCpu += cpuMs(CLOCK_THREAD_CPUTIME_ID) - m0;
    allCpu += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - a0;
  }
  log::setEchoToStderr(true);
  const double n = static_cast<double>(state.iterations());
  double wallSum = 0;
  for (double v : walls) wallSum += v;
  state.counters["wall_ms"] = wallSum / n;
  state.counters["longest_ms"] = percentile(walls, 1.0);
  state.counters["main_cpu_ms"] = mainCpu / n;
  state.counters["all_cpu_ms"] = allCpu / n;
  state.counters["drawn"] = static_cast<double>(g.host->framesDrawn() - drawnBefore) / n;  // 1: all of them
  state.SetLabel(g.startLine);
}

// The median 10-90 % rise of the strong edges along the rows of a picture: for every run over which
// the brightness climbs or falls monotonically by at least 60 % of full scale, the distance
// between the points where it passes 10 % and 90 % of the way.
double edgeWidth(const Image& img) {
  std::vector<double> widths;
  std::vector<double> lum(static_cast<std::size_t>(img.width));
  for (int y = 0; y < img.height; y += 3) {
    for (int x = 0; x < img.width; ++x) {
      auto p = img.at(x, y);
      lum[x] = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
    }
    int x = 0;
    while (x + 1 < img.width) {
      int dir = lum[x + 1] > lum[x] ? 1 : lum[x + 1] < lum[x] ? -1 : 0;
      if (dir == 0) { ++x; continue; }
      int e = x + 1;
      while (e + 1 < img.width && (lum[e + 1] - lum[e]) * dir > 0) ++e;
      double lo = lum[x], hi = lum[e];
      if (std::fabs(hi - lo) >= 0.6 * 255) {
        auto cross = [&](double level) {
          for (int i = x; i < e; ++i) {
            double a = lum[i], b = lum[i + 1];
            if ((level - a) * (level - b) <= 0 && a != b) return i + (level - a) / (b - a);
          }
          return static_cast<double>(e);
        };
        widths.push_back(std::fabs(cross(lo + 0.9 * (hi - lo)) - cross(lo + 0.1 * (hi - lo))));
      }
      x = e;
    }
  }
  return percentile(widths, 0.5);
}

// The menu as the window shows it at w x h, in a real window of each renderer: the GPU's own
// drawing with the 2x pictures, and the software renderer's picture as it reaches the window
// (stretched bilinearly to the window, as SDL does, when it is drawn smaller).
void BM_EdgeWidth(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!display()) {
    state.SkipWithError("no virtual display");
    return;
  }
  log::setEchoToStderr(false);
  auto shoot = [&](bool gpu, Image& out) {
    WindowGame g(w, h, gpu, "Main_Scrren");
    if (!g.host) return false;
    for (int i = 0; i < 240; ++i) g.host->engine().director().mainLoop();
    g.frame();
    if (gpu) return g.host->drawsWithGpu() && g.host->readWindowPixels(out);
    out = g.host->lastFrame();
    return !out.empty();
  };
  Image soft, gpuShot;
  const bool haveGpu = shoot(true, gpuShot), haveSoft = shoot(false, soft);
  log::setEchoToStderr(true);
  if (!haveSoft) {
    state.SkipWithError("no software window");
    return;
  }
  Image stretched = soft;
  if (soft.width != w || soft.height != h) {
    auto softTex = std::make_shared<Texture>(soft, "software frame");
    DrawList stretch;
    Renderer(stretch).drawTexture(softTex, {0, 0, float(soft.width), float(soft.height)},
                                  {0, 0, float(soft.width), float(soft.height)},
                                  Affine{float(w) / soft.width, 0, 0, float(h) / soft.height, 0, 0});
    stretched = Image(w, h);
    Rasterizer().execute(stretch, stretched);
  }
  for (auto _ : state) benchmark::DoNotOptimize(edgeWidth(stretched));
  state.counters["software_picture_px"] = edgeWidth(soft);
  state.counters["software_px"] = edgeWidth(stretched);
  if (haveGpu) state.counters["gpu_px"] = edgeWidth(gpuShot);
}

}  // namespace

BENCHMARK(BM_EdgeWidth)->Args({1920, 1080})->Args({3840, 2160})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitDrawing_1280x720)->Arg(0)->Arg(1)->ArgName("wholePixels")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledSprite_1136x640_to_1920x1080_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledSprite_1136x640_to_1920x1080_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitFrames_1280x720)->Arg(0)->Arg(1)->ArgName("decodeAhead")->Iterations(1)->Unit(benchmark::kMillisecond);
#define GP_SCREEN(name, screen, at) \
  BENCHMARK_CAPTURE(BM_ScreenDrawing, name, screen, at)->Iterations(60)->Unit(benchmark::kMillisecond)
GP_SCREEN(Main_Scrren, "Main_Scrren", 2.5);
GP_SCREEN(Level_Screen, "Level_Screen", 2.5);
GP_SCREEN(Level_1_crash, "Level_1", 9.5);
GP_SCREEN(Level_2, "Level_2", 2.5);
GP_SCREEN(Level_3, "Level_3", 2.5);
GP_SCREEN(Level_4, "Level_4", 2.5);
GP_SCREEN(Level_5, "Level_5", 2.0);

#define GP_NATIVE(name, screen, at)                                                                      \
  BENCHMARK_CAPTURE(BM_NativeDrawing, name, screen, at)                                                  \
      ->ArgNames({"w", "h", "threads"})                                                                  \
      ->Args({1920, 1080, 1})->Args({1920, 1080, 4})->Args({3840, 2160, 1})->Args({3840, 2160, 4})      \
      ->Iterations(30)->Unit(benchmark::kMillisecond)
GP_NATIVE(Main_Scrren, "Main_Scrren", 2.5);
GP_NATIVE(Level_Screen, "Level_Screen", 2.5);
GP_NATIVE(Level_1_crash, "Level_1", 9.5);
GP_NATIVE(Level_2, "Level_2", 2.5);
GP_NATIVE(Level_3, "Level_3", 2.5);
GP_NATIVE(Level_4, "Level_4", 2.5);
GP_NATIVE(Level_5, "Level_5", 2.0);

// Screens while they move: the menu, the crash (its smoke), the repair bay, the paint shop (the
// photo button pulses), the finished car's drive and burst.
#define GP_WINDOW_SIZES(b)                                                                                       \
  b->ArgNames({"gpu", "w", "h"})                                                                                  \
      ->Args({0, 1280, 720})->Args({1, 1280, 720})->Args({0, 1920, 1080})->Args({1, 1920, 1080})               \
      ->Args({0, 3840, 2160})->Args({1, 3840, 2160})->Iterations(60)->Unit(benchmark::kMillisecond)
GP_WINDOW_SIZES(BENCHMARK_CAPTURE(BM_WindowFrame, Main_Scrren, "Main_Scrren", 2.5));
GP_WINDOW_SIZES(BENCHMARK_CAPTURE(BM_WindowFrame, Level_1_crash, "Level_1", 9.2));
GP_WINDOW_SIZES(BENCHMARK_CAPTURE(BM_WindowFrame, Level_2, "Level_2", 2.5));
GP_WINDOW_SIZES(BENCHMARK_CAPTURE(BM_WindowFrame, Level_4, "Level_4", 2.5));
GP_WINDOW_SIZES(BENCHMARK_CAPTURE(BM_WindowFrame, Level_5, "Level_5", 2.0));

BENCHMARK_MAIN();
