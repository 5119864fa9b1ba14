// Particle systems on a running scene: emission, motion in both modes, duration, stop and
// restart, loading (and failing to load) files and textures, drawing, and repeatable runs.

#include "engine/render/particle_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <map>

#include "engine/core/context.h"
#include "engine/engine.h"
#include "engine/media/audio.h"
#include "engine/media/image_codec.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/dialogs.h"
#include "engine/platform/paths.h"
#include "engine/render/renderer.h"
#include "platform/test_support.h"

using namespace eng;
using testing_support::ErrorLog;
using testing_support::ScratchDir;
using testing_support::writeText;

namespace {

// The time one main loop pass is expected to advance. The tests count seconds in frames on that
// basis: 60 frames are one second.
constexpr float kDt = 1.0f / 60.0f;

// A still, white, endless system of one-second particles; each test changes what it looks at.
ParticleConfig baseConfig(int maxParticles = 1, float rate = 1000) {
  // With the defaults, 1000 a second offers more than 16 particles in the first frame and the cap
  // of 1 admits one. The system therefore holds a single particle, born in the first frame, whose
  // 10 s life outlasts the runs that keep it.
  ParticleConfig c;
  c.maxParticles = maxParticles;
  c.emissionRate = rate;
  c.life = 10;
  c.startSize = 10;
  c.startColor = c.endColor = {1, 1, 1, 1};
  // Grouped particles live in the system's own space, so the positions read back start from the
  // emitter whatever the node's place in the scene.
  c.positionType = ParticlePositionType::grouped;
  return c;
}

// A property list with the given numbers and strings, as an editor writes it.
std::string plistText(const std::map<std::string, std::string>& entries) {
  // The elements must already be markup, as real() and text() make them; nothing is escaped here.
  // Entries are written in key order, since the map is sorted.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, element] : entries) xml += "  <key>" + key + "</key>" + element + "\n";
  return xml + "</dict>\n</plist>\n";
}

std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
std::string text(const std::string& s) { return "<string>" + s + "</string>"; }

// No emission rate is given, so it follows from the cap and the life: 40 / 0.5 = 80 a second. The
// angle variance of 180 covers all directions.
const std::map<std::string, std::string> kBurstFile = {
    {"maxParticles", real(40)},          {"particleLifespan", real(0.5)},
    {"duration", real(0.1)},             {"speed", real(100)},
    {"angleVariance", real(180)},        {"startParticleSize", real(8)},
    {"startColorRed", real(1)},          {"startColorAlpha", real(1)},
    {"finishParticleSize", real(-1)},    {"blendFuncSource", real(770)},
    {"blendFuncDestination", real(1)},
};

// googletest builds a new fixture for each test, so no scene or cache carries over. Members are
// constructed in the order written: paths needs dir, and the cache looks names up through paths.
// Scene is a plain pointer; the director keeps the scene alive.
struct ParticleTest : ::testing::Test {
  ScratchDir dir;
  CoreContext ctx{1};
  Paths paths{dir.path(), dir.path()};
  TextureCache textures{[this](const std::string& name) { return paths.fullPathForFilename(name); }};
  Scene* scene = nullptr;

