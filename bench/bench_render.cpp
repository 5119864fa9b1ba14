// Rendering speed: the figures of the rendering issue, each printed beside the memcpy of one
// 1136 x 640 RGBA frame measured in the same run ("memcpy_ms"), as "ms" per operation and
// "x_memcpy" (that time over the memcpy floor).
//
//   build/bench_render --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/game_state.h"
#include "app/launch.h"
#include "app/metrics.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/hosts/headless_host.h"
#include "engine/media/audio_recording.h"
#include "engine/media/image_codec.h"
#include "engine/render/clipping_node.h"
#include "engine/render/rasterizer.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"
#include "game/screen_index.h"

using namespace eng;

namespace {

constexpr int kW = 1136, kH = 640;
double g_memcpyMs = 0;

double nowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The median time of a memcpy of one frame, with warm caches as in the other figures, after a
// third of a second of copying so that the processor runs at its working clock.
double measureMemcpy() {
  std::vector<uint8_t> a(std::size_t(kW) * kH * 4, 7), b(a.size());
  for (double start = nowMs(); nowMs() - start < 300;) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  std::vector<double> t;
  for (int i = 0; i < 1000; ++i) {
    double s = nowMs();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
    t.push_back(nowMs() - s);
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Runs body per iteration and reports ms per iteration beside the memcpy floor.
template <class F>
void timed(benchmark::State& state, F&& body) {
  double total = 0;
  for (auto _ : state) {
    double s = nowMs();
    body();
    total += nowMs() - s;
  }
  double ms = total / static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  state.counters["memcpy_ms"] = g_memcpyMs;
  state.counters["x_memcpy"] = ms / g_memcpyMs;
}

// A picture like our backgrounds and layers: opaque gradients and shapes with transparent
// cut-outs and soft edges (about 70 % opaque, 20 % clear, 10 % partly transparent).
std::shared_ptr<Texture> layerPicture(int w, int h, bool halfTransparentEverywhere = false) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r = (x * 255) / w, g = (y * 255) / h, b = ((x ^ y) & 63) + 100;
      int a = 255;
      if (halfTransparentEverywhere) {
        a = 128;
      } else {
        double dx = x - w * 0.75, dy = y - h * 0.5, d = std::sqrt(dx * dx + dy * dy);
        double hole = h * 0.3;
        if (d < hole) a = 0;
        else if (d < hole + 40) a = static_cast<int>((d - hole) * 255 / 40);
        if (y < h / 10) a = 0;
      }
      uint8_t* p = img.row(y) + x * 4;
      p[0] = static_cast<uint8_t>(r * a / 255);
      p[1] = static_cast<uint8_t>(g * a / 255);
      p[2] = static_cast<uint8_t>(b * a / 255);
      p[3] = static_cast<uint8_t>(a);
    }
  return std::make_shared<Texture>(std::move(img), "layer");
}

// A car-body silhouette: an opaque rounded shape with a soft edge on a transparent ground.
std::shared_ptr<Texture> silhouette(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      double r = std::pow(std::fabs(dx), 3) + std::pow(std::fabs(dy), 3);
      int a = r < 0.8 ? 255 : r < 1 ? static_cast<int>((1 - r) / 0.2 * 255) : 0;
      uint8_t* p = img.row(y) + x * 4;
      p[0] = p[1] = p[2] = static_cast<uint8_t>(a);
      p[3] = static_cast<uint8_t>(a);
    }
  return std::make_shared<Texture>(std::move(img), "silhouette");
}

void drawLayer(benchmark::State& state, const std::shared_ptr<Texture>& tex, float rotation) {
  Image target(kW, kH);
  Rasterizer::clear(target, {20, 40, 60, 255});
  Rasterizer raster;
  DrawList list;
  Renderer r(list);
  auto s = Sprite::createWithTexture(tex);
  s->setPosition(kW / 2.0f, kH / 2.0f);
  s->setRotation(rotation);
  s->visit(r, Affine::identity());
  timed(state, [&] {
    raster.execute(list, target);
    benchmark::DoNotOptimize(target.rgba.data());
  });
}

void BM_Memcpy_Frame(benchmark::State& state) {
  std::vector<uint8_t> a(std::size_t(kW) * kH * 4, 7), b(a.size());
  timed(state, [&] {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  });
}

void BM_Composite_FullScreen_1to1(benchmark::State& state) { drawLayer(state, layerPicture(kW, kH), 0); }
void BM_Composite_FullScreen_1to1_AllHalfTransparent(benchmark::State& state) {
  drawLayer(state, layerPicture(kW, kH, true), 0);
}
void BM_Composite_FullScreen_Rotated10_Bilinear(benchmark::State& state) { drawLayer(state, layerPicture(kW, kH), 10); }

