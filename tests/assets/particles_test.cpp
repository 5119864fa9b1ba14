// Particle files are conventional property lists that emit what their use needs.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>

#include "asset_source.hpp"

namespace ag::test {
namespace {

struct Plist {
  std::map<std::string, std::string> values;
  // Throws if the key is absent or its text does not start with a number, so a test should first
  // assert that the key is there.
  double num(const std::string& k) const { return std::stod(values.at(k)); }
};

// Writes to error only on failure, so the caller must pass a valid pointer to an empty string and
// check it before using the values.
Plist readPlist(const std::string& name, std::string* error) {
  Plist p;
  pugi::xml_document doc;
  if (!doc.load_file(assetPath(name).c_str())) {
    *error = name + " is not XML";
    return p;
  }
  pugi::xml_node dict = doc.child("plist").child("dict");
  if (!dict) {
    *error = name + " has no plist dict";
    return p;
  }
  for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
    // In a property list dictionary each key is followed by its value, so the next sibling is
    // taken whatever its type. A key "duration" followed by a real of 2 is stored as the text "2";
    // if a key occurs twice, the last one wins.
    pugi::xml_node v = k.next_sibling();
    p.values[k.text().get()] = v.text().get();
  }
  return p;
}

// What one effect in the game needs from its file; the limits are ranges, so a file can be tuned
// without changing the test.
struct Use {
  const char* file;
  double minDuration, maxDuration;  // -1 means endless
  bool additive;
  int minEmitted;                   // particles in one run (or in one second when endless)
};

void PrintTo(const Use& u, std::ostream* os) { *os << u.file; }

class ParticleFile : public ::testing::TestWithParam<Use> {};

TEST_P(ParticleFile, ParsesAndEmitsForItsUse) {
  Use u = GetParam();
  std::string err;
  Plist p = readPlist(u.file, &err);
  ASSERT_TRUE(err.empty()) << err;
  // Presence is asserted before any number is read, so a missing key is named here instead of
  // ending the test with an exception.
  for (const char* k : {"maxParticles", "duration", "emitterType", "particleLifespan", "particleLifespanVariance", "angle",
                        "angleVariance", "speed", "speedVariance", "gravityx", "gravityy", "startColorRed", "startColorGreen",
                        "startColorBlue", "startColorAlpha", "finishColorAlpha", "startParticleSize", "finishParticleSize",
                        "sourcePositionVariancex", "sourcePositionVariancey", "blendFuncSource", "blendFuncDestination",
                        "textureFileName"})
    ASSERT_TRUE(p.values.count(k)) << u.file << " lacks " << k;
  double dur = p.num("duration"), life = p.num("particleLifespan"), maxP = p.num("maxParticles");
  EXPECT_EQ(p.num("emitterType"), 0) << "gravity mode";
  EXPECT_GT(life, 0);
  EXPECT_GT(maxP, 0);
  if (u.maxDuration < 0) {
    EXPECT_EQ(dur, -1) << u.file << " must emit until stopped";
  } else {
    EXPECT_GE(dur, u.minDuration) << u.file;
    EXPECT_LE(dur, u.maxDuration) << u.file;
  }
  // A full set of particles is emitted over one lifespan. With 100 particles living 2 seconds the
  // rate is 50 a second, so a run of 0.5 seconds emits 25. An endless emitter is judged by one
  // second.
  double rate = maxP / life, emitted = rate * (dur > 0 ? dur : 1.0);
  EXPECT_GE(emitted, u.minEmitted) << u.file << " emits too few particles";
  // A destination factor of 1 is GL_ONE, which adds the particle to what lies behind it. The
  // comparison works both ways: a file that should not be additive fails if it has this factor.
  EXPECT_EQ(p.num("blendFuncDestination") == 1, u.additive) << u.file;
  Picture tex = Picture::load(assetPath(p.values["textureFileName"]), &err);
  EXPECT_TRUE(tex.valid()) << u.file << ": " << err;
}

INSTANTIATE_TEST_SUITE_P(All, ParticleFile,
                         ::testing::Values(Use{"boomLizi.plist", 0.05, 0.5, true, 30}, Use{"boom.plist", 0.2, 1.0, false, 20},
                                           Use{"Complete_Particle.plist", 2.0, 6.0, false, 200},
                                           Use{"Blue_Wire.plist", -1, -1, true, 100}));

TEST(Particles, ConfettiRainsFromAboveAcrossTheWholeScreen) {
  std::string err;
  Plist p = readPlist("Complete_Particle.plist", &err);
  ASSERT_TRUE(err.empty()) << err;
  // It starts at (568, 800): the spread must reach both edges of a 19.5:9 frame (about 1387 wide).
  EXPECT_GE(p.num("sourcePositionVariancex"), 1387 / 2.0);
  EXPECT_LT(p.num("gravityy"), 0);
  // An angle of 270 degrees points straight down, in line with the negative gravity.
  EXPECT_NEAR(p.num("angle"), 270, 30);
  // It must fall well below the bottom of a 4:3 frame (about 906 units down) within its life.
  double t = p.num("particleLifespan"), v = p.num("speed"), g = -p.num("gravityy");
  // Distance fallen from a downward start: a speed of 100 and gravity of 100 over 4 seconds give
  // 400 + 800 = 1200, which passes the limit of 1066.
  EXPECT_GT(v * t + 0.5 * g * t * t, 906 + 160);
}

}  // namespace
}  // namespace ag::test