  // The one loop pass happens before a test adds anything, so the first frames(1) after add() or
  // load() is the first step a new system sees.
  void SetUp() override {
    auto s = Scene::create();
    scene = s.get();
    ctx.director().runWithScene(s);
    ctx.director().mainLoop();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ctx.director().mainLoop();
  }
  // What the engine's own loader does, with this test's folder and texture cache.
  ParticleAssets assets() {
    // The callbacks hold a pointer to this fixture, so they may be used only while the test runs.
    // A picture that cannot be decoded comes back as null, which leaves it to the particle system
    // to report it or fall back to a file.
    ParticleAssets a;
    a.readFile = [this](const std::string& name) { return paths.readFile(paths.fullPathForFilename(name)); };
    a.loadTexture = [this](const std::string& name) { return textures.addImage(name); };
    a.decodeTexture = [](std::span<const std::uint8_t> png, const std::string& name) -> std::shared_ptr<Texture> {
      auto image = loadPngFromMemory(png.data(), png.size(), name);
      return image ? std::make_shared<Texture>(std::move(*image), name) : nullptr;
    };
    return a;
  }
  // The scene owns the system and the returned pointer only borrows it, so it must not be used
  // after removeFromParent().
  ParticleSystem* load(const std::string& name) { return scene->addChild(ParticleSystem::create(name, assets())); }
  ParticleSystem* add(const ParticleConfig& c, Node* parent = nullptr) {
    return (parent ? parent : scene)->addChild(ParticleSystem::createWithConfig(c));
  }
  // Visits the scene from the identity transform into a new list, so each command's toWorld leads
  // straight to scene coordinates. Time does not advance: drawing twice in a row shows the same
  // moment.
  DrawList drawScene() {
    DrawList list;
    Renderer r(list);
    scene->visit(r, Affine::identity());
    return list;
  }
};

// The middle of the local rectangle is taken before the transform, so the result does not depend
// on how the particle is scaled or turned.
Vec2 centreOf(const DrawCommand& cmd) {
  return cmd.toWorld.apply({cmd.local.getMidX(), cmd.local.getMidY()});
}

TEST_F(ParticleTest, GravityModeParticlesFollowTheirSpeedAndTheAccelerations) {
  // The expected places are v·t + a·t²/2 at t = 1: at 45 degrees that is 70.71 across and 70.71 -
  // 50 = 20.71 up, and a radial pull of -50 gives 100 - 25 = 75. Stepping by frames may miss this
  // by about a·dt/2, which is 0.83 for 100 and 1.67 for 200, hence the wider tolerance there.
  struct Case {
    const char* what;
    float angle, speed;
    Vec2 gravity;
    float radial, tangential;
    Vec2 after1s;  // the motion's own closed form
    float tolerance;
  } cases[] = {
      {"falls under gravity", 0, 0, {0, -100}, 0, 0, {0, -50}, 1.0f},
      {"thrown sideways, then falls", 0, 60, {0, -100}, 0, 0, {60, -50}, 1.0f},
      {"thrown up at 45 degrees", 45, 100, {0, -100}, 0, 0, {70.71f, 20.71f}, 1.0f},
      {"pushed outwards", 0, 100, {0, 0}, 200, 0, {200, 0}, 2.0f},
      {"pulled inwards", 0, 100, {0, 0}, -50, 0, {75, 0}, 1.0f},
  };
  for (const auto& c : cases) {
    ParticleConfig config = baseConfig();
    config.angle = c.angle;
    config.speed = c.speed;
    config.gravity = c.gravity;
    config.radialAccel = c.radial;
    config.tangentialAccel = c.tangential;
    auto* ps = add(config);
    frames(1 + 60);  // emitted in the first frame, then a second of flight
    ASSERT_EQ(ps->getParticleCount(), 1) << c.what;
    Vec2 p = ps->particlePositions()[0];
    EXPECT_NEAR(p.x, c.after1s.x, c.tolerance) << c.what;
    EXPECT_NEAR(p.y, c.after1s.y, c.tolerance) << c.what;
    // The system leaves the scene before the next case, so each case runs with one system only.
    ps->removeFromParent();
  }
  // Tangential acceleration turns a particle a quarter turn counter-clockwise of its way out.
  ParticleConfig config = baseConfig();
  config.speed = 100;
  config.tangentialAccel = 300;
  auto* ps = add(config);
  // The particle flies along +x, so its counter-clockwise side is +y. A steady push of 300 would
  // give y = 37.5 after half a second, but its direction turns with the particle, so only the side
  // is checked and not an exact place.
  frames(1 + 30);
  Vec2 p = ps->particlePositions()[0];
  EXPECT_GT(p.y, 10);
  EXPECT_GT(p.x, 0);
}

TEST_F(ParticleTest, RadiusModeParticlesCircleTheEmitter) {
  ParticleConfig config = baseConfig();
  config.mode = ParticleEmitterMode::radius;
  config.startRadius = config.endRadius = 100;
  config.rotatePerSecond = 90;
  auto* ps = add(config);
  std::vector<Vec2> path;  // path[k]: k frames after the emission
  // 121 frames make path[120] exist. path[0] is read right after the emission, before the particle
  // has moved, so it shows the starting point itself.
  for (int i = 0; i < 121; ++i) {
    frames(1);
    path.push_back(ps->particlePositions().at(0));
  }
  // The distance is checked on every frame, so a drift between the quarter turns would be noticed
  // as well.
  for (Vec2 p : path) EXPECT_NEAR(p.length(), 100, 1e-3);
  // Angle 0 starts at (-100, 0); a quarter turn a second, counter-clockwise.
  EXPECT_NEAR(path[0].x, -100, 1e-3);
  EXPECT_NEAR(path[0].y, 0, 1e-3);
  // With y pointing up, counter-clockwise from the left side passes through the bottom: (-100, 0),
  // then (0, -100) after one second and (100, 0) after two.
  EXPECT_NEAR(path[60].x, 0, 0.1);
  EXPECT_NEAR(path[60].y, -100, 0.1);
  EXPECT_NEAR(path[120].x, 100, 0.1);
  EXPECT_NEAR(path[120].y, 0, 0.1);

  // A radius that goes from maxRadius to minRadius over the life spirals in.
  ps->removeFromParent();
  config.startRadius = 100;
  config.endRadius = 0;
  config.life = 2;
  ps = add(config);
  // One second is half of the 2 s life, so the radius is halfway from 100 to 0.
  frames(1 + 60);
  EXPECT_NEAR(ps->particlePositions().at(0).length(), 50, 0.1);
}

TEST_F(ParticleTest, TheDurationEndsTheEmission) {
  ParticleConfig config = baseConfig(1000, 100);
  config.duration = 0.5;
  auto* ps = add(config);
  // Half a second is 30 frames, so the system must still be active after 29 and stop on the next
  // one. The cap of 1000 and the life of 10 s stay out of the way, so the count equals the number
  // emitted.
  frames(29);
  EXPECT_TRUE(ps->isActive());
  frames(1);
  EXPECT_FALSE(ps->isActive()) << "half a second has passed";
  EXPECT_EQ(ps->getParticleCount(), 50) << "100 a second for half a second";
  // If emission went on, another second would add 100 particles; since none dies within it, the
  // count must stay at exactly 50.
  frames(60);
  EXPECT_EQ(ps->getParticleCount(), 50) << "nothing is emitted after the duration";
  EXPECT_FALSE(ps->isActive());
}

TEST_F(ParticleTest, ByDefaultTheSystemKeepsMaxParticlesAlive) {
  // maxParticles / particleLifespan: one new particle as one dies.
  writeText(dir / "fountain.plist", plistText({{"maxParticles", real(30)}, {"particleLifespan", real(0.5)},
                                               {"startParticleSize", real(4)}}));
  auto* ps = load("fountain.plist");
  ASSERT_TRUE(ps->isLoaded());
  EXPECT_FLOAT_EQ(ps->getEmissionRate(), 60);
  // At one particle a frame the 30 places are full after half a second, so 40 frames pass the
  // start-up phase. The 60 frames that follow span two lifetimes, in which each particle has to be
  // replaced without the count dipping even once.
  frames(40);
  for (int i = 0; i < 60; ++i) {
    frames(1);
    ASSERT_EQ(ps->getParticleCount(), 30) << "frame " << i << ": each place is refilled as it frees";
  }
}

TEST_F(ParticleTest, ABurstPreparedStoppedEmitsOnlyWhenRestartedAndEveryTimeItIs) {
  writeText(dir / "boom.plist", plistText(kBurstFile));
  auto* burst = load("boom.plist");
  burst->setScale(0.35f);
  // Stopped before any frame has run, so not even the first frame's particles may appear.
  burst->stopSystem();  // the way the game prepares a burst: created, placed, stopped at once
  frames(30);
  EXPECT_EQ(burst->getParticleCount(), 0) << "a stopped burst emits nothing";

  // The callback refers to the test's local burst, which is valid because it fires during the
  // frames run below. It goes through the scene's scheduler, so the restart happens inside a frame
  // rather than between two.
  auto restartLater = [&](float delay) {
    scene->scheduleOnce([&](float) { burst->resetSystem(); }, delay, "reset_burst");
  };
  std::vector<int> peaks;
  for (int round = 0; round < 2; ++round) {
    restartLater(round == 0 ? 0.0f : 0.25f);
    int peak = 0;
    // Even the delayed round fits into these 60 frames: 0.25 s of waiting, 0.1 s of emission and
    // 0.5 s of life end at 0.85 s.
    for (int i = 0; i < 60; ++i) {
      frames(1);
      // Particles live longer than the emission lasts, so at some moment all of a round's
      // particles are alive together and the peak is the number emitted.
      peak = std::max(peak, burst->getParticleCount());
    }
    peaks.push_back(peak);
    EXPECT_EQ(burst->getParticleCount(), 0) << "round " << round << ": its particles have died";
    EXPECT_FALSE(burst->isActive()) << "round " << round << ": the duration has passed";
  }
  // 0.1 s of the rate maxParticles / life = 80 a second: 8 particles each time.
  EXPECT_EQ(peaks, (std::vector<int>{8, 8}));
}

TEST_F(ParticleTest, ARestartWhileParticlesLiveBeginsAfresh) {
  ParticleConfig config = baseConfig(20, 1200);  // 20 in the first frame
  config.life = 1;
  config.duration = 0.05f;
  auto* ps = add(config);
  // Emission ended after 3 frames, and at half a second the particles are halfway through their
  // life, so all 20 still fill the cap when the restart comes.
  frames(30);
  ASSERT_EQ(ps->getParticleCount(), 20);
  ps->resetSystem();
  EXPECT_TRUE(ps->isActive());
  EXPECT_EQ(ps->elapsed(), 0);
  EXPECT_EQ(ps->getParticleCount(), 0) << "the old particles are cleared";
  frames(1);
  ASSERT_EQ(ps->getParticleCount(), 20) << "a full burst again, not one held back by the old particles";
  // A particle does not age in the frame that emits it, so its time to live is still the full
  // second. One left from before the restart would have about half of that.
  for (const auto& p : ps->particles()) EXPECT_EQ(p.timeToLive, 1) << "all of them new";
}

TEST_F(ParticleTest, StopEndsTheEmissionAndLetsLiveParticlesFinish) {
  ParticleConfig config = baseConfig(100, 100);
  config.life = 1;
  config.lifeVar = 0.2f;
  auto* ps = add(config);
  frames(120);
  ASSERT_GT(ps->getParticleCount(), 50);
  ps->stopSystem();
  EXPECT_FALSE(ps->isActive());
  int last = ps->getParticleCount();
  int framesToEmpty = 0;
  // The limit of 200 frames keeps the test from hanging should the particles never die.
  while (ps->getParticleCount() > 0 && framesToEmpty < 200) {
    frames(1);
    ++framesToEmpty;
    EXPECT_LE(ps->getParticleCount(), last) << "nothing new is emitted";
    last = ps->getParticleCount();
  }
  EXPECT_EQ(ps->getParticleCount(), 0);
  EXPECT_GT(framesToEmpty, 10) << "the live particles were not cut short";
  // The longest life is 1 + 0.2 = 1.2 s, or 72 frames; the extra one leaves room for rounding in
  // the summed frame times.
  EXPECT_LE(framesToEmpty, 73) << "none outlives the longest life, 1.2 s";
}

TEST_F(ParticleTest, AMissingOrDamagedFileGivesOneMessageAndASystemThatEmitsNothing) {
  struct Case {
    const char* file;
    const char* content;  // null: the file is not there
    const char* reasonHas;
  } cases[] = {
      {"missing.plist", nullptr, ""},
      {"words.plist", "these are not particles", "XML error"},
      {"cut.plist", "<plist><dict><key>maxParticles</key><real>4</real>", "XML error"},
      {"list.plist", "<plist><array/></plist>", "no <dict>"},
      {"nomax.plist", "<plist><dict><key>speed</key><real>4</real></dict></plist>", "maxParticles"},
      {"badvalue.plist", "<plist><dict><key>maxParticles</key><string>x</string></dict></plist>", "not a number"},
  };
  for (const auto& c : cases) {
    if (c.content) writeText(dir / c.file, c.content);
    // Starts listening after the file is written and before it is loaded, so the count covers this
    // case alone.
    ErrorLog log;
    auto* ps = load(c.file);
    // Stops the test on a wrong count, because the next lines read messages[0].
    ASSERT_EQ(log.count(), 1u) << c.file << ":\n" << log.joined();
    EXPECT_NE(log.messages[0].find(c.file), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find(c.reasonHas), std::string::npos) << log.messages[0];
    EXPECT_STREQ(ps->className(), "Particles");
    EXPECT_FALSE(ps->isLoaded());
    EXPECT_FALSE(ps->isActive());
    // Neither call may bring an unloaded system to life: a restart sets a loaded one emitting
    // again, but here there is no description to emit from.
    ps->stopSystem();
    ps->resetSystem();
    frames(30);
    EXPECT_EQ(ps->getParticleCount(), 0) << c.file;
    EXPECT_TRUE(drawScene().empty()) << c.file;
    EXPECT_EQ(log.count(), 1u) << c.file << ": running it says nothing more";
    ps->removeFromParent();
  }
}

// Standard base64, three bytes to four letters, with = filling up the last group.
std::string encodeBase64(const std::vector<std::uint8_t>& in) {
  const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    std::uint32_t n = in[i] << 16;
    if (i + 1 < in.size()) n |= in[i + 1] << 8;
    if (i + 2 < in.size()) n |= in[i + 2];
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += i + 1 < in.size() ? abc[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? abc[n & 63] : '=';
    // i moves in steps of 3, so the condition holds on every 19th group and each line gets 19 · 4
    // = 76 letters. The decoder therefore has to skip line breaks inside the data.
    if (i % 57 == 54) out += '\n';  // editors break the text into lines
  }
  return out;
}

// The 16 added to the window bits asks zlib for a gzip header and trailer. One deflate call
// suffices because the buffer is sized from deflateBound.
std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& in) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&zs, in.size()) + 64);
  zs.next_in = const_cast<std::uint8_t*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A 3 x 2 picture: opaque red, green, blue on top; half-transparent white, clear, opaque black.
