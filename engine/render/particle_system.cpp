/*
 * Turns a particle property list into a checked ParticleConfig, then emits, moves and draws the
 * particles it describes as turned, tinted squares. create() goes from bytes to property list to
 * config to setConfig(), and only setConfig() marks the system loaded; until then update() returns
 * at once. The texture is found in a separate step and may stay null, in which case draw() fills
 * plain squares. In a frame, update() ages the live particles, drops the dead and then emits new
 * ones, while draw() only reads them. A particle stores an offset plus the emitter's place at
 * birth, and localPosition() joins the two when a position is needed. The random draws come from
 * the engine's shared source, so adding or reordering one changes the draws after it.
 */
#include "engine/render/particle_system.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/media/image_codec.h"
#include "engine/media/property_list.h"
#include "engine/media/texture.h"
#include "engine/media/texture_cache.h"
#include "engine/platform/file_service.h"
#include "engine/platform/paths.h"
#include "engine/render/renderer.h"

namespace eng {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// A file asking for more live particles than this is taken as damaged.
constexpr int kParticleLimit = 100000;
// What one system does at most, whatever its file asks: live particles, particles emitted in one
// frame, and pixels covered by its particles in one drawing (the later particles are left out).
// Our own effects stay far below (at most 600 live, 8 emitted a frame, about 3 million pixels).
constexpr std::size_t kMostLiveParticles = 2000;
constexpr int kMostEmittedPerFrame = 200;
constexpr double kMostPixelsDrawn = 16e6;
// An embedded picture that inflates beyond this is refused.
constexpr std::size_t kEmbeddedImageLimit = 64u << 20;

// GL blend factors, as particle editors write them (GL's enums are below 0x10000).
constexpr int kGlOne = 1;
constexpr int kGlSrcAlpha = 770;
constexpr double kMaxGlEnum = 0xFFFF;

// No number of a particle file may be larger than this (a rate of 1e9 is still a number the
// loader takes; the system caps what it emits); speeds and accelerations, in units per second
// (squared), no larger than kMaxMotion, so positions stay far from float overflow.
constexpr double kMaxPlistNumber = 1e9;
constexpr float kMaxMotion = 1e6f;

// The numeric keys of a particle file and where each goes. A key that is absent keeps the
// field's default; every key the editors write is listed, with the older spellings some use.
struct NumberKey {
  const char* key;
  float& (*field)(ParticleConfig&);
  float limit = static_cast<float>(kMaxPlistNumber);  // the largest magnitude taken
};

// A lambda that captures nothing converts to the plain function pointer in NumberKey. Returning a
// reference lets an entry reach a nested member such as posVar.x, which a pointer to a member of
// ParticleConfig could not.
#define GP_FIELD(expr) [](ParticleConfig& c) -> float& { return c.expr; }
// The table is read from top to bottom. Where two spellings share a field, as radialAccelVariance
// and radialAccelerationVariance do, the lower entry wins if a file has both.
const NumberKey kNumberKeys[] = {
    {"duration", GP_FIELD(duration)},
    {"particleLifespan", GP_FIELD(life)},
    {"particleLifespanVariance", GP_FIELD(lifeVar)},
    {"angle", GP_FIELD(angle)},
    {"angleVariance", GP_FIELD(angleVar)},
    {"sourcePositionVariancex", GP_FIELD(posVar.x)},
    {"sourcePositionVariancey", GP_FIELD(posVar.y)},
    {"gravityx", GP_FIELD(gravity.x), kMaxMotion},
    {"gravityy", GP_FIELD(gravity.y), kMaxMotion},
    {"speed", GP_FIELD(speed), kMaxMotion},
    {"speedVariance", GP_FIELD(speedVar), kMaxMotion},
    {"radialAcceleration", GP_FIELD(radialAccel), kMaxMotion},
    {"radialAccelVariance", GP_FIELD(radialAccelVar), kMaxMotion},
    {"radialAccelerationVariance", GP_FIELD(radialAccelVar), kMaxMotion},
    {"tangentialAcceleration", GP_FIELD(tangentialAccel), kMaxMotion},
    {"tangentialAccelVariance", GP_FIELD(tangentialAccelVar), kMaxMotion},
    {"tangentialAccelerationVariance", GP_FIELD(tangentialAccelVar), kMaxMotion},
    {"maxRadius", GP_FIELD(startRadius)},
    {"maxRadiusVariance", GP_FIELD(startRadiusVar)},
    {"minRadius", GP_FIELD(endRadius)},
    {"minRadiusVariance", GP_FIELD(endRadiusVar)},
    {"rotatePerSecond", GP_FIELD(rotatePerSecond)},
    {"rotatePerSecondVariance", GP_FIELD(rotatePerSecondVar)},
    {"startColorRed", GP_FIELD(startColor.r)},
    {"startColorGreen", GP_FIELD(startColor.g)},
    {"startColorBlue", GP_FIELD(startColor.b)},
    {"startColorAlpha", GP_FIELD(startColor.a)},
    {"startColorVarianceRed", GP_FIELD(startColorVar.r)},
    {"startColorVarianceGreen", GP_FIELD(startColorVar.g)},
    {"startColorVarianceBlue", GP_FIELD(startColorVar.b)},
    {"startColorVarianceAlpha", GP_FIELD(startColorVar.a)},
    {"finishColorRed", GP_FIELD(endColor.r)},
    {"finishColorGreen", GP_FIELD(endColor.g)},
    {"finishColorBlue", GP_FIELD(endColor.b)},
    {"finishColorAlpha", GP_FIELD(endColor.a)},
    {"finishColorVarianceRed", GP_FIELD(endColorVar.r)},
    {"finishColorVarianceGreen", GP_FIELD(endColorVar.g)},
    {"finishColorVarianceBlue", GP_FIELD(endColorVar.b)},
    {"finishColorVarianceAlpha", GP_FIELD(endColorVar.a)},
    {"startParticleSize", GP_FIELD(startSize)},
    {"startParticleSizeVariance", GP_FIELD(startSizeVar)},
    {"finishParticleSize", GP_FIELD(endSize)},
    {"finishParticleSizeVariance", GP_FIELD(endSizeVar)},
    {"rotationStart", GP_FIELD(startSpin)},
    {"rotationStartVariance", GP_FIELD(startSpinVar)},
    {"rotationEnd", GP_FIELD(endSpin)},
    {"rotationEndVariance", GP_FIELD(endSpinVar)},
};
#undef GP_FIELD

// For messages only: %g keeps six significant digits, so 100000 prints as 100000 but 1e9 prints as
// 1e+09.
std::string formatNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// NaN (from a runaway particle) counts as 0.
float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// Each channel is clamped after its variance is added: base 0.8 with variance 0.6 and a draw of
// 0.5 gives 1.1, stored as 1. Start and end colours therefore both lie within 0..1, and so does
// the fade between them.
Color4F randomColor(const Color4F& base, const Color4F& var, Random& rnd) {
  // Drawn in the order r, g, b, a so that a seed gives the same colours every run.
  float r = clamp01(base.r + var.r * rnd.uniformSigned());
  float g = clamp01(base.g + var.g * rnd.uniformSigned());
  float b = clamp01(base.b + var.b * rnd.uniformSigned());
  float a = clamp01(base.a + var.a * rnd.uniformSigned());
  return {r, g, b, a};
}

// "dir/effect.plist" names its texture "spark.png" beside itself: "dir/spark.png".
std::string besidePlist(const std::string& plistFile, const std::string& textureName) {
  // An empty name stays empty instead of turning into the bare directory, and an absolute path is
  // kept as it is.
  if (textureName.empty() || textureName.front() == '/') return textureName;
  auto slash = plistFile.find_last_of('/');
  if (slash == std::string::npos) return textureName;
  return plistFile.substr(0, slash + 1) + textureName;
}

}  // namespace

