// The cost of particles per frame: 1,000 live particles updated and drawn (recorded into the
// draw list the renderer executes). Target: at most 1 ms per frame. A second figure adds the
// software rasterizer's pixels for the same frame, at the game's burst scale and at full size.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/context.h"
#include "engine/media/image_codec.h"
#include "engine/media/texture.h"
#include "engine/render/particle_system.h"
#include "engine/render/rasterizer.h"
#include "engine/render/renderer.h"

namespace {

constexpr int kParticles = 1000;

// A soft round spot, 32 x 32, premultiplied: the kind of picture particle files carry.
std::shared_ptr<eng::Texture> softSpot() {
  eng::Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      float dx = (x + 0.5f - 16) / 16, dy = (y + 0.5f - 16) / 16;
      float a = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
      auto v = static_cast<uint8_t>(std::lround(a * 255));
      uint8_t* p = img.row(y) + x * 4;
      p[0] = p[1] = p[2] = p[3] = v;
    }
  return std::make_shared<eng::Texture>(std::move(img), "spot");
}

// A burst-like system that always has 1,000 particles alive: wide angle, speed, gravity, spin,
// colour and size changes and every variance, so each particle does the full work.
eng::ParticleConfig busyConfig() {
  eng::ParticleConfig c;
  c.maxParticles = kParticles;
  c.emissionRate = 100000;  // dead particles are replaced in the same frame
  c.life = 1.5f;
  c.lifeVar = 0.5f;
  c.angle = 90;
  c.angleVar = 180;
  c.speed = 180;
  c.speedVar = 60;
  c.gravity = {0, -200};
  c.radialAccel = -20;
  c.radialAccelVar = 10;
  c.tangentialAccel = 15;
  c.tangentialAccelVar = 10;
  c.posVar = {30, 30};
  c.startColor = {1, 0.8f, 0.3f, 1};
  c.startColorVar = {0, 0.2f, 0.2f, 0};
  c.endColor = {1, 0.2f, 0, 0};
  c.startSize = 24;
  c.startSizeVar = 8;
  c.endSize = 6;
  c.startSpin = 0;
  c.endSpin = 360;
  c.endSpinVar = 90;
  c.blendSource = 770;
  c.blendDestination = 1;
  c.positionType = eng::ParticlePositionType::free;
  return c;
}

struct BusyScene {
  eng::CoreContext ctx{1};
  eng::ParticleSystem* ps = nullptr;
  std::shared_ptr<eng::Scene> scene = eng::Scene::create();

  explicit BusyScene(float scale) {
    ps = scene->addChild(eng::ParticleSystem::createWithConfig(busyConfig(), softSpot()));
    ps->setPosition(568, 320);
    ps->setScale(scale);
    ctx.director().runWithScene(scene);
    for (int i = 0; i < 120; ++i) ctx.director().mainLoop();  // two seconds: in full flow
  }
};