// 30 sprites over the 1136 x 640 visible area, about four screens of pixels: the background,
// a copy of it clipped by an inverted silhouette stencil (as the paint shop's mask), and 25
// smaller sprites, some turned, some tinted, some faded.
void BM_Frame_30Sprites(benchmark::State& state) {
  CoreContext ctx{1};
  auto bg = layerPicture(kW, kH);
  auto body = silhouette(720, 350);
  auto small = layerPicture(300, 200);
  auto scene = Scene::create();
  scene->setContentSize({kW, kH});
  auto* back = scene->addChild(Sprite::createWithTexture(bg));
  back->setPosition(kW / 2.0f, kH / 2.0f);
  auto copy = Sprite::createWithTexture(bg);
  copy->setPosition(kW / 2.0f, kH / 2.0f);
  auto mask = ClippingNode::create(copy);
  mask->setContentSize({kW, kH});
  mask->setAnchorPoint({0.5f, 0.5f});
  mask->setPosition(kW / 2.0f, kH / 2.0f);
  auto inner = ClippingNode::create();
  inner->setInverted(true);
  inner->setAlphaThreshold(0.05f);
  inner->addChild(copy);
  auto shape = Node::create();
  auto* shapeSprite = shape->addChild(Sprite::createWithTexture(body));
  shapeSprite->setPosition(585, 295);
  inner->setStencil(shape);
  mask->addChild(inner);
  scene->addChild(mask, 2);
  double covered = 2.0 * kW * kH;
  for (int i = 0; i < 25; ++i) {
    auto* s = scene->addChild(Sprite::createWithTexture(small), 3);
    s->setPosition(80.0f + (i % 5) * 240.0f, 60.0f + (i / 5) * 130.0f);
    if (i % 3 == 0) s->setRotation(7.0f * i);
    if (i % 4 == 1) s->setColor({255, 128, 40});
    if (i % 5 == 2) s->setOpacity(160);
    covered += 300.0 * 200.0;
  }
  Image frame(kW, kH);
  SceneRenderer renderer;
  timed(state, [&] {
    Rasterizer::clear(frame, {0, 0, 0, 255});
    renderer.renderNode(*scene, frame);
    benchmark::DoNotOptimize(frame.rgba.data());
  });
  state.counters["screens"] = covered / (double(kW) * kH);
}

std::string benchDir() {
  static std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("gp-bench-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string() + "/";
  }();
  return dir;
}

void BM_LoadPng_1400x860(benchmark::State& state) {
  std::string path = benchDir() + "tile.png";
  Image img = *layerPicture(1400, 860);
  savePng(img, path);
  timed(state, [&] {
    auto loaded = loadPng(path);
    benchmark::DoNotOptimize(loaded);
  });
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

// Our own generated art, when the build has made it: the widest road tile.
void BM_LoadPng_GeneratedAsset(benchmark::State& state) {
  std::string best;
  int bestW = 0;
#ifdef GP_TEST_ASSET_DIR
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(GP_TEST_ASSET_DIR, ec)) {
    if (e.path().extension() != ".png" || e.file_size() < 100000) continue;
    auto img = loadPng(e.path().string());
    if (img && img->width <= 1400 && img->width * img->height > bestW) {
      bestW = img->width * img->height;
      best = e.path().string();
    }
  }
#endif
  if (best.empty()) {
    state.SkipWithError("no generated assets in this build");
    return;
  }
  auto probe = loadPng(best);
  state.SetLabel(std::filesystem::path(best).filename().string() + " " + std::to_string(probe->width) + "x" +
                 std::to_string(probe->height));
  timed(state, [&] {
    auto loaded = loadPng(best);
    benchmark::DoNotOptimize(loaded);
  });
}

// Every picture the generator made, read from disk and decoded, as a whole visit loads them.
void BM_LoadPng_AllAssets(benchmark::State& state) {
  std::vector<std::string> files;
#ifdef GP_TEST_ASSET_DIR
  std::error_code ec;
  for (auto& e : std::filesystem::recursive_directory_iterator(GP_TEST_ASSET_DIR, ec))
    if (e.path().extension() == ".png") files.push_back(e.path().string());
#endif
  if (files.empty()) {
    state.SkipWithError("no generated assets in this build");
    return;
  }
  state.SetLabel(std::to_string(files.size()) + " pictures");
  timed(state, [&] {
    for (auto& f : files) {
      auto loaded = loadPng(f);
      benchmark::DoNotOptimize(loaded);
    }
  });
}