ParticleBlend ParticleConfig::blend() const {
  // The file's pair 770 and 1 gives additive; the defaults 1 and 771 give normal.
  bool addsLight = (blendSource == kGlSrcAlpha || blendSource == kGlOne) && blendDestination == kGlOne;
  return addsLight ? ParticleBlend::additive : ParticleBlend::normal;
}

// The numbers are read first and judged afterwards, so one pass finds the first value that is not
// a number and the first beyond its limit, and the former is reported ahead of the latter. The
// error text is written only on failure, and a failure never hands back a half-filled config.
std::optional<ParticleConfig> particleConfigFromPlist(const PlistValue& root, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<ParticleConfig> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  const PlistDict* dict = root.asDict();
  if (!dict) return fail("the property list holds no <dict>");

  // A number under key, if the key is there; an error when it is there but is not a number.
  std::string badKey;
  auto number = [&](const char* key) -> std::optional<double> {
    const PlistValue* v = dict->find(key);
    if (!v) return std::nullopt;
    auto n = v->asNumber();
    // Infinity and NaN count as not a number. NaN has to be stopped here because the range tests
    // further down compare with < and >, which are false for NaN and would let it through.
    if (!n || !std::isfinite(*n)) {
      if (badKey.empty()) badKey = key;
      return std::nullopt;
    }
    return n;
  };
  std::string tooLarge;  // the first number beyond its limit, with the limit
  // Only notes the excess and passes the value on unchanged; the refusal comes after the reading
  // is done. The magnitude is tested, so -2e6 for speed is refused just like 2e6.
  auto within = [&](const char* key, std::optional<double> n, double limit) {
    if (n && std::fabs(*n) > limit && tooLarge.empty())
      tooLarge = "\"" + std::string(key) + "\" " + formatNumber(*n) + " is beyond " + formatNumber(limit);
    return n;
  };

  ParticleConfig c;
  for (const auto& k : kNumberKeys)
    if (auto n = within(k.key, number(k.key), k.limit)) k.field(c) = static_cast<float>(*n);

  // These stay optional instead of going through the table because absence means something
  // different for each: no maxParticles is an error, no emissionRate is worked out from the
  // lifespan, and the others keep the config's defaults.
  auto maxParticles = number("maxParticles");
  auto emitterType = number("emitterType");
  auto rate = within("emissionRate", number("emissionRate"), kMaxPlistNumber);
  auto blendSource = number("blendFuncSource");
  auto blendDestination = number("blendFuncDestination");
  auto positionType = number("positionType");
  auto rotationIsDir = number("rotationIsDir");
  if (!badKey.empty()) return fail("\"" + badKey + "\" is not a number");
  if (!tooLarge.empty()) return fail(tooLarge);
  // Only whole numbers from 0 to 0xFFFF pass, so the later casts to int lose nothing; 770.5 is
  // refused, not cut to 770.
  for (auto [key, factor] : {std::pair{"blendFuncSource", blendSource}, std::pair{"blendFuncDestination", blendDestination}})
    if (factor && !(*factor >= 0 && *factor <= kMaxGlEnum && *factor == std::floor(*factor)))
      return fail("\"" + std::string(key) + "\" " + formatNumber(*factor) + " is not a GL blend factor");

  if (!maxParticles) return fail("\"maxParticles\" is missing");
  // The range is tested on the double, before the cast, because converting a double that does not
  // fit an int is undefined. A fraction is dropped: 12.7 becomes 12.
  if (*maxParticles < 0 || *maxParticles > kParticleLimit)
    return fail("\"maxParticles\" " + formatNumber(*maxParticles) + " is outside 0.." + std::to_string(kParticleLimit));
  c.maxParticles = static_cast<int>(*maxParticles);

  if (emitterType) {
    if (*emitterType != 0 && *emitterType != 1)
      return fail("\"emitterType\" " + formatNumber(*emitterType) + " is neither 0 (gravity) nor 1 (radius)");
    c.mode = *emitterType == 1 ? ParticleEmitterMode::radius : ParticleEmitterMode::gravity;
  }
  if (positionType) {
    if (*positionType != 0 && *positionType != 1 && *positionType != 2)
      return fail("\"positionType\" " + formatNumber(*positionType) + " is not 0, 1 or 2");
    // The enumerators have the same values as the file's numbers (0 free, 1 relative, 2 grouped),
    // so the cast is the whole mapping. Renumbering the enum would change what existing files
    // mean.
    c.positionType = static_cast<ParticlePositionType>(static_cast<int>(*positionType));
  }
  if (blendSource) c.blendSource = static_cast<int>(*blendSource);
  if (blendDestination) c.blendDestination = static_cast<int>(*blendDestination);
  c.rotationIsDir = rotationIsDir && *rotationIsDir != 0;

  if (c.life < 0) return fail("\"particleLifespan\" " + formatNumber(c.life) + " is negative");
  // Editors give no rate: the system keeps maxParticles alive, one new as one dies.
  if (rate) {
    if (*rate < 0) return fail("\"emissionRate\" " + formatNumber(*rate) + " is negative");
    c.emissionRate = static_cast<float>(*rate);
  } else {
    // With 100 particles and a lifespan of 2 seconds this gives 50 a second, which just replaces
    // those that die. A lifespan of 0 gives rate 0, which avoids the division and makes update()
    // emit nothing.
    c.emissionRate = c.life > 0 ? static_cast<float>(c.maxParticles) / c.life : 0.0f;
  }

  if (const PlistValue* v = dict->find("textureFileName")) {
    if (!v->asString()) return fail("\"textureFileName\" is not a string");
    c.textureFileName = *v->asString();
  }
  if (const PlistValue* v = dict->find("textureImageData")) {
    if (!v->asString()) return fail("\"textureImageData\" is not a string");
    c.textureImageData = *v->asString();
  }
  return c;
}