Image smallPicture() {
  // Colours are stored multiplied by alpha, so 128 in all four channels is white at half strength
  // and not grey. The six pixels go row by row, which makes index 3 the start of the second row.
  Image img(3, 2);
  const std::uint8_t px[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                 {128, 128, 128, 128}, {0, 0, 0, 0}, {0, 0, 0, 255}};
  for (int i = 0; i < 6; ++i) std::copy(px[i], px[i] + 4, img.rgba.data() + i * 4);
  return img;
}

TEST_F(ParticleTest, AnEmbeddedTextureIsDecodedFromBase64Gzip) {
  auto png = encodePng(smallPicture());
  ASSERT_FALSE(png.empty());
  auto entries = kBurstFile;
  entries["textureImageData"] = text(encodeBase64(gzip(png)));
  entries["textureFileName"] = text("not_beside_it.png");  // the embedded picture needs no file
  writeText(dir / "embedded.plist", plistText(entries));
  ErrorLog log;
  auto* ps = load("embedded.plist");
  EXPECT_EQ(log.count(), 0u) << log.joined();
  ASSERT_TRUE(ps->texture());
  EXPECT_EQ(ps->texture()->width, 3);
  EXPECT_EQ(ps->texture()->height, 2);
  // Compares every pixel, including the half-transparent one, so a wrong or repeated alpha
  // multiplication on the way through PNG would show.
  Image expected = smallPicture();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(ps->texture()->at(x, y), expected.at(x, y)) << x << "," << y;
  // At 80 a second the first frame already emits one particle, so after two frames there is
  // something to draw.
  frames(2);
  auto list = drawScene();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].texture, ps->texture());
  EXPECT_EQ(list[0].source, Rect(0, 0, 3, 2)) << "the whole picture on each particle";
}