// The photo of station 4: the painted car on a transparent frame, the rest of the screen clear.
// The car is drawn as our art is: a silhouette with a soft edge, a smooth gradient body colour
// and a few round paint dabs.
Image carPhoto() {
  Image img(kW, kH);
  auto body = silhouette(720, 350);
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 720; ++x) {
      const uint8_t* s = body->row(y) + x * 4;
      uint8_t a = s[3];
      if (!a) continue;
      int r = 40 + y / 3, g = 90 + x / 8, b = 200 - y / 4;
      for (int k = 0; k < 6; ++k) {  // paint dabs
        int cx = 100 + k * 100, cy = 120 + (k % 3) * 50;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 900) { r = 255; g = 203; b = 65; }
      }
      uint8_t* p = img.row(y + 145) + (x + 208) * 4;
      p[0] = static_cast<uint8_t>(r * a / 255);
      p[1] = static_cast<uint8_t>(g * a / 255);
      p[2] = static_cast<uint8_t>(b * a / 255);
      p[3] = a;
    }
  return img;
}

void BM_SavePng_1136x640_MostlyTransparent(benchmark::State& state) {
  Image img = carPhoto();
  std::string path = benchDir() + "Photo_Car.png";
  timed(state, [&] { benchmark::DoNotOptimize(savePng(img, path)); });
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

// The photo's encoding alone, without the file system (a save's writing and flushing to disk
// depends on the disk and on what else uses it).
void BM_EncodePng_1136x640_MostlyTransparent(benchmark::State& state) {
  Image img = carPhoto();
  std::size_t bytes = 0;
  timed(state, [&] { bytes = encodePng(img).size(); });
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024.0;
}

// The same, with the detailed noisy layer of the other figures in place of the car (a harder
// picture to compress than any of ours).
void BM_SavePng_1136x640_MostlyTransparent_Noisy(benchmark::State& state) {
  Image img(kW, kH);
  auto car = layerPicture(720, 350);
  for (int y = 0; y < 350; ++y) std::memcpy(img.row(y + 120) + 208 * 4, car->row(y), 720 * 4);
  std::string path = benchDir() + "Photo_Noisy.png";
  timed(state, [&] { benchmark::DoNotOptimize(savePng(img, path)); });
  state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}

// A real frame of the game: the named screen two seconds after it starts, drawn whole (what the
// window host does every frame). On a 1280 x 720 frame the game layer sits at a fraction of a
// unit, so most sprites are sampled bilinearly there.
void BM_GameFrame(benchmark::State& state, const char* screen, float fw, float fh) {
  game::resetSharedState();
  game::resetMetrics();
  EngineOptions o;
  o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
  o.writableDir = benchDir() + "save/";
  o.seed = 1;
  o.seeded = true;
  o.audio = std::make_unique<RecordingAudio>();
  auto host = std::make_unique<HeadlessHost>(std::move(o), Size{fw, fh});
  game::registerAllScreens();
  log::setEchoToStderr(false);
  int errorsBefore = log::errorCount();
  game::launch({screen, 1});
  host->step(120);
  log::setEchoToStderr(true);
  if (log::errorCount() != errorsBefore) {
    state.SkipWithError("the screen reported errors (are the generated assets built?)");
    releaseAppDelegate();
    return;
  }
  SceneRenderer renderer;
  Image frame;
  timed(state, [&] {
    renderer.render(host->engine().director(), frame);
    benchmark::DoNotOptimize(frame.rgba.data());
  });
  state.SetLabel(std::to_string(frame.width) + "x" + std::to_string(frame.height));
  host.reset();
  releaseAppDelegate();
}

BENCHMARK(BM_Memcpy_Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_FullScreen_1to1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_FullScreen_1to1_AllHalfTransparent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Composite_FullScreen_Rotated10_Bilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame_30Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_1400x860)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_GeneratedAsset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_AllAssets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng_1136x640_MostlyTransparent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng_1136x640_MostlyTransparent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng_1136x640_MostlyTransparent_Noisy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, Level_2_1136x640, "Level_2", 1136, 640)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, Level_3_1136x640, "Level_3", 1136, 640)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, Level_4_1136x640, "Level_4", 1136, 640)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, Level_4_1280x720, "Level_4", 1280, 720)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameFrame, Level_2_1280x720, "Level_2", 1280, 720)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  g_memcpyMs = measureMemcpy();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(benchDir());
  return 0;
}