// Decodes the base64, returns the bytes at once if they are already a PNG, and otherwise inflates
// them into a growing buffer. Inflated bytes are not examined here; whether they are a picture is
// found out by the decoder that create() calls.
std::optional<std::vector<std::uint8_t>> unpackEmbeddedImage(const std::string& base64, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  auto packed = decodeBase64(base64);
  if (!packed) return fail("the embedded image is not base64");
  if (packed->empty()) return fail("the embedded image is empty");
  // Packed data cannot be mistaken for a plain PNG: a gzip stream starts with 0x1f, and the first
  // byte of a zlib stream has 8 in its low four bits, where 0x89 has 9.
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (packed->size() >= 8 && std::memcmp(packed->data(), kPngSignature, 8) == 0) return packed;

  z_stream zs{};
  // 15 + 32: a gzip or a zlib header, whichever the data has.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return fail("zlib could not start");
  zs.next_in = packed->data();
  zs.avail_in = static_cast<uInt>(packed->size());
  // The inflated size is not known beforehand, so this is a first guess: 10,000 packed bytes start
  // with room for 40,000, which doubles to 80,000 if that fills up.
  std::vector<std::uint8_t> out(std::max<std::size_t>(packed->size() * 4, 4096));
  int rc = Z_OK;
  while (true) {
    // The buffer grows only once it is full. The limit is tested before growing, so damaged or
    // extreme data ends in an error instead of an ever larger allocation.
    if (zs.total_out == out.size()) {
      if (out.size() >= kEmbeddedImageLimit) {
        inflateEnd(&zs);
        return fail("the embedded image inflates beyond " + std::to_string(kEmbeddedImageLimit >> 20) + " MB");
      }
      out.resize(std::min(out.size() * 2, kEmbeddedImageLimit));
    }
    // Set anew each round because resize() may have moved the storage, which would leave the old
    // pointer dangling.
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with no output room left only asks for a larger buffer, which the next round
    // provides. With room left it means the input ran out before the end of the stream, so cut-off
    // data fails here instead of looping for ever.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
      std::string why = zs.msg ? zs.msg : "inflate failed";
      inflateEnd(&zs);
      return fail("the embedded image does not inflate: " + why);
    }
  }
  // Cuts the guessed buffer down to the bytes actually produced, so the decoder sees no padding.
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// --- the node ---

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// Goes through the same parsing steps as create(), but passes no error string and reports nothing,
// leaving the messages to create().
std::string particlePictureOf(const std::string& plistFile) {
  auto bytes = files().read(core().service<Paths>().fullPathForFilename(plistFile), Paths::kMaxReadBytes);
  if (!bytes) return {};
  auto plist = parsePropertyList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!plist) return {};
  auto config = particleConfigFromPlist(*plist);
  // create() tries the embedded picture first, so a file is named only when nothing is embedded.
  if (!config || !config->textureImageData.empty() || config->textureFileName.empty()) return {};
  return besidePlist(plistFile, config->textureFileName);
}