TEST_F(ParticleTest, ATextureByFileNameComesFromTheTextureCache) {
  ASSERT_TRUE(savePng(smallPicture(), dir / "spark.png"));
  auto entries = kBurstFile;
  entries["textureFileName"] = text("spark.png");
  writeText(dir / "named.plist", plistText(entries));
  ErrorLog log;
  auto* ps = load("named.plist");
  EXPECT_EQ(log.count(), 0u) << log.joined();
  ASSERT_TRUE(ps->texture());
  // Compares pointers, not pixels: the system must hold the cache's own texture object and not a
  // second copy of the picture.
  EXPECT_EQ(ps->texture(), textures.addImage("spark.png")) << "shared with every other user of the file";
}

TEST_F(ParticleTest, AMissingOrBrokenTextureIsOneMessageAndTheParticlesStillFly) {
  // Valid base64 and valid gzip around bytes that are no picture, so the failure lies behind both
  // of those layers.
  auto gzipOfNotPng = encodeBase64(gzip(std::vector<std::uint8_t>(500, 'q')));
  auto damagedPng = encodePng(smallPicture());
  // Cut before it is packed, so unpacking succeeds and the PNG signature is intact; only decoding
  // the picture can fail.
  damagedPng.resize(damagedPng.size() / 2);
  ASSERT_TRUE(savePng(smallPicture(), dir / "fallback.png"));
  // A texture problem is reported once, and only if no picture is found at all: broken embedded
  // data followed by a good file gives no message.
  struct Case {
    const char* what;
    std::map<std::string, std::string> texture;
    std::size_t messages;
    bool textured;
  } cases[] = {
      {"a texture file that is not there", {{"textureFileName", text("gone.png")}}, 1, false},
      {"embedded data that is not base64", {{"textureImageData", text("!!!")}}, 1, false},
      {"embedded data that is not a picture", {{"textureImageData", text(gzipOfNotPng)}}, 1, false},
      {"an embedded PNG cut short", {{"textureImageData", text(encodeBase64(gzip(damagedPng)))}}, 1, false},
      {"broken embedded data, a good file", {{"textureImageData", text("!!!")}, {"textureFileName", text("fallback.png")}}, 0, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    auto entries = kBurstFile;
    // insert() does not replace keys that exist. That is enough here because the burst file has no
    // texture keys; a case that changed one of its numbers would have no effect.
    entries.insert(c.texture.begin(), c.texture.end());
    std::string file = "texture" + std::to_string(n++) + ".plist";
    writeText(dir / file, plistText(entries));
    ErrorLog log;
    auto* ps = load(file);
    EXPECT_EQ(log.count(), c.messages) << c.what << ":\n" << log.joined();
    EXPECT_EQ(ps->texture() != nullptr, c.textured) << c.what;
    // A missing picture does not count as a failed load, unlike a bad particle file, which leaves
    // the system without anything to emit.
    EXPECT_TRUE(ps->isLoaded()) << c.what;
    frames(3);
    EXPECT_GT(ps->getParticleCount(), 0) << c.what;
    EXPECT_FALSE(drawScene().empty()) << c.what << ": drawn, untextured if need be";
    ps->removeFromParent();
  }
}

TEST_F(ParticleTest, TheNodeScaleScalesTheWholeEffect) {
  ParticleConfig config = baseConfig();
  config.speed = 100;
  config.startSize = 40;
  auto* ps = add(config);
  ps->setPosition(200, 100);
  ps->setScale(0.35f);
  // After a second the particle is 100 from the emitter in the system's own units, which the scale
  // turns into 35 in the scene: it is drawn around x = 235 with a side of 14.
  frames(1 + 60);
  auto list = drawScene();
  ASSERT_EQ(list.size(), 1u);
  Rect box = list[0].toWorld.applyToRect(list[0].local);
  EXPECT_NEAR(box.size.width, 40 * 0.35, 1e-3);
  EXPECT_NEAR(box.size.height, 40 * 0.35, 1e-3);
  Vec2 local = ps->particlePositions()[0];
  EXPECT_NEAR(local.x, 100, 1.0);
  Vec2 world = centreOf(list[0]);
  EXPECT_NEAR(world.x, 200 + local.x * 0.35f, 1e-3) << "the distance travelled shrinks too";
  EXPECT_NEAR(world.y, 100, 1e-3);
}

TEST_F(ParticleTest, ThePositionTypeDecidesWhoseMovesTheParticlesFollow) {
  // The particle is born at holder (100, 100) plus system (50, 0), that is (150, 100). Afterwards
  // the system moves 30 to the right and the holder 40 up, so each type ends in a different place:
  // neither move, the holder's alone, or both.
  struct Case {
    ParticlePositionType type;
    Vec2 worldAfterMoves;
  } cases[] = {
      {ParticlePositionType::free, {150, 100}},      // stays where it was emitted
      {ParticlePositionType::relative, {150, 140}},  // follows the parent only
      {ParticlePositionType::grouped, {180, 140}},   // follows the system
  };
  for (const auto& c : cases) {
    auto* holder = scene->addChild(Node::create());
    holder->setPosition(100, 100);
    ParticleConfig config = baseConfig();
    config.positionType = c.type;
    auto* ps = add(config, holder);
    ps->setPosition(50, 0);
    // The emission has to come before the moves, or the particle would be born at the new place
    // and all three types would agree. It has no speed, so the later frame does not shift it.
    frames(1);
    ASSERT_EQ(ps->getParticleCount(), 1);
    ps->setPosition(80, 0);
    holder->setPosition(100, 140);
    frames(1);
    auto list = drawScene();
    ASSERT_EQ(list.size(), 1u);
    Vec2 world = centreOf(list[0]);
    EXPECT_NEAR(world.x, c.worldAfterMoves.x, 1e-3) << static_cast<int>(c.type);
    EXPECT_NEAR(world.y, c.worldAfterMoves.y, 1e-3) << static_cast<int>(c.type);
    holder->removeFromParent();
    frames(1);
  }
}

TEST_F(ParticleTest, EachParticleIsDrawnWithItsColourSizeSpinAndTheFilesBlend) {
  ParticleConfig config = baseConfig();
  config.startColor = {1, 0.5f, 0, 0.5f};
  config.endColor = {0, 0, 1, 0};
  config.life = 1;
  config.startSize = 20;
  config.endSize = 40;
  config.startSpin = 0;
  config.endSpin = 90;
  config.blendSource = 770;
  config.blendDestination = 1;
  auto* ps = add(config);
  ps->setTexture(std::make_shared<Texture>(smallPicture(), "spark"));
  frames(2);  // emitted, then one frame old
  auto list = drawScene();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, DrawCommand::Kind::quad);
  EXPECT_EQ(list[0].blend, BlendMode::additive);
  // With a texture the colour is not multiplied by alpha: after 1/60 of the life red is about
  // 250.8 while alpha is about 125.4.
  EXPECT_NEAR(list[0].color.r, 255 * (1 - kDt), 1);
  EXPECT_NEAR(list[0].color.g, 127.5 * (1 - kDt), 1);
  EXPECT_NEAR(list[0].color.b, 255 * kDt, 1);
  EXPECT_NEAR(list[0].color.a, 127.5 * (1 - kDt), 1);
  // The particle is now 30 frames old, half of its 1 s life: the size is 20 + 20 / 2 = 30 and the
  // spin 90 / 2 = 45, so the right edge lies 15 from the centre.
  frames(29);  // half its life: size 30, turned 45 degrees clockwise
  list = drawScene();
  ASSERT_EQ(list.size(), 1u);
  Vec2 right = list[0].toWorld.apply({list[0].local.getMaxX(), list[0].local.getMidY()});
  Vec2 centre = centreOf(list[0]);
  EXPECT_NEAR(right.distance(centre), 15, 1e-2);
  EXPECT_NEAR(std::atan2(right.y - centre.y, right.x - centre.x) * 180 / 3.14159265f, -45, 1e-2)
      << "positive spin turns clockwise on screen";

  // Without a picture a particle is a square of its colour, premultiplied.
  ps->setTexture(nullptr);
  list = drawScene();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, DrawCommand::Kind::fill);
  EXPECT_LE(list[0].color.r, list[0].color.a);
}

