// Reading particle files: the property-list reader, base64, the embedded-image packing and the
// particle description built from a dictionary.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/media/property_list.h"
#include "engine/render/particle_system.h"

using namespace eng;

namespace {

// Copies the bytes one for one into a string, so a test can compare them with a literal and a
// failure prints readable text.
std::string bytesText(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(PropertyListTest, ReadsEveryValueTypeInFileOrder) {
  // The text packs in the awkward spellings: an entity, an exponent, a number padded with spaces,
  // base64 broken across indented lines, a CDATA section, and the key count written twice, first
  // as -12 and later as 40.
  auto v = parsePropertyList(wrap(R"(<dict>
    <key>name</key><string>spark &amp; glow</string>
    <key>count</key><integer>-12</integer>
    <key>ratio</key><real>0.25</real>
    <key>exp</key><real>1e3</real>
    <key>asText</key><string> 7.5 </string>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>aGVs
      bG8=</data>
    <key>when</key><date>2024-01-02T03:04:05Z</date>
    <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
    <key>inner</key><dict><key>deep</key><string><![CDATA[<raw>]]></string></dict>
    <key>count</key><integer>40</integer>
  </dict>)"));
  ASSERT_TRUE(v);
  const PlistDict* d = v->asDict();
  ASSERT_TRUE(d);
  // Only file order puts name first; entries sorted by key would begin with asText.
  EXPECT_EQ(d->entries().front().first, "name");
  EXPECT_EQ(*d->find("name")->asString(), "spark & glow");
  EXPECT_EQ(*d->find("count")->asNumber(), 40) << "a repeated key: the later value counts";
  EXPECT_EQ(*d->find("ratio")->asNumber(), 0.25);
  EXPECT_EQ(*d->find("exp")->asNumber(), 1000);
  EXPECT_EQ(*d->find("asText")->asNumber(), 7.5) << "editors sometimes write numbers as strings";
  EXPECT_EQ(*d->find("on")->asNumber(), 1);
  EXPECT_EQ(*d->find("off")->asNumber(), 0);
  // The two halves decode as aGVs to "hel" and bG8= to "lo", so the newline and indentation
  // between them must be skipped, not treated as bad characters.
  EXPECT_EQ(bytesText(*d->find("blob")->asData()), "hello");
  EXPECT_EQ(*d->find("when")->asString(), "2024-01-02T03:04:05Z");
  const PlistArray* list = d->find("list")->asArray();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  // Compared without dereferencing: an empty optional simply differs from 1 and fails the check,
  // where a dereference would be undefined.
  EXPECT_EQ((*list)[0].asNumber(), 1);
  EXPECT_EQ(*(*list)[1].asString(), "two");
  // A string gives a number only when its text is one: " 7.5 " above converts, "two" yields
  // nothing.
  EXPECT_FALSE((*list)[1].asNumber());
  EXPECT_TRUE((*list)[2].asDict()->empty());
  EXPECT_EQ(*d->find("inner")->asDict()->find("deep")->asString(), "<raw>");
  // A missing key gives a null pointer, so the chained lookups above rely on their keys being
  // present in the text.
  EXPECT_EQ(d->find("missing"), nullptr);
  EXPECT_FALSE(d->find("list")->asNumber());
}

// Neither the XML declaration nor the plist element is required: a dict as the root element is
// read as the document's value.
TEST(PropertyListTest, AcceptsABareDictionaryAsTheDocument) {
  auto v = parsePropertyList("<dict><key>a</key><real>2</real></dict>");
  ASSERT_TRUE(v);
  EXPECT_EQ(*v->asDict()->find("a")->asNumber(), 2);
}

// Every opening tag gets its closing tag, so the XML stays well formed at any depth and the
// nesting itself is the only thing left to refuse.
std::string nestedArrays(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s;
}

// Each case must return nothing and also fill in a reason containing the given fragment. The first
// three fail as XML; the rest are well-formed XML that breaks a property-list rule, so the reason
// has to name the element, key or value at fault.
TEST(PropertyListTest, DamagedDocumentsAreRefusedWithAReason) {
  struct Case {
    const char* what;
    std::string xml;
    const char* reasonHas;
  } cases[] = {
      {"cut off", wrap("<dict><key>a</key><real>1</real>"), "XML error"},
      {"not XML", "just some words", "XML error"},
      {"empty", "", "XML error"},
      {"empty plist", wrap(""), "empty"},
      {"two values", wrap("<dict/><dict/>"), "more than one"},
      {"key without value", wrap("<dict><key>a</key></dict>"), "<key>a</key> has no value"},
      {"two keys in a row", wrap("<dict><key>a</key><key>b</key><real>1</real></dict>"), "<key>a</key>"},
      {"value without key", wrap("<dict><real>1</real></dict>"), "without a <key>"},
      {"unknown element", wrap("<dict><key>a</key><float>1</float></dict>"), "<float>"},
      {"integer with a fraction", wrap("<dict><key>a</key><integer>1.5</integer></dict>"), "whole number"},
      {"real that is a word", wrap("<dict><key>a</key><real>fast</real></dict>"), "not a number"},
      {"data that is not base64", wrap("<dict><key>a</key><data>**</data></dict>"), "base64"},
      {"nested too deeply", wrap(nestedArrays(100)), "deeply"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parsePropertyList(c.xml, &error)) << c.what;
    EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  parsePropertyList("<plist>\n<dict>\n<key>a</key>\n<real>x</real></dict></plist>", &error);
  EXPECT_NE(error.find("line 4"), std::string::npos) << "the reason says where: " << error;
}

TEST(Base64Test, DecodesWithOrWithoutPaddingAndSkipsLineBreaks) {
  // Without padding the length still tells the byte count: "Zg" carries 12 bits, enough for one
  // byte, and "Zm8" carries 18, enough for two. In "+/8=" the indexes 62, 63 and 60 join to the
  // bits of fb ff, which exercises the last two letters of the alphabet.
  struct Case {
    const char* text;
    const char* bytes;
  } cases[] = {
      {"", ""},         {"Zg==", "f"},   {"Zm8=", "fo"},          {"Zm9v", "foo"},
      {"Zg", "f"},      {"Zm8", "fo"},   {"Zm9v\nYmFy\r\n", "foobar"}, {" +/8= ", "\xfb\xff"},
  };
  for (const auto& c : cases) {
    auto out = decodeBase64(c.text);
    ASSERT_TRUE(out) << c.text;
    EXPECT_EQ(bytesText(*out), c.bytes) << c.text;
  }
  // In order: a lone letter holds 6 bits, less than a byte; a stray character after a full group;
  // data after padding; a dash, which is not in this alphabet; and bytes outside ASCII, which are
  // negative where char is signed and so must not index a table directly.
  for (const char* bad : {"Z", "Zm9v!", "Zm=9", "Zm9v-", "\xc3\xa9"}) EXPECT_FALSE(decodeBase64(bad)) << bad;
}

// Joins three bytes into a 24-bit number and writes it as four 6-bit indexes, with = where input
// ran out. For the single byte 'f' (0x66) n is 0x660000, the indexes are 25 and 32, and the result
// is "Zg==".
std::string encodeBase64(const std::vector<std::uint8_t>& in) {
  const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    std::uint32_t n = in[i] << 16;
    if (i + 1 < in.size()) n |= in[i + 1] << 8;
    if (i + 2 < in.size()) n |= in[i + 2];
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    // The third letter needs a second input byte and the fourth needs a third one, so a last group
    // of one byte ends in two = signs and a group of two ends in one.
    out += i + 1 < in.size() ? abc[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? abc[n & 63] : '=';
  }
  return out;
}

// Compresses the whole input in one call. windowBits also picks the container by zlib's
// convention: 15 writes a zlib stream and 15 + 16 a gzip one, which is how the tests below get
// both kinds from the same bytes.
std::vector<std::uint8_t> deflateWith(const std::vector<std::uint8_t>& in, int windowBits) {
  // Zeroing the stream leaves its allocator pointers null, which tells zlib to use its own
  // allocation functions.
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // The buffer has to hold the complete result, because deflate is called just once with Z_FINISH
  // and there is no loop to collect more output.
  std::vector<std::uint8_t> out(deflateBound(&zs, in.size()) + 64);
  // zlib declares next_in without const by default, though deflate only reads from it, so the
  // caller's vector stays unchanged.
  zs.next_in = const_cast<std::uint8_t*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(EmbeddedImageTest, UnpacksGzipZlibAndPlainPngData) {
  // Not a whole picture: the unpacking must hand back exactly the bytes that were packed.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The values run through 0 to 250 and repeat after 251 bytes. The data therefore compresses
  // well, yet a lost or shifted byte still shows up in the comparison.
  for (int i = 0; i < 5000; ++i) png.push_back(static_cast<std::uint8_t>(i * 7 % 251));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> packed;
  } cases[] = {
      {"gzip, as editors write it", deflateWith(png, 15 + 16)},
      {"zlib", deflateWith(png, 15)},
      {"plain PNG", png},
  };
  // All three packings must lead back to the same bytes. The plain PNG case has no compression
  // layer, so unpacking has to recognise it and pass it through unchanged.
  for (const auto& c : cases) {
    std::string why;
    auto out = unpackEmbeddedImage(encodeBase64(c.packed), &why);
    ASSERT_TRUE(out) << c.what << ": " << why;
    EXPECT_EQ(*out, png) << c.what;
  }
}

TEST(EmbeddedImageTest, RefusesDataThatIsNotAPackedImage) {
  auto gz = deflateWith(std::vector<std::uint8_t>(3000, 'x'), 15 + 16);
  // The first half keeps a valid gzip header but loses the end of the stream, so the failure can
  // only be noticed by missing the stream's end.
  auto cut = std::vector<std::uint8_t>(gz.begin(), gz.begin() + gz.size() / 2);
  auto corrupt = gz;
  // The first 10 bytes, gzip's fixed header, stay intact. The data still looks like gzip, and the
  // damage is met only while inflating it.
  for (std::size_t i = 10; i < corrupt.size(); ++i) corrupt[i] ^= 0x5a;
  struct Case {
    const char* what;
    std::string text;
    const char* reasonHas;
  } cases[] = {
      {"not base64", "@@@", "base64"},
      {"empty", "", "empty"},
      {"neither gzip nor PNG", encodeBase64({'h', 'e', 'l', 'l', 'o'}), "inflate"},
      {"gzip cut short", encodeBase64(cut), "inflate"},
      {"gzip damaged", encodeBase64(corrupt), "inflate"},
  };
  // Text that is not base64 and text that decodes to nothing have reasons of their own. Bytes that
  // are neither PNG nor compressed, like "hello", are reported as an inflate failure, the same as
  // a cut or damaged stream.
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(unpackEmbeddedImage(c.text, &why)) << c.what;
    EXPECT_NE(why.find(c.reasonHas), std::string::npos) << c.what << ": " << why;
  }
}

TEST(EmbeddedImageTest, AnImageThatInflatesWithoutEndIsRefused) {
  // 80 MB of zeros packs into a few hundred kilobytes: far more than any particle picture.
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // One block of 1 MiB of zeros is fed in again on each round, so the test never holds the 80 MiB
  // itself, only the packed result in out.
  std::vector<std::uint8_t> zeros(1 << 20, 0), out;
  std::vector<std::uint8_t> chunk(1 << 16);
  for (int i = 0; i < 80; ++i) {
    zs.next_in = zeros.data();
    zs.avail_in = static_cast<uInt>(zeros.size());
    // A completely filled chunk may mean deflate has more output waiting, so it is called again
    // until it leaves room. Going on to the next input block too early would overwrite input that
    // has not been consumed.
    do {
      zs.next_out = chunk.data();
      zs.avail_out = static_cast<uInt>(chunk.size());
      // Z_FINISH goes with the last block only; it flushes what is pending and writes the gzip
      // trailer. The stream is thus complete and valid, and its inflated size is the sole ground
      // for refusing it.
      deflate(&zs, i == 79 ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  std::string why;
  EXPECT_FALSE(unpackEmbeddedImage(encodeBase64(out), &why));
  EXPECT_NE(why.find("beyond"), std::string::npos) << why;
}

// --- the particle description ---

const char* kFixture = R"(<dict>
  <key>emitterType</key><real>0</real>
  <key>duration</key><real>-1</real>
  <key>maxParticles</key><real>120</real>
  <key>particleLifespan</key><real>1.5</real>
  <key>particleLifespanVariance</key><real>0.25</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>20</real>
  <key>speed</key><real>150</real>
  <key>speedVariance</key><real>30</real>
  <key>gravityx</key><real>5</real>
  <key>gravityy</key><real>-300</real>
  <key>radialAcceleration</key><real>-10</real>
  <key>radialAccelVariance</key><real>2</real>
  <key>tangentialAcceleration</key><real>12</real>
  <key>tangentialAccelVariance</key><real>3</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.5</real>
  <key>startColorBlue</key><real>0.25</real>
  <key>startColorAlpha</key><real>0.9</real>
  <key>startColorVarianceRed</key><real>0.1</real>
  <key>startColorVarianceAlpha</key><real>0.05</real>
  <key>finishColorRed</key><real>0.2</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>finishColorVarianceBlue</key><real>0.3</real>
  <key>startParticleSize</key><real>32</real>
  <key>startParticleSizeVariance</key><real>8</real>
  <key>finishParticleSize</key><real>-1</real>
  <key>finishParticleSizeVariance</key><real>0</real>
  <key>rotationStart</key><real>10</real>
  <key>rotationStartVariance</key><real>5</real>
  <key>rotationEnd</key><real>370</real>
  <key>rotationEndVariance</key><real>15</real>
  <key>sourcePositionx</key><real>160</real>
  <key>sourcePositiony</key><real>240</real>
  <key>sourcePositionVariancex</key><real>40</real>
  <key>sourcePositionVariancey</key><real>6</real>
  <key>maxRadius</key><real>100</real>
  <key>maxRadiusVariance</key><real>10</real>
  <key>minRadius</key><real>4</real>
  <key>rotatePerSecond</key><real>45</real>
  <key>rotatePerSecondVariance</key><real>9</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>1</integer>
  <key>positionType</key><string>2</string>
  <key>textureFileName</key><string>spark.png</string>
  <key>textureImageData</key><string>H4sIAAAAAAAAAw==</string>
</dict>)";

TEST(ParticleConfigTest, TheFixtureGivesTheValuesItWrites) {
  auto plist = parsePropertyList(wrap(kFixture));
  ASSERT_TRUE(plist);
  std::string why;
  // Parsing the text and building the description are separate steps: the first knows XML and
  // value types, the second knows the particle keys, their ranges and the defaults for absent
  // ones.
  auto c = particleConfigFromPlist(*plist, &why);
  ASSERT_TRUE(c) << why;
  EXPECT_EQ(c->mode, ParticleEmitterMode::gravity);
  EXPECT_EQ(c->duration, -1);
  EXPECT_EQ(c->maxParticles, 120);
  // The fixture has no emissionRate key, so the rate is derived: 120 particles over a life of 1.5
  // s gives 80 a second.
  EXPECT_FLOAT_EQ(c->emissionRate, 80) << "maxParticles / particleLifespan";
  EXPECT_EQ(c->life, 1.5f);
  EXPECT_EQ(c->lifeVar, 0.25f);
  EXPECT_EQ(c->angle, 90);
  EXPECT_EQ(c->angleVar, 20);
  EXPECT_EQ(c->speed, 150);
  EXPECT_EQ(c->speedVar, 30);
  EXPECT_EQ(c->gravity, Vec2(5, -300));
  EXPECT_EQ(c->radialAccel, -10);
  EXPECT_EQ(c->radialAccelVar, 2);
  EXPECT_EQ(c->tangentialAccel, 12);
  EXPECT_EQ(c->tangentialAccelVar, 3);
  EXPECT_EQ(c->startColor.r, 1);
  EXPECT_EQ(c->startColor.g, 0.5f);
  EXPECT_EQ(c->startColor.b, 0.25f);
  // 0.9 has no exact binary form, so the float field must be compared with a float literal; the
  // double 0.9 would not be equal to it.
  EXPECT_EQ(c->startColor.a, 0.9f);
  EXPECT_EQ(c->startColorVar.r, 0.1f);
  EXPECT_EQ(c->startColorVar.g, 0) << "an absent key keeps 0";
  EXPECT_EQ(c->startColorVar.a, 0.05f);
  EXPECT_EQ(c->endColor.r, 0.2f);
  EXPECT_EQ(c->endColor.a, 0);
  EXPECT_EQ(c->endColorVar.b, 0.3f);
  EXPECT_EQ(c->startSize, 32);
  EXPECT_EQ(c->startSizeVar, 8);
  // The negative size is passed through as written; the reader does not replace it with another
  // value.
  EXPECT_EQ(c->endSize, -1);
  EXPECT_EQ(c->startSpin, 10);
  EXPECT_EQ(c->startSpinVar, 5);
  // Angles are not wrapped into one turn. Reducing 370 to 10 would make it equal to the start
  // value, and the particle would no longer turn.
  EXPECT_EQ(c->endSpin, 370);
  EXPECT_EQ(c->endSpinVar, 15);
  EXPECT_EQ(c->posVar, Vec2(40, 6));
  // The radii are renamed on the way in: maxRadius becomes the radius at the start of a life and
  // minRadius the one at its end.
  EXPECT_EQ(c->startRadius, 100);
  EXPECT_EQ(c->startRadiusVar, 10);
  EXPECT_EQ(c->endRadius, 4);
  EXPECT_EQ(c->rotatePerSecond, 45);
  EXPECT_EQ(c->rotatePerSecondVar, 9);
  EXPECT_EQ(c->blend(), ParticleBlend::additive);
  // The fixture writes positionType as the string "2", so this also covers a numeric string in a
  // field that selects a case.
  EXPECT_EQ(c->positionType, ParticlePositionType::grouped);
  EXPECT_EQ(c->textureFileName, "spark.png");
  // The picture stays as base64 text in the description; decoding it is a later step, so a bad
  // picture does not make the description fail.
  EXPECT_EQ(c->textureImageData, "H4sIAAAAAAAAAw==");
}

// The fixture with one key replaced (or added).
std::optional<ParticleConfig> fixtureWith(const std::string& key, const std::string& element,
                                          std::string* why = nullptr) {
  std::string xml = kFixture;
  auto at = xml.find("<key>" + key + "</key>");
  if (at != std::string::npos) {
    // The key's tags add 5 + 6 = 11 characters, so the search starts right behind </key>. This
    // relies on the fixture's layout, one key and its value per line, because the value is taken
    // to end at the newline.
    auto valueStart = xml.find('<', at + key.size() + 11);
    auto valueEnd = xml.find('\n', valueStart);
    xml.replace(valueStart, valueEnd - valueStart, element);
  } else {
    // A key the fixture lacks, such as emissionRate, goes in before the last </dict>, which closes
    // the outer dictionary.
    xml.insert(xml.rfind("</dict>"), "<key>" + key + "</key>" + element + "\n");
  }
  auto plist = parsePropertyList(wrap(xml));
  // Malformed XML leaves why untouched, so a test that expects a reason fails here instead of
  // mistaking a typo in its element for a refused value.
  if (!plist) return std::nullopt;
  return particleConfigFromPlist(*plist, why);
}

TEST(ParticleConfigTest, AnExplicitEmissionRateWinsAndNoLifeMeansNoEmission) {
  // The given 500 replaces the 120 / 1.5 = 80 that would otherwise be derived.
  EXPECT_FLOAT_EQ(fixtureWith("emissionRate", "<real>500</real>")->emissionRate, 500);
  EXPECT_FLOAT_EQ(fixtureWith("emissionRate", "<real>1e9</real>")->emissionRate, 1e9f) << "large, but a number";
  // A life of 0 must not reach the division of maxParticles by the life; the rate becomes 0
  // instead of infinity.
  EXPECT_FLOAT_EQ(fixtureWith("particleLifespan", "<real>0</real>")->emissionRate, 0);
  EXPECT_EQ(fixtureWith("emitterType", "<integer>1</integer>")->mode, ParticleEmitterMode::radius);
  EXPECT_EQ(fixtureWith("positionType", "<integer>0</integer>")->positionType, ParticlePositionType::free);
  EXPECT_EQ(fixtureWith("positionType", "<integer>1</integer>")->positionType, ParticlePositionType::relative);
  EXPECT_TRUE(fixtureWith("rotationIsDir", "<true/>")->rotationIsDir);
  // The fixture already holds radialAccelVariance with the value 2, so with both spellings present
  // the long one's 7 must win.
  EXPECT_EQ(fixtureWith("radialAccelerationVariance", "<real>7</real>")->radialAccelVar, 7)
      << "the long spelling of the variance key";
}

TEST(ParticleConfigTest, BlendFactorsPickNormalOrAdditive) {
  struct Case {
    int source, destination;
    ParticleBlend blend;
  } cases[] = {
      {770, 1, ParticleBlend::additive},  {1, 1, ParticleBlend::additive},
      {770, 771, ParticleBlend::normal},  {1, 771, ParticleBlend::normal},
      {774, 1, ParticleBlend::normal},    {770, 0, ParticleBlend::normal},
  };
  // Additive needs both halves of the pair: destination 1 together with source 770 or 1. Source
  // 774 with destination 1, or source 770 with destination 0, falls back to normal.
  for (const auto& c : cases) {
    ParticleConfig config;
    config.blendSource = c.source;
    config.blendDestination = c.destination;
    EXPECT_EQ(config.blend(), c.blend) << c.source << ", " << c.destination;
  }
}

TEST(ParticleConfigTest, ValuesThatMakeNoSenseAreRefusedNamingTheKey) {
  struct Case {
    const char* key;
    const char* element;
    const char* reasonHas;
  } cases[] = {
      {"maxParticles", "<string>many</string>", "\"maxParticles\" is not a number"},
      {"maxParticles", "<real>-5</real>", "\"maxParticles\" -5"},
      {"maxParticles", "<real>1e9</real>", "\"maxParticles\" 1e+09"},
      {"speed", "<string>fast</string>", "\"speed\" is not a number"},
      {"angle", "<array/>", "\"angle\" is not a number"},
      {"gravityy", "<real>nan</real>", "\"gravityy\" is not a number"},
      {"emitterType", "<integer>3</integer>", "\"emitterType\" 3"},
      {"positionType", "<integer>7</integer>", "\"positionType\" 7"},
      {"particleLifespan", "<real>-1</real>", "\"particleLifespan\" -1"},
      {"emissionRate", "<real>-20</real>", "\"emissionRate\" -20"},
      {"textureFileName", "<integer>4</integer>", "\"textureFileName\" is not a string"},
      // Numbers no float or int holds, and motion that would fly past float range.
      {"duration", "<real>1e300</real>", "\"duration\" 1e+300 is beyond"},
      {"speed", "<real>1e30</real>", "\"speed\" 1e+30 is beyond"},
      {"speedVariance", "<real>-5e6</real>", "\"speedVariance\" -5e+06 is beyond"},
      {"gravityx", "<real>2e6</real>", "\"gravityx\" 2e+06 is beyond"},
      {"tangentialAcceleration", "<real>1e7</real>", "\"tangentialAcceleration\" 1e+07 is beyond"},
      {"emissionRate", "<real>1e12</real>", "\"emissionRate\" 1e+12 is beyond"},
      {"blendFuncSource", "<real>1e20</real>", "\"blendFuncSource\" 1e+20 is not a GL blend factor"},
      {"blendFuncDestination", "<real>770.5</real>", "\"blendFuncDestination\" 770.5 is not a GL blend factor"},
      {"blendFuncDestination", "<integer>-1</integer>", "\"blendFuncDestination\" -1 is not a GL blend factor"},
  };
  // Each case changes a single key of a valid fixture, so the refusal can come from that key
  // alone. Limits apply to the size of a value whatever its sign, as with a speedVariance of -5e6,
  // and nan counts as not a number although it may parse as one.
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(fixtureWith(c.key, c.element, &why)) << c.key << " = " << c.element;
    EXPECT_NE(why.find(c.reasonHas), std::string::npos) << c.key << ": " << why;
  }
  std::string why;
  // An absent maxParticles is an error, while other absent keys fall back to defaults: there is no
  // sensible cap to assume.
  auto noMax = parsePropertyList(wrap("<dict><key>angle</key><real>1</real></dict>"));
  EXPECT_FALSE(particleConfigFromPlist(*noMax, &why));
  EXPECT_NE(why.find("\"maxParticles\" is missing"), std::string::npos) << why;
  // An array is a valid property list, so reading succeeds and the refusal comes from building the
  // description.
  auto array = parsePropertyList(wrap("<array/>"));
  EXPECT_FALSE(particleConfigFromPlist(*array, &why));
  EXPECT_NE(why.find("no <dict>"), std::string::npos) << why;
}

}  // namespace