// Never returns null. If the file cannot be read or understood, the system comes back without
// setConfig() having run: not loaded, not active and with no particles.
std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile, const ParticleAssets& assets) {
  auto ps = std::make_shared<ParticleSystem>();
  ps->fileName_ = plistFile;
  auto bytes = assets.readFile ? assets.readFile(plistFile) : std::nullopt;
  if (!bytes) {
    if (!assets.readFile) log::error("particle file \"" + plistFile + "\": no way to read files");
    return ps;  // the reader has named the file
  }
  // Shared by both steps: the config reader runs only if the parser succeeded, so the text comes
  // from whichever one failed.
  std::string why;
  auto plist = parsePropertyList(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
  std::optional<ParticleConfig> config;
  if (plist) config = particleConfigFromPlist(*plist, &why);
  auto report = [&](const std::string& message) {
    if (assets.report) assets.report(plistFile, message);
    else log::error(message);
  };
  if (!config) {
    report("particle file \"" + plistFile + "\" is damaged: " + why + "; it shows nothing");
    return ps;
  }
  ps->setConfig(*config);

  // The embedded picture comes first: it needs no other file. The file name is the fallback.
  std::string embeddedWhy;
  if (!config->textureImageData.empty()) {
    auto png = unpackEmbeddedImage(config->textureImageData, &embeddedWhy);
    // The suffix gives the embedded picture a name of its own, for example
    // fx/a.plist#textureImageData, distinct from that of the particle file.
    if (png && assets.decodeTexture) ps->texture_ = assets.decodeTexture(*png, plistFile + "#textureImageData");
    // A PNG that does not decode has been reported by the decoder.
    if (png && !ps->texture_) embeddedWhy.clear();
  }
  // The named file is tried when there is no embedded picture or it gave no texture. The reason
  // for a failed unpacking is reported only when there is no file name, or no loader, to fall back
  // on.
  if (!ps->texture_ && !config->textureFileName.empty() && assets.loadTexture)
    ps->texture_ = assets.loadTexture(besidePlist(plistFile, config->textureFileName));
  else if (!ps->texture_ && !embeddedWhy.empty())
    report("particle file \"" + plistFile + "\": " + embeddedWhy + "; its particles are drawn untextured");
  return ps;
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config,
                                                                 std::shared_ptr<Texture> texture) {
  // The config skips the checks of particleConfigFromPlist(), and the rate is not worked out from
  // the lifespan as it is there: a config left at emissionRate 0 emits nothing.
  auto ps = std::make_shared<ParticleSystem>();
  ps->setConfig(config);
  ps->texture_ = std::move(texture);
  return ps;
}

// Puts the system at the start of its run. The reserve matches the cap that update() emits up to,
// so adding particles never has to move the storage in the middle of a run.
void ParticleSystem::setConfig(const ParticleConfig& config) {
  config_ = config;
  config_.maxParticles = std::clamp(config_.maxParticles, 0, kParticleLimit);
  particles_.clear();
  particles_.reserve(std::min(static_cast<std::size_t>(config_.maxParticles), kMostLiveParticles));
  loaded_ = true;
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
}

// Leaves elapsed_ and the particles alone: update() goes on ageing what is alive. Clearing the
// counter drops the emission time saved so far.
void ParticleSystem::stopSystem() {
  active_ = false;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  particles_.clear();
  elapsed_ = 0;
  emitCounter_ = 0;
  // A system whose file failed stays inactive, since it has no config to emit from.
  active_ = loaded_;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

// Gives the node's own zero point in the space the particle will remember: world for free, parent
// for relative. It must match the matrix that draw() and particlePositions() choose, which leads
// back from that same space. Grouped needs no origin, as the offset is already in node space.
Vec2 ParticleSystem::currentOrigin() const {
  switch (config_.positionType) {
    case ParticlePositionType::free: return getNodeToWorldTransform().apply({0, 0});
    case ParticlePositionType::relative: return getNodeToParentTransform().apply({0, 0});
    case ParticlePositionType::grouped: break;
  }
  return {0, 0};
}

// Fixes a particle's whole life at birth: the start values are drawn, the end values become
// changes per second, and advance() merely adds them up.
void ParticleSystem::emit(Vec2 origin) {
  Random& rnd = core().random();
  const ParticleConfig& c = config_;
  Particle p;
  p.origin = origin;
  // The draws come in a fixed order, so a seed repeats the same particles.
  p.timeToLive = std::max(0.0f, c.life + c.lifeVar * rnd.uniformSigned());
  // Drawn in radius mode as well, though the position is overwritten there, so both modes take the
  // same draws up to the angle.
  p.pos.x = c.posVar.x * rnd.uniformSigned();
  p.pos.y = c.posVar.y * rnd.uniformSigned();
  Color4F start = randomColor(c.startColor, c.startColorVar, rnd);
  Color4F end = randomColor(c.endColor, c.endColorVar, rnd);
  float startSize = std::max(0.0f, c.startSize + c.startSizeVar * rnd.uniformSigned());
  // A negative endSize keeps the start size and takes no draw from the random source, so it also
  // shifts the draws that follow.
  float endSize = c.endSize < 0 ? startSize : std::max(0.0f, c.endSize + c.endSizeVar * rnd.uniformSigned());
  float startSpin = c.startSpin + c.startSpinVar * rnd.uniformSigned();
  float endSpin = c.endSpin + c.endSpinVar * rnd.uniformSigned();
  float angle = (c.angle + c.angleVar * rnd.uniformSigned()) * kDegToRad;

  // Turns a total change into a change per second: size 10 to 30 over 2 seconds gives 20 * 0.5 =
  // 10 a second. A lifespan of 0 gives 0 instead of infinity, and such a particle is removed at
  // the next update.
  float inv = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
  p.color = start;
  p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                  (end.a - start.a) * inv};
  p.size = startSize;
  p.deltaSize = (endSize - startSize) * inv;
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) * inv;

  if (c.mode == ParticleEmitterMode::gravity) {
    float speed = c.speed + c.speedVar * rnd.uniformSigned();
    SinCos turn = sinCos(angle);
    p.dir = Vec2(turn.cos, turn.sin) * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVar * rnd.uniformSigned();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd.uniformSigned();
    // The emission angle runs counter-clockwise and rotations run clockwise, hence the sign: a
    // particle sent off at 90 degrees gets rotation -90.
    if (c.rotationIsDir) p.rotation = -angle * kRadToDeg;
  } else {
    // Radius mode circles the emitter itself; the source variance does not apply.
    p.radius = c.startRadius + c.startRadiusVar * rnd.uniformSigned();
    float endRadius = c.endRadius + c.endRadiusVar * rnd.uniformSigned();
    p.deltaRadius = (endRadius - p.radius) * inv;
    p.angle = angle;
    // Despite the field's name the value kept is in radians per second, because advance() adds it
    // straight to the angle in radians.
    p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rnd.uniformSigned()) * kDegToRad;
    SinCos turn = sinCos(p.angle);
    // The minus signs put the particle opposite its angle: angle 0 with radius 50 starts at (-50,
    // 0). advance() uses the same formula, so the first step causes no jump.
    p.pos = Vec2(-turn.cos, -turn.sin) * p.radius;
  }
  particles_.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
  const ParticleConfig& c = config_;
  if (c.mode == ParticleEmitterMode::gravity) {
    Vec2 radial;
    float len = p.pos.length();
    // A particle exactly on the emitter has no outward direction, and dividing by its length would
    // give NaN. At (3, 4) the length is 5, so radial is (0.6, 0.8) and tangential is (-0.8, 0.6).
    if (len > 0) radial = p.pos / len;
    Vec2 tangential(-radial.y, radial.x);  // a quarter turn counter-clockwise
    Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + c.gravity;
    // The velocity changes first and the new velocity moves the particle. From rest, with gravity
    // -100 and a step of 0.1, the velocity becomes -10 and the particle moves by -1 in that same
    // step.
    p.dir += accel * dt;
    p.pos += p.dir * dt;
    // A particle standing still keeps its last rotation; atan2(0, 0) would turn it to 0.
    if (c.rotationIsDir && (p.dir.x != 0 || p.dir.y != 0)) p.rotation = -std::atan2(p.dir.y, p.dir.x) * kRadToDeg;
  } else {
    p.angle += p.degreesPerSecond * dt;
    p.radius += p.deltaRadius * dt;
    SinCos turn = sinCos(p.angle);
    p.pos = Vec2(-turn.cos, -turn.sin) * p.radius;
  }
  p.color.r += p.deltaColor.r * dt;
  p.color.g += p.deltaColor.g * dt;
  p.color.b += p.deltaColor.b * dt;
  p.color.a += p.deltaColor.a * dt;
  p.size = std::max(0.0f, p.size + p.deltaSize * dt);
  // Where the direction of travel sets the rotation, the spin must not be added on top of it.
  if (!c.rotationIsDir || c.mode != ParticleEmitterMode::gravity) p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
  // A step of zero or less is ignored, so particles never grow younger and the saved emission time
  // never runs backwards.
  if (!loaded_ || dt <= 0) return;
  const ParticleConfig& c = config_;
  // The living age first, so the places of those that die are filled in this same frame. New
  // particles are drawn where they were emitted, and age from the next frame on: a particle
  // lives as many frames as its lifespan holds.
  for (auto& p : particles_) {
    p.timeToLive -= dt;
    if (p.timeToLive > 0) advance(p, dt);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.timeToLive <= 0; });
  // Placed after the ageing so that a stopped system still lets its live particles finish.
  if (!active_) return;
  // Only the part of this frame that lies within the duration emits.
  double budget = c.duration < 0 ? dt : std::clamp(c.duration - elapsed_, 0.0, double(dt));
  // The budget is in seconds: with duration 1, elapsed 0.95 and a step of 0.1, only 0.05 remains,
  // which at 100 particles a second is 5 particles. An endless system uses the whole step.
  if (c.emissionRate > 0 && budget > 0) {
    double interval = 1.0 / c.emissionRate;
    // The counter holds saved time, not a number of particles, so slow rates work across frames:
    // at 40 a second the interval is 0.025, and with steps of 0.016 the first frame emits none,
    // the second emits one and keeps 0.007.
    emitCounter_ += budget;
    // setConfig() keeps maxParticles at 0 or more, so the conversion to an unsigned size cannot
    // wrap round to a huge number.
    auto max = std::min(static_cast<std::size_t>(c.maxParticles), kMostLiveParticles);
    int emitted = 0;
    // The 1e-9 absorbs rounding, so that steps which should add up to exactly one interval do not
    // emit a frame late.
    if (particles_.size() < max && emitCounter_ + 1e-9 >= interval) {
      // Worked out once and only when something is due; the particles of one frame share this
      // origin.
      Vec2 origin = currentOrigin();
      while (particles_.size() < max && emitted < kMostEmittedPerFrame && emitCounter_ + 1e-9 >= interval) {
        emit(origin);
        emitCounter_ -= interval;
        ++emitted;
      }
    }
    // A full system, or one that emitted all a frame may, does not save up particles for later.
    if (particles_.size() >= max || emitted >= kMostEmittedPerFrame) emitCounter_ = std::min(emitCounter_, interval);
  }
  // Added after emitting, because the budget above needs the time at which this frame began. A
  // duration of 0 thus has no budget and stops at its first update without emitting.
  elapsed_ += dt;
  if (c.duration >= 0 && elapsed_ >= c.duration) stopSystem();
}