// Positions of a system with every variance after a second, on a fresh engine seeded with seed.
std::vector<Vec2> runSeeded(std::uint32_t seed) {
  // The context owns the random numbers through its seed, and each call builds its own, so runs do
  // not influence each other. The positions are returned as a copy because the scene and the
  // system end with this function.
  CoreContext ctx(seed);
  auto s = Scene::create();
  ctx.director().runWithScene(s);
  // About 150 particles appear in the second that is run. That is below the cap of 200, and the
  // shortest life is 2 - 0.5 = 1.5 s, so none dies and the count does not depend on the seed.
  ParticleConfig config = baseConfig(200, 150);
  config.life = 2;
  config.lifeVar = 0.5f;
  config.angleVar = 180;
  config.speed = 80;
  config.speedVar = 40;
  config.posVar = {20, 10};
  config.radialAccelVar = 30;
  config.tangentialAccelVar = 30;
  config.gravity = {0, -50};
  auto* ps = s->addChild(ParticleSystem::createWithConfig(config));
  for (int i = 0; i < 61; ++i) ctx.director().mainLoop();
  return ps->particlePositions();
}

TEST(ParticleSeedTest, TheSameSeedGivesTheSameParticles) {
  auto a = runSeeded(7), b = runSeeded(7), c = runSeeded(8);
  ASSERT_GT(a.size(), 100u);
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly, without a tolerance: a repeatable run means the same bits, not merely nearby
  // places.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
  // Equal counts make the difference below one of positions rather than of length.
  ASSERT_EQ(a.size(), c.size());
  EXPECT_NE(a, c) << "another seed, other particles";
}

