// The four particle effects, written as the XML property lists particle editors write, and the
// white textures they name (each particle tints its texture with its colour).
#include <cmath>
#include <cstdio>
#include <map>

#include "draw.hpp"
#include "gen.hpp"

namespace ag {
namespace {

// The settings of one effect, which plist() turns into a file. An effect sets just what differs
// from these defaults. The Var fields are spreads to either side of their value: a startSize of 38
// with a startSizeVar of 14 means sizes from 24 to 52.
struct Emitter {
  std::string texture;
  double maxParticles = 100, duration = 0.2;  // duration -1: endless
  int emitterType = 0;                        // 0 gravity, 1 radius
  double life = 1, lifeVar = 0, angle = 90, angleVar = 0, speed = 100, speedVar = 0;
  double gravityx = 0, gravityy = 0, radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0, tangentialAccelVar = 0;
  double posVarX = 0, posVarY = 0;
  double startSize = 20, startSizeVar = 0, finishSize = 10, finishSizeVar = 0;
  double rotStart = 0, rotStartVar = 0, rotEnd = 0, rotEndVar = 0;
  // Red, green, blue and alpha from 0 to 1, in the order of the ch table in plist(). By default a
  // particle starts as opaque white and fades to nothing.
  double start[4] = {1, 1, 1, 1}, startVar[4] = {0, 0, 0, 0}, finish[4] = {1, 1, 1, 0}, finishVar[4] = {0, 0, 0, 0};
  int blendSrc = 770, blendDst = 771;
};

// Six significant digits without trailing zeros: 0.15 gives "0.15", 300 gives "300" and -1 gives
// "-1". The longest such result fits easily in 32 bytes. The decimal point follows the C locale,
// so a locale with a decimal comma would change the files.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// Builds the whole property list as bytes. The name and the texture go in unescaped, so they must
// not contain characters that XML reserves, such as & or <.
std::vector<unsigned char> plist(const std::string& name, const Emitter& e) {
  // keys in alphabetical order, as the editors write them
  std::map<std::string, std::string> real, integer;
  const char* ch[4] = {"Red", "Green", "Blue", "Alpha"};
  for (int i = 0; i < 4; ++i) {
    real[std::string("startColor") + ch[i]] = num(e.start[i]);
    real[std::string("startColorVariance") + ch[i]] = num(e.startVar[i]);
    real[std::string("finishColor") + ch[i]] = num(e.finish[i]);
    real[std::string("finishColorVariance") + ch[i]] = num(e.finishVar[i]);
  }
  real["angle"] = num(e.angle);
  real["angleVariance"] = num(e.angleVar);
  real["duration"] = num(e.duration);
  // The type is written as a real like the other numbers; just the two blend factors go out as
  // integers.
  real["emitterType"] = num(e.emitterType);
  real["finishParticleSize"] = num(e.finishSize);
  real["finishParticleSizeVariance"] = num(e.finishSizeVar);
  real["gravityx"] = num(e.gravityx);
  real["gravityy"] = num(e.gravityy);
  real["maxParticles"] = num(e.maxParticles);
  // The radius settings, here and in the rotatePerSecond keys, are fixed at zero because the
  // emitters below all keep type 0. An emitter of type 1 would need fields for them.
  real["maxRadius"] = "0";
  real["maxRadiusVariance"] = "0";
  real["minRadius"] = "0";
  real["minRadiusVariance"] = "0";
  real["particleLifespan"] = num(e.life);
  real["particleLifespanVariance"] = num(e.lifeVar);
  real["radialAccelVariance"] = num(e.radialAccelVar);
  real["radialAcceleration"] = num(e.radialAccel);
  real["rotatePerSecond"] = "0";
  real["rotatePerSecondVariance"] = "0";
  real["rotationEnd"] = num(e.rotEnd);
  real["rotationEndVariance"] = num(e.rotEndVar);
  real["rotationStart"] = num(e.rotStart);
  real["rotationStartVariance"] = num(e.rotStartVar);
  real["sourcePositionVariancex"] = num(e.posVarX);
  real["sourcePositionVariancey"] = num(e.posVarY);
  // The source sits at the origin, so the position variances spread the particles evenly around
  // the place where the effect is put.
  real["sourcePositionx"] = "0";
  real["sourcePositiony"] = "0";
  real["speed"] = num(e.speed);
  real["speedVariance"] = num(e.speedVar);
  real["startParticleSize"] = num(e.startSize);
  real["startParticleSizeVariance"] = num(e.startSizeVar);
  real["tangentialAccelVariance"] = num(e.tangentialAccelVar);
  real["tangentialAcceleration"] = num(e.tangentialAccel);
  integer["blendFuncDestination"] = std::to_string(e.blendDst);
  integer["blendFuncSource"] = std::to_string(e.blendSrc);
  // Merging into one map sorts reals, integers and strings together by key. The order is by
  // character code, with capitals first, so "radialAccelVariance" comes before
  // "radialAcceleration".
  std::map<std::string, std::string> all;
  for (auto& [k, v] : real) all[k] = "\t<real>" + v + "</real>\n";
  for (auto& [k, v] : integer) all[k] = "\t<integer>" + v + "</integer>\n";
  all["configName"] = "\t<string>" + name + "</string>\n";
  all["textureFileName"] = "\t<string>" + e.texture + "</string>\n";
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (auto& [k, v] : all) s += "\t<key>" + k + "</key>\n" + v;
  s += "</dict>\n</plist>\n";
  return {s.begin(), s.end()};
}

Picture starTexture() {
  int S = 64;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  // A faint halo, half opaque in the middle and clear at the texture's edge, goes down first. The
  // solid star on top reaches 0.46 * 64, about 29 of the 32 pixels to the edge, so its points are
  // not cut off.
  circle(cr, S / 2.0, S / 2.0, S / 2.0);
  setPattern(cr, radial(S / 2.0, S / 2.0, 0, S / 2.0, {{0, {1, 1, 1, 0.5}}, {1, {1, 1, 1, 0}}}));
  cairo_fill(cr);
  star(cr, S / 2.0, S / 2.0, 5, S * 0.46, S * 0.2, -90, 0.1);
  setCol(cr, pal::white);
  cairo_fill(cr);
  return cv.finish();
}

Picture smokeTexture() {
  int S = 128;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  // The seed is fixed so that the puffs do not change from run to run. The numbers are drawn in
  // the order x, y, r, and reordering them would give a different picture.
  Rng rng(99);
  for (int i = 0; i < 6; ++i) {
    // A puff reaches at most 22 + 40 = 62 pixels from the middle along either axis, within the 64
    // available, so the cloud has no straight cut edges.
    double x = S / 2.0 + rng.range(-22, 22), y = S / 2.0 + rng.range(-22, 22), r = rng.range(26, 40);
    circle(cr, x, y, r);
    setPattern(cr, radial(x, y, 0, r, {{0, {1, 1, 1, 0.55}}, {1, {1, 1, 1, 0}}}));
    cairo_fill(cr);
  }
  return cv.finish();
}

Picture sparkTexture() {
  int S = 32;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  circle(cr, S / 2.0, S / 2.0, S / 2.0);
  // The core stays nearly opaque for the first quarter of the radius (4 of 16 pixels) and then
  // fades evenly to nothing at the rim.
  setPattern(cr, radial(S / 2.0, S / 2.0, 0, S / 2.0, {{0, {1, 1, 1, 1}}, {0.25, {1, 1, 1, 0.9}}, {1, {1, 1, 1, 0}}}));
  cairo_fill(cr);
  return cv.finish();
}

Picture confettiTexture() {
  int W = 24, H = 24;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // A strip of 20 by 10 pixels, centred in the square so that it spins about its own middle. An
  // emitter has one size for both sides, so the oblong shape has to come from the clear space
  // around it.
  roundRect(cr, 2, 7, W - 4, H - 14, 3);
  setCol(cr, pal::white);
  cairo_fill(cr);
  return cv.finish();
}

}  // namespace

// One job writes both the textures and the effects. The texture name in each emitter must match a
// picture saved here, as the property list carries the name and not the image.
void particleJobs(Jobs& jobs) {
  jobs.push_back({"particles", [](Output& out) {
                    out.picture("particle_star.png", starTexture());
                    out.picture("particle_smoke.png", smokeTexture());
                    out.picture("particle_spark.png", sparkTexture());
                    out.picture("particle_confetti.png", confettiTexture());

                    Emitter lizi;  // a short bright star burst
                    lizi.texture = "particle_star.png";
                    lizi.maxParticles = 300;  // the rate (max / life) puts about 60 stars into 0.15 s
                    lizi.duration = 0.15;
                    lizi.life = 0.7, lizi.lifeVar = 0.25;
                    // An angle of 90 with a spread of 180 covers the full circle. At average speed
                    // a star flies 260 * 0.7 = 182 units in its life, while gravity pulls it down
                    // by 0.5 * 320 * 0.49, about 78.
                    lizi.angle = 90, lizi.angleVar = 180, lizi.speed = 260, lizi.speedVar = 90;
                    lizi.gravityy = -320;
                    lizi.startSize = 38, lizi.startSizeVar = 14, lizi.finishSize = 8, lizi.finishSizeVar = 4;
                    // The start angle lies between -180 and 180 and the end angle between 180 and
                    // 540, so a star makes one full turn on average and does not spin backwards.
                    lizi.rotStartVar = 180, lizi.rotEnd = 360, lizi.rotEndVar = 180;
                    // Green varies from 0.8 to 1 and blue from 0 to 0.9, so the stars range from
                    // strong yellow to nearly white before turning pink and fading.
                    double liziStart[4] = {1, 0.9, 0.45, 1}, liziVar[4] = {0, 0.1, 0.45, 0}, liziEnd[4] = {1, 0.55, 0.8, 0};
                    std::copy(liziStart, liziStart + 4, lizi.start);
                    std::copy(liziVar, liziVar + 4, lizi.startVar);
                    std::copy(liziEnd, liziEnd + 4, lizi.finish);
                    // The source factor repeats the default; the change is the destination, 1
                    // instead of 771, as for the wire sparks.
                    lizi.blendSrc = 770, lizi.blendDst = 1;
                    out.file("boomLizi.plist", plist("boomLizi", lizi));

                    Emitter boom;  // crash smoke with glowing sparks, shown at scale 0.35
                    boom.texture = "particle_smoke.png";
                    // By the same rate rule, 90 / 1.3 * 0.6 gives about 42 puffs in all.
                    boom.maxParticles = 90;
                    boom.duration = 0.6;
                    boom.life = 1.3, boom.lifeVar = 0.4;
                    boom.angle = 90, boom.angleVar = 180, boom.speed = 420, boom.speedVar = 160;
                    // Gravity points up here, unlike in the other effects, so the smoke rises,
                    // while the negative radial pull slows its spread from the centre.
                    boom.gravityy = 160, boom.radialAccel = -120;
                    boom.posVarX = 40, boom.posVarY = 40;
                    // At the scale of 0.35 an average puff grows from 70 to 126 units across.
                    boom.startSize = 200, boom.startSizeVar = 70, boom.finishSize = 360, boom.finishSizeVar = 80;
                    boom.rotStartVar = 180, boom.rotEnd = 90, boom.rotEndVar = 90;
                    double bs[4] = {1, 0.72, 0.3, 1}, bv[4] = {0, 0.2, 0.2, 0}, be[4] = {0.45, 0.45, 0.5, 0}, bev[4] = {0.1, 0.1, 0.1, 0};
                    std::copy(bs, bs + 4, boom.start);
                    std::copy(bv, bv + 4, boom.startVar);
                    std::copy(be, be + 4, boom.finish);
                    std::copy(bev, bev + 4, boom.finishVar);
                    out.file("boom.plist", plist("boom", boom));

                    Emitter confetti;  // rains over the whole screen from above for three seconds
                    confetti.texture = "particle_confetti.png";
                    // 600 / 5 = 120 pieces a second, so about 360 over the three seconds. The last
                    // ones can live 6.2 seconds, so the effect may run for about 9 seconds in
                    // total.
                    confetti.maxParticles = 600;
                    confetti.duration = 3.0;
                    confetti.life = 5.0, confetti.lifeVar = 1.2;
                    confetti.angle = 270, confetti.angleVar = 25, confetti.speed = 170, confetti.speedVar = 70;
                    confetti.gravityy = -110, confetti.gravityx = 0;
                    confetti.tangentialAccelVar = 40;
                    // The pieces start across 1440 units, 720 to either side of the source.
                    confetti.posVarX = 720, confetti.posVarY = 30;
                    confetti.startSize = 26, confetti.startSizeVar = 8, confetti.finishSize = 22, confetti.finishSizeVar = 8;
                    confetti.rotStartVar = 180, confetti.rotEnd = 540, confetti.rotEndVar = 360;
                    // Red, green and blue each range from 0.2 to 1, which gives the mix of
                    // colours. The final alpha of 0.9 keeps the paper nearly opaque to the end
                    // instead of fading it out.
                    double cs[4] = {0.6, 0.6, 0.6, 1}, cvv[4] = {0.4, 0.4, 0.4, 0}, ce[4] = {0.6, 0.6, 0.6, 0.9}, cev[4] = {0.4, 0.4, 0.4, 0};
                    std::copy(cs, cs + 4, confetti.start);
                    std::copy(cvv, cvv + 4, confetti.startVar);
                    std::copy(ce, ce + 4, confetti.finish);
                    std::copy(cev, cev + 4, confetti.finishVar);
                    out.file("Complete_Particle.plist", plist("Complete_Particle", confetti));

                    Emitter wire;  // blue electric sparks at one point, until stopped
                    wire.texture = "particle_spark.png";
                    wire.maxParticles = 120;
                    wire.duration = -1;
                    // Lives of 0.2 to 0.5 seconds keep the sparks close to their point. The rate
                    // of 120 / 0.35, about 343 a second, replaces them as they die and holds
                    // roughly 120 alive.
                    wire.life = 0.35, wire.lifeVar = 0.15;
                    wire.angle = 90, wire.angleVar = 180, wire.speed = 230, wire.speedVar = 110;
                    wire.gravityy = -420;
                    wire.startSize = 16, wire.startSizeVar = 6, wire.finishSize = 3, wire.finishSizeVar = 2;
                    double ws[4] = {0.45, 0.85, 1, 1}, wv[4] = {0.2, 0.1, 0, 0}, we[4] = {0.2, 0.4, 1, 0};
                    std::copy(ws, ws + 4, wire.start);
                    std::copy(wv, wv + 4, wire.startVar);
                    std::copy(we, we + 4, wire.finish);
                    wire.blendSrc = 770, wire.blendDst = 1;
                    out.file("Blue_Wire.plist", plist("Blue_Wire", wire));
                  }});
}

}  // namespace ag
