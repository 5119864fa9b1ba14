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
//   software, without and with decoding ahead and photos saved on a worker thread (as the window
//   host does): the longest, median and 95th percentile of update plus drawing (GP_BENCH_SLOW=1
//   names the frames over 8 ms).
// - BM_MainThread_1920x1080/{Main_Scrren,Level_2,Level_4}/gpu:0|1: main-thread time per frame,
//   the software path (1x, one pixel a unit) beside the GPU path (draw list built and handed to GL,
//   2x pictures). Mesa's llvmpipe rasterizes on threads of its own: with_gpu_finish_ms waits for
//   them too.
//
// - BM_EdgeWidth/{1920x1080,3840x2160}: the 10-90 % rise of the menu's strong edges, in pixels
//   of the window: the software picture (1x), stretched to the window as SDL did, and the GPU's own
//   drawing with the 2x pictures.
//
// The GPU figures need a display (an Xvfb of their own is started) and skip without one.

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
#include "engine/media/audio_recording.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/dialogs.h"
#include "engine/render/rasterizer.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "game/screen_index.h"
#include "tests/e2e/visit_script.h"
#include "tests/support/gl_test_context.h"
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

// A game on a headless host with the whole start-up, as the runner has it.
struct Game {
  std::unique_ptr<HeadlessHost> host;
  ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<game::GameSession> session;
  // pixelsPerUnit: what a GPU window of that frame shows (the 2x pictures from 1.5); 0: headless.
  Game(Size frame, const std::string& start = "SplashScreen", double pixelsPerUnit = 0) {
    game::resetSharedState();
    game::resetMetrics();
    EngineOptions o;
    o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
    o.writableDir = benchDir();
    o.seed = 7;
    o.seeded = true;
    o.audio = std::make_unique<RecordingAudio>();
    auto d = std::make_unique<ScriptedDialogs>();
    dialogs = d.get();
    o.dialogs = std::move(d);
    host = std::make_unique<HeadlessHost>(std::move(o), frame);
    if (pixelsPerUnit > 0) host->engine().textures().setPixelsPerUnit([pixelsPerUnit] { return pixelsPerUnit; });
    game::registerAllScreens();
    session = std::make_unique<game::GameSession>(host->engine(), game::LaunchOptions{start, 3},
                                                  game::HostServices{[] {}, [] { return true; }});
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
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8b8g8r8, kSrcW, kSrcH,
                                               reinterpret_cast<uint32_t*>(src.rgba.data()), kSrcW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8b8g8r8, kDstW, kDstH,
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
    // As the window host does: the rest of each frame decodes pictures of the screens to come.
    std::vector<std::string> pictures;
    for (const auto& e : std::filesystem::directory_iterator(GP_TEST_ASSET_DIR))
      if (e.path().extension() == ".png" && e.path().filename().string()[0] != '_')
        pictures.push_back(e.path().filename().string());
    std::sort(pictures.begin(), pictures.end());
    if (state.range(0)) {
      g.host->engine().textures().decodeAhead(pictures);
      g.host->engine().pictureSaves().setRunAhead(true);
    }
    double stepStart = nowMs();
    testing_support::ScriptHooks hooks;
    // A frame: the step the script just ran, then its drawing.
    hooks.afterFrame = [&] {
      g.host->engine().pictureSaves().deliverFinished();
      renderer.render(g.host->engine().director(), frame);
      g.host->engine().textures().decodeSome(TextureCache::decodeAheadMsLeft(nowMs() - stepStart));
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

testing_support::GlTestContext* gpu() {
  static testing_support::GlTestContext* context = [] {
    auto* c = new testing_support::GlTestContext;
    if (!c->start()) {
      std::fprintf(stderr, "no GPU for the GPU figures: %s\n", c->why.c_str());
      delete c;
      return static_cast<testing_support::GlTestContext*>(nullptr);
    }
    return c;
  }();
  return context;
}

// One screen at 1920 x 1080, 2.5 s after it starts, a game step and a drawing per iteration. GPU
// (range 1): the draw list built and handed to GL with the 2x pictures (main-thread time), then
// the wait for llvmpipe's threads to finish it. Software (range 0): the 1x pictures rasterized
// into the picture of one pixel a unit that SDL then scales (the scaling is not counted).
void BM_MainThread_1920x1080(benchmark::State& state, const char* screen) {
  const bool onGpu = state.range(0) != 0;
  auto* gl = onGpu ? gpu() : nullptr;
  if (onGpu && !gl) {
    state.SkipWithError("no GL ES 2 context");
    return;
  }
  log::setEchoToStderr(false);
  const double scale = kDstH / 640.0;
  Game g({kDstW, kDstH}, screen, onGpu ? scale : 0);
  if (onGpu) g.host->engine().canvasDevice = &gl->executor;
  g.host->step(150);
  SceneRenderer renderer;
  DrawList list;
  Image soft;
  double mainMs = 0, finishMs = 0;
  for (auto _ : state) {
    g.host->step();
    double s = nowMs();
    renderer.buildFrame(g.host->engine().director(), list);
    if (onGpu) {
      gl->executor.drawOffscreen(list, kDstW, kDstH, nullptr, scale);
      mainMs += nowMs() - s;
      gl->executor.finish();
    } else {
      renderer.rasterize(g.host->engine().director(), list, soft);
      mainMs += nowMs() - s;
    }
    finishMs += nowMs() - s;
  }
  g.host->engine().canvasDevice = nullptr;
  log::setEchoToStderr(true);
  const double n = static_cast<double>(state.iterations());
  state.counters["main_thread_ms"] = mainMs / n;
  if (onGpu) state.counters["with_gpu_finish_ms"] = finishMs / n;
  state.counters["commands"] = static_cast<double>(list.size());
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

// The menu as the window shows it at w x h: the software picture stretched bilinearly (what SDL
// did with it) and the GPU's own drawing with the 2x pictures.
void BM_EdgeWidth(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto* gl = gpu();
  if (!gl) {
    state.SkipWithError("no GL ES 2 context");
    return;
  }
  log::setEchoToStderr(false);
  const double scale = h / 640.0;
  Game g({static_cast<float>(w), static_cast<float>(h)}, "Main_Scrren", scale);
  g.host->step(240);
  SceneRenderer renderer;
  DrawList list;
  renderer.buildFrame(g.host->engine().director(), list);
  Image soft, gpuShot;
  renderer.rasterize(g.host->engine().director(), list, soft);
  gl->executor.drawOffscreen(list, w, h, &gpuShot, scale);
  auto softTex = std::make_shared<Texture>(soft, "software frame");
  DrawList stretch;
  Renderer(stretch).drawTexture(softTex, {0, 0, float(soft.width), float(soft.height)},
                                {0, 0, float(soft.width), float(soft.height)},
                                Affine{float(w) / soft.width, 0, 0, float(h) / soft.height, 0, 0});
  Image stretched(w, h);
  Rasterizer().execute(stretch, stretched);
  for (auto _ : state) benchmark::DoNotOptimize(edgeWidth(gpuShot));
  log::setEchoToStderr(true);
  state.counters["software_1x_px"] = edgeWidth(soft);
  state.counters["software_stretched_px"] = edgeWidth(stretched);
  state.counters["gpu_px"] = edgeWidth(gpuShot);
}

}  // namespace

BENCHMARK(BM_EdgeWidth)->Args({1920, 1080})->Args({3840, 2160})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitDrawing_1280x720)->Arg(0)->Arg(1)->ArgName("wholePixels")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledSprite_1136x640_to_1920x1080_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledSprite_1136x640_to_1920x1080_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitFrames_1280x720)->Arg(0)->Arg(1)->ArgName("decodeAhead")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MainThread_1920x1080, Main_Scrren, "Main_Scrren")->ArgName("gpu")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MainThread_1920x1080, Level_2, "Level_2")->ArgName("gpu")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MainThread_1920x1080, Level_4, "Level_4")->ArgName("gpu")->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