TEST(ParticleEngineTest, TheEngineFindsParticleFilesAndTheirTexturesInTheAssetFolder) {
  ScratchDir assets, save;
  ASSERT_TRUE(savePng(smallPicture(), assets / "spark.png"));
  auto entries = kBurstFile;
  entries["textureFileName"] = text("spark.png");
  writeText(assets / "boom.plist", plistText(entries));
  EngineOptions options;
  options.assetDir = assets.path();
  options.writableDir = save.path();
  options.seeded = true;
  Engine engine(std::move(options));

  ErrorLog log;
  // No assets are passed, so the file and its texture are found through the running engine, which
  // must therefore exist first and stay alive.
  auto boom = ParticleSystem::create("boom.plist");
  EXPECT_TRUE(boom->isLoaded());
  EXPECT_EQ(boom->texture(), engine.textures().addImage("spark.png"));
  EXPECT_EQ(log.count(), 0u) << log.joined();

  auto missing = ParticleSystem::create("Blue_Wire.plist");
  EXPECT_FALSE(missing->isLoaded());
  ASSERT_EQ(log.count(), 1u) << log.joined();
  EXPECT_NE(log.messages[0].find("Blue_Wire.plist"), std::string::npos) << log.messages[0];
}

// The game makes the same effect at every tap: a file that is missing, damaged, not a file at all
// or has a damaged embedded picture is named once a run, however often it is asked for.
TEST(ParticleEngineTest, EachBadParticleFileIsNamedOnceARun) {
  ScratchDir assets, save;
  writeText(assets / "damaged.plist", "<plist><dict><key>maxParticles</key>");
  auto entries = kBurstFile;
  entries["textureImageData"] = text("!!!");
  writeText(assets / "bad-picture.plist", plistText(entries));
  // The helper returns the text the error message is expected to contain, and an empty string if
  // it could not make the entry. The string is kept in a variable because the table below points
  // into it.
  const std::string pipe = testing_support::makeNotRegularFile(assets / "pipe.plist");
  ASSERT_FALSE(pipe.empty());
  EngineOptions options;
  options.assetDir = assets.path();
  options.writableDir = save.path();
  Engine engine(std::move(options));
  ErrorLog log;
  const std::pair<const char*, const char*> cases[] = {{"damaged.plist", "damaged"},
                                                       {"bad-picture.plist", "untextured"},
                                                       {"pipe.plist", pipe.c_str()},
                                                       {"missing.plist", "No such file"}};
  for (const auto& [file, mention] : cases) {
    SCOPED_TRACE(file);
    // The log is shared by the whole loop, so it is emptied for each file; otherwise the count
    // would include earlier files' messages.
    log.messages.clear();
    // The systems are dropped at once, so the memory of what has been reported cannot live in the
    // system itself and has to outlast it.
    for (int i = 0; i < 41; ++i) ParticleSystem::create(file);
    ASSERT_EQ(log.count(), 1u) << log.joined();
    EXPECT_NE(log.messages[0].find(file), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find(mention), std::string::npos) << log.messages[0];
  }
}