// One frame: the engine's tick (the system's update) and the drawing of the scene into a list.
void BM_Particles1000_UpdateAndDraw(benchmark::State& state) {
  BusyScene s(1.0f);
  eng::DrawList list;
  list.reserve(kParticles + 16);
  std::size_t drawn = 0;
  for (auto _ : state) {
    s.ctx.director().mainLoop();
    list.clear();
    eng::Renderer r(list);
    s.scene->visit(r, eng::Affine::identity());
    drawn += list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["live"] = s.ps->getParticleCount();
  state.counters["quads/frame"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Particles1000_UpdateAndDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame with the rasterizer's pixels: 1136 x 640 picture, particles at scale (arg / 100).
void BM_Particles1000_UpdateDrawAndRasterize(benchmark::State& state) {
  BusyScene s(static_cast<float>(state.range(0)) / 100.0f);
  eng::DrawList list;
  list.reserve(kParticles + 16);
  eng::Image target(1136, 640);
  eng::Rasterizer raster;
  for (auto _ : state) {
    s.ctx.director().mainLoop();
    list.clear();
    eng::Renderer r(list);
    s.scene->visit(r, eng::Affine::identity());
    eng::Rasterizer::clear(target, {0, 0, 0, 255});
    raster.reset();
    raster.execute(list, target);
    benchmark::DoNotOptimize(target.rgba.data());
  }
  state.counters["live"] = s.ps->getParticleCount();
}
BENCHMARK(BM_Particles1000_UpdateDrawAndRasterize)->Arg(35)->Arg(100)->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)->ReportAggregatesOnly(true);

// A file within the loader's limits that asks for everything (100,000 particles, 1e9 a second,
// 2,000 units each): one frame of it, drawn and rasterized, as the system's caps leave it.
void BM_HostileFile_UpdateDrawAndRasterize(benchmark::State& state) {
  eng::CoreContext ctx{1};
  auto scene = eng::Scene::create();
  eng::ParticleConfig c = busyConfig();
  c.maxParticles = 100000;
  c.emissionRate = 1e9f;
  c.startSize = c.endSize = 2000;
  c.life = 1000;
  auto* ps = scene->addChild(eng::ParticleSystem::createWithConfig(c, softSpot()));
  ps->setPosition(568, 320);
  ctx.director().runWithScene(scene);
  for (int i = 0; i < 120; ++i) ctx.director().mainLoop();
  eng::DrawList list;
  eng::Image target(1136, 640);
  eng::Rasterizer raster;
  for (auto _ : state) {
    ctx.director().mainLoop();
    list.clear();
    eng::Renderer r(list);
    scene->visit(r, eng::Affine::identity());
    eng::Rasterizer::clear(target, {0, 0, 0, 255});
    raster.reset();
    raster.execute(list, target);
    benchmark::DoNotOptimize(target.rgba.data());
  }
  state.counters["live"] = ps->getParticleCount();
  state.counters["quads"] = static_cast<double>(list.size());
}
BENCHMARK(BM_HostileFile_UpdateDrawAndRasterize)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Loading a burst file as the game does on every burst: read, parse, unpack and decode its
// embedded 64 x 64 picture.
std::string embeddedSpot() {
  eng::Image img(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      float dx = (x + 0.5f - 32) / 32, dy = (y + 0.5f - 32) / 32;
      auto v = static_cast<uint8_t>(std::lround(std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy)) * 255));
      uint8_t* p = img.row(y) + x * 4;
      p[0] = p[1] = p[2] = p[3] = v;
    }
  auto png = eng::encodePng(img);
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> gz(deflateBound(&zs, png.size()) + 64);
  zs.next_in = png.data();
  zs.avail_in = static_cast<uInt>(png.size());
  zs.next_out = gz.data();
  zs.avail_out = static_cast<uInt>(gz.size());
  deflate(&zs, Z_FINISH);
  gz.resize(zs.total_out);
  deflateEnd(&zs);
  const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < gz.size(); i += 3) {
    uint32_t n = gz[i] << 16 | (i + 1 < gz.size() ? gz[i + 1] << 8 : 0) | (i + 2 < gz.size() ? gz[i + 2] : 0);
    out += abc[n >> 18 & 63];
    out += abc[n >> 12 & 63];
    out += i + 1 < gz.size() ? abc[n >> 6 & 63] : '=';
    out += i + 2 < gz.size() ? abc[n & 63] : '=';
  }
  return out;
}

void BM_LoadBurstFileWithEmbeddedPicture(benchmark::State& state) {
  eng::CoreContext ctx{1};
  std::string tmpl = (std::filesystem::temp_directory_path() / "gp-bench-XXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  std::string file = dir + "/boom.plist";
  {
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const char* keys[] = {"angle", "angleVariance", "speed", "speedVariance", "gravityx", "gravityy",
                          "particleLifespan", "particleLifespanVariance", "startParticleSize",
                          "finishParticleSize", "startColorRed", "startColorGreen", "startColorBlue",
                          "startColorAlpha", "finishColorRed", "finishColorAlpha", "rotationStart",
                          "rotationEnd", "sourcePositionVariancex", "sourcePositionVariancey"};
    for (const char* k : keys) out << "  <key>" << k << "</key>\n  <real>0.5</real>\n";
    out << "  <key>maxParticles</key>\n  <real>200</real>\n  <key>duration</key>\n  <real>0.1</real>\n"
        << "  <key>textureFileName</key>\n  <string>boom_spark.png</string>\n"
        << "  <key>textureImageData</key>\n  <string>" << embeddedSpot() << "</string>\n</dict>\n</plist>\n";
  }
  eng::ParticleAssets assets;
  assets.readFile = [](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  assets.decodeTexture = [](std::span<const uint8_t> png, const std::string& name) -> std::shared_ptr<eng::Texture> {
    auto img = eng::loadPngFromMemory(png.data(), png.size(), name);
    return img ? std::make_shared<eng::Texture>(std::move(*img), name) : nullptr;
  };
  for (auto _ : state) {
    auto ps = eng::ParticleSystem::create(file, assets);
    if (!ps->texture()) state.SkipWithError("the embedded picture did not load");
    benchmark::DoNotOptimize(ps.get());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadBurstFileWithEmbeddedPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