// Only the origin goes through the matrix; the offset is already in the node's units and axes. For
// a free particle born at world x 100 with offset 10, and a node since moved to 150 without
// turning or scaling, the result is -50 + 10 = -40, which is still world x 110.
Vec2 ParticleSystem::localPosition(const Particle& p, const Affine& originToNode) const {
  if (config_.positionType == ParticlePositionType::grouped) return p.pos;
  return originToNode.apply(p.origin) + p.pos;
}

std::vector<Vec2> ParticleSystem::particlePositions() const {
  Affine originToNode;
  // The inverse is the same for the whole system, so it is taken once before the loop. Grouped
  // leaves the matrix unused, since localPosition() returns the offset directly.
  if (config_.positionType == ParticlePositionType::free) originToNode = getWorldToNodeTransform();
  if (config_.positionType == ParticlePositionType::relative) originToNode = getNodeToParentTransform().inverse();
  std::vector<Vec2> out;
  out.reserve(particles_.size());
  for (const auto& p : particles_) out.push_back(localPosition(p, originToNode));
  return out;
}

void ParticleSystem::draw(Renderer& renderer, const Affine& nodeToWorld) {
  if (particles_.empty()) return;
  Affine originToNode;
  if (config_.positionType == ParticlePositionType::free) originToNode = getWorldToNodeTransform();
  if (config_.positionType == ParticlePositionType::relative) originToNode = getNodeToParentTransform().inverse();
  BlendMode blend = config_.blend() == ParticleBlend::additive ? BlendMode::additive : BlendMode::normal;
  float nodeAlpha = getOpacity() / 255.0f;
  Color3B tintOfNode = getColor();
  // Scales a 0..1 value to a byte with the node's tint as the upper end: 0.5 with a tint of 200
  // gives 100. Clamping first keeps the result within a byte, as colours can drift slightly
  // outside 0..1 while advance() adds up their changes.
  auto channel = [](float v, std::uint8_t scale) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * scale));
  };
  Rect source;
  if (texture_) source = Rect(0, 0, static_cast<float>(texture_->width), static_cast<float>(texture_->height));
  // Converted to a pointer to const once here; passing texture_ itself would create a temporary
  // shared_ptr for each particle.
  std::shared_ptr<const Texture> texture = texture_;
  // Pixels per unit of the particle's square: the node's scale on screen.
  const double pixelsPerArea = std::abs(double(nodeToWorld.a) * nodeToWorld.d - double(nodeToWorld.b) * nodeToWorld.c);
  double pixels = 0;
  for (const auto& p : particles_) {
    if (p.size <= 0) continue;
    float alpha = clamp01(p.color.a) * nodeAlpha;
    if (alpha <= 0) continue;
    // Invisible particles have been skipped by now and cost nothing. A particle of size 100 on a
    // node scaled by 2 counts 40,000 pixels, so 400 of them reach the limit exactly and the 401st
    // ends the drawing.
    pixels += double(p.size) * p.size * pixelsPerArea;
    if (pixels > kMostPixelsDrawn) break;
    Vec2 at = localPosition(p, originToNode);
    // The particle's own square: centred on it, turned clockwise by its rotation.
    float rad = p.rotation * kDegToRad;
    auto [sn, cs] = sinCos(rad);
    Affine place{cs, -sn, sn, cs, at.x, at.y};
    // The square is turned about its own centre and put in place first; the node's transform then
    // acts on the result, so the node's scale and rotation carry over to each particle.
    Affine toWorld = nodeToWorld * place;
    float half = p.size * 0.5f;
    Rect local(-half, -half, p.size, p.size);
    if (texture) {
      // Colour and opacity go to drawTexture separately, not multiplied together as they are for
      // the plain square below.
      Color3B tint{channel(p.color.r, tintOfNode.r), channel(p.color.g, tintOfNode.g),
                   channel(p.color.b, tintOfNode.b)};
      renderer.drawTexture(texture, source, local, toWorld, tint, channel(alpha, 255), blend);
    } else {
      // No picture: a plain square of the particle's colour, premultiplied.
      std::uint8_t a = channel(alpha, 255);
      // Red 0.8 at alpha 0.5 under a full tint gives 0.8 * 0.5 * 255 = 102. Only the colour
      // channels take the node's tint; its opacity is already part of alpha.
      Color4B c{channel(p.color.r * alpha, tintOfNode.r), channel(p.color.g * alpha, tintOfNode.g),
                channel(p.color.b * alpha, tintOfNode.b), a};
      renderer.fillRect(local, toWorld, c, blend);
    }
  }
}