// A file within the loader's limits that asks for far more than any effect of ours: the system
// keeps to its caps on live particles, on particles emitted in one frame and on pixels drawn.
TEST_F(ParticleTest, AFileAskingForTooMuchStaysWithinTheCaps) {
  // 1e9 a second asks for more than 16 million particles in one frame, and the life of 1000 s
  // means none dies to make room, so only the caps limit the counts below.
  ParticleConfig config = baseConfig(100000, 1e9f);
  config.startSize = 2000;
  config.life = 1000;
  auto* ps = scene->addChild(ParticleSystem::createWithConfig(config));
  frames(1);
  // The first frame stops at the per-frame cap of 200, although the file's own limit is 100000.
  EXPECT_EQ(ps->getParticleCount(), 200);
  frames(30);
  // 31 frames at 200 each would make 6200, so the cap on live particles is what holds the count at
  // 2000.
  EXPECT_EQ(ps->getParticleCount(), 2000);
  auto list = drawScene();
  EXPECT_GE(list.size(), 1u);
  // Each particle covers 2000 · 2000 = 4 million pixels, so four of them use up the 16 million;
  // the rest stay alive but are not drawn.
  EXPECT_LE(list.size(), 4u) << "at most 16 million pixels of 2000 x 2000 particles";

  // Small particles are all drawn.
  config.startSize = 4;
  auto* small = scene->addChild(ParticleSystem::createWithConfig(config));
  ps->removeFromParent();
  // Ten frames at 200 each are just enough to reach the 2000. At 16 pixels apiece they cover 32000
  // in all, far below the pixel limit, so every one gets its own draw command.
  frames(10);
  EXPECT_EQ(small->getParticleCount(), 2000);
  EXPECT_EQ(drawScene().size(), 2000u);
}

}  // namespace