// The functions capture nothing and ask core() each time they are called, so they hold no
// reference to an engine service. Reading and reporting use the same key, "particles:" plus the
// full path, and it must stay the same in both for a reported file to be left unread later.
ParticleAssets ParticleAssets::fromEngine() {
  ParticleAssets a;
  a.readFile = [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    CoreContext& engine = core();
    Paths& paths = engine.service<Paths>();
    std::string path = paths.fullPathForFilename(name);
    if (engine.wasReported("particles:" + path)) return std::nullopt;  // named already
    auto bytes = paths.readFile(path);
    // Marks the path so that the next system built from this file returns early above instead of
    // trying the read again.
    if (!bytes) engine.firstReport("particles:" + path);
    return bytes;
  };
  a.report = [](const std::string& file, const std::string& message) {
    CoreContext& engine = core();
    if (engine.firstReport("particles:" + engine.service<Paths>().fullPathForFilename(file))) log::error(message);
  };
  a.loadTexture = [](const std::string& name) { return core().service<TextureCache>().addImage(name); };
  a.decodeTexture = [](std::span<const std::uint8_t> png, const std::string& name) {
    return core().service<TextureCache>().addImageFromMemory(png, name);
  };
  return a;
}

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  return create(plistFile, ParticleAssets::fromEngine());
}

}  // namespace eng
