#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/media/image_codec.h"
#include "engine/media/texture_cache.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A valid PNG whose header claims w x h (the IHDR checksum is made to match).
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
  auto bytes = encodePng(solid(4, 4, {10, 20, 30, 255}));
  auto put = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put(16, w);
  put(20, h);
  put(29, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
  return bytes;
}

TEST_F(CodecTest, SaveAndReloadKeepsEveryPremultipliedPixelAndStoresStraightAlpha) {
  Image img = mixedAlphaPicture();
  ASSERT_TRUE(savePng(img, dir + "mixed.png"));
  auto back = loadPng(dir + "mixed.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 3);
  EXPECT_EQ(back->rgba, img.rgba);

  // In the file: straight alpha, as other programs read it.
  Image half = solid(2, 2, {128, 64, 0, 128});  // (255, 128, 0) at half alpha, premultiplied
  ASSERT_TRUE(savePng(half, dir + "half.png"));
  auto bytes = readBytes(dir + "half.png");
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, bytes.data(), bytes.size());
  std::vector<uint8_t> raw(16);
  ASSERT_EQ(spng_decode_image(ctx, raw.data(), raw.size(), SPNG_FMT_RGBA8, 0), 0);
  spng_ctx_free(ctx);
  EXPECT_EQ(raw[0], 255);
  EXPECT_EQ(raw[1], 128);
  EXPECT_EQ(raw[2], 0);
  EXPECT_EQ(raw[3], 128);
  EXPECT_EQ(errors.count(), 0u);
}

// Pictures of every shape our saves take (a single pixel, thin strips, a frame-wide photo with
// transparent stretches between painted rows) come back exactly, and a strict reader (every
// checksum, the compressed stream's own included) accepts the file.
TEST_F(CodecTest, RoundTripOfEveryShapeIsExactAndStrictReadersAcceptTheFile) {
  struct Case {
    int w, h;
    std::function<bool(int)> clearRow;
  } cases[] = {
      {1, 1, [](int) { return true; }},
      {1, 7, [](int y) { return y != 3; }},
      {2, 5, [](int y) { return y % 2 == 0; }},
      {13, 40, [](int y) { return y < 20 || y == 39; }},
      {64, 3, [](int y) { return y == 1; }},
      {300, 90, [](int y) { return y > 10 && y < 80; }},
      {1136, 64, [](int y) { return y != 32; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    Image img = makeImage(c.w, c.h, [&](int x, int y) -> Px {
      if (c.clearRow(y)) return {0, 0, 0, 0};
      uint8_t a = static_cast<uint8_t>(x % 3 == 0 ? 0 : 128 + (x * 7 + y) % 128);
      return {static_cast<uint8_t>(a * ((x * 31) % 256) / 255), static_cast<uint8_t>(a / 2), 0, a};
    });
    auto bytes = encodePng(img);
    ASSERT_FALSE(bytes.empty());
    auto back = loadPngFromMemory(bytes.data(), bytes.size(), "round trip");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, img.rgba);
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    std::vector<uint8_t> raw(img.rgba.size());
    EXPECT_EQ(spng_decode_image(ctx, raw.data(), raw.size(), SPNG_FMT_RGBA8, 0), 0);
    spng_ctx_free(ctx);
  }
  EXPECT_EQ(errors.count(), 0u);
}

// Pictures written by another encoder with each row filter, in every colour type PNG has (our
// art uses two of them): each decoded pixel is the one the file holds, premultiplied.
TEST_F(CodecTest, EveryRowFilterAndColourTypeDecodesToTheStoredPixels) {
  struct Filter {
    const char* name;
    int choice;
  } filters[] = {{"none", SPNG_FILTER_CHOICE_NONE}, {"sub", SPNG_FILTER_CHOICE_SUB}, {"up", SPNG_FILTER_CHOICE_UP},
                 {"average", SPNG_FILTER_CHOICE_AVG}, {"paeth", SPNG_FILTER_CHOICE_PAETH},
                 {"adaptive", SPNG_FILTER_CHOICE_ALL}};
  // What one stored sample set means as straight RGBA.
  using Expand = std::function<Px(const uint8_t* s)>;
  const Px palette[4] = {{250, 10, 20, 0}, {0, 200, 100, 80}, {30, 40, 255, 255}, {7, 7, 7, 200}};
  struct Type {
    const char* name;
    uint8_t colorType;
    int channels;
    Expand straight;
  } types[] = {
      {"rgba", SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 4, [](const uint8_t* s) { return Px{s[0], s[1], s[2], s[3]}; }},
      {"rgb", SPNG_COLOR_TYPE_TRUECOLOR, 3, [](const uint8_t* s) { return Px{s[0], s[1], s[2], 255}; }},
      {"gray", SPNG_COLOR_TYPE_GRAYSCALE, 1, [](const uint8_t* s) { return Px{s[0], s[0], s[0], 255}; }},
      {"gray+alpha", SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 2, [](const uint8_t* s) { return Px{s[0], s[0], s[0], s[1]}; }},
      {"palette", SPNG_COLOR_TYPE_INDEXED, 1, [&](const uint8_t* s) { return palette[s[0] % 4]; }},
  };
  const int w = 37, h = 23;
  for (auto& t : types)
    for (auto& f : filters) {
      SCOPED_TRACE(testing::Message() << t.name << ", " << f.name);
      std::vector<uint8_t> samples(static_cast<std::size_t>(w) * h * t.channels);
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>((i * 2654435761u >> 13) ^ (i / 7) * 31);
      if (t.colorType == SPNG_COLOR_TYPE_INDEXED)
        for (auto& s : samples) s %= 4;
      spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
      spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
      spng_set_option(enc, SPNG_FILTER_CHOICE, f.choice);
      spng_ihdr ih{};
      ih.width = w;
      ih.height = h;
      ih.bit_depth = 8;
      ih.color_type = t.colorType;
      spng_set_ihdr(enc, &ih);
      if (t.colorType == SPNG_COLOR_TYPE_INDEXED) {
        spng_plte plte{};
        spng_trns trns{};
        plte.n_entries = trns.n_type3_entries = 4;
        for (int i = 0; i < 4; ++i) {
          plte.entries[i] = {palette[i].r, palette[i].g, palette[i].b, 0};
          trns.type3_alpha[i] = palette[i].a;
        }
        ASSERT_EQ(spng_set_plte(enc, &plte), 0);
        ASSERT_EQ(spng_set_trns(enc, &trns), 0);
      }
      ASSERT_EQ(spng_encode_image(enc, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
      std::size_t len = 0;
      int err = 0;
      uint8_t* png = static_cast<uint8_t*>(spng_get_png_buffer(enc, &len, &err));
      spng_ctx_free(enc);
      ASSERT_TRUE(png);
      auto got = loadPngFromMemory(png, len, "filters");
      std::free(png);
      ASSERT_TRUE(got);
      ASSERT_EQ(got->width, w);
      ASSERT_EQ(got->height, h);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          Px want = t.straight(samples.data() + (static_cast<std::size_t>(y) * w + x) * t.channels);
          premultiplyAlpha(&want.r, 1);
          if (got->at(x, y) != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
        }
      EXPECT_EQ(wrong, 0);
    }
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(CodecTest, BadFilesAreRefusedWithOneMessageNamingThem) {
  auto good = encodePng(solid(16, 16, {1, 2, 3, 255}));
  auto damaged = good;
  for (std::size_t i = 45; i < damaged.size() - 12; ++i) damaged[i] ^= 0x5a;
  auto truncated = std::vector<uint8_t>(good.begin(), good.begin() + 40);
  // The IDAT chunk (right after the header) rewritten with a matching checksum, so that only the
  // compressed data itself is wrong.
  auto withIdat = [&](std::vector<uint8_t> data) {
    std::vector<uint8_t> out(good.begin(), good.begin() + 33);
    uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    std::size_t typeAt = out.size();
    for (char c : std::string("IDAT")) out.push_back(static_cast<uint8_t>(c));
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + typeAt, static_cast<uInt>(n + 4)));
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    out.insert(out.end(), iend, iend + 12);
    return out;
  };
  uint32_t goodIdatLen = (uint32_t(good[33]) << 24) | (uint32_t(good[34]) << 16) | (uint32_t(good[35]) << 8) | good[36];
  std::vector<uint8_t> goodIdat(good.begin() + 41, good.begin() + 41 + goodIdatLen);
  auto garbled = goodIdat;
  for (std::size_t i = 2; i < garbled.size(); ++i) garbled[i] = static_cast<uint8_t>(0xff - garbled[i]);
  auto shortRows = std::vector<uint8_t>{0x78, 0x01, 0x01, 0x05, 0x00, 0xfa, 0xff, 2, 0, 0, 0, 0};  // one stored row-start
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // makes the bad file at the path
    const char* why;                                // part of the message
  } cases[] = {
      {"damaged.png", [&](auto& p) { writeBytes(p, damaged); }, "checksum"},
      {"truncated.png", [&](auto& p) { writeBytes(p, truncated); }, "cut short"},
      {"text.png", [&](auto& p) { writeBytes(p, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}); }, "not a readable PNG"},
      {"garbled.png", [&](auto& p) { writeBytes(p, withIdat(garbled)); }, "damaged"},
      {"rows-missing.png", [&](auto& p) { writeBytes(p, withIdat(shortRows)); }, "too few rows"},
      {"empty.png", [&](auto& p) { writeBytes(p, {}); }, "empty"},
      {"folder.png", [&](auto& p) { std::filesystem::create_directory(p); }, "directory"},
      {"missing.png", [&](auto&) {}, "No such file"},
      {"huge.png", [&](auto& p) { writeBytes(p, pngClaiming(100000, 100000)); }, "8192"},
      {"wide.png", [&](auto& p) { writeBytes(p, pngClaiming(8193, 1)); }, "8192"},
      {"megapixels.png", [&](auto& p) { writeBytes(p, pngClaiming(8192, 8000)); }, "megapixels"},
      // The largest shape we accept, declared by a file far too small to hold its rows: refused
      // before a quarter of a gigabyte is set aside for it.
      {"no-rows.png", [&](auto& p) { writeBytes(p, pngClaiming(8192, 7812)); }, "too few rows"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + c.name;
    c.make(path);
    std::size_t before = errors.count();
    EXPECT_FALSE(loadPng(path));
    ASSERT_EQ(errors.count(), before + 1);
    EXPECT_NE(errors.last().find(path), std::string::npos) << errors.last();
    EXPECT_NE(errors.last().find(c.why), std::string::npos) << errors.last();
  }
  // The largest picture we accept still loads (its header is read, not trusted blindly).
  writeBytes(dir + "fine.png", good);
  EXPECT_TRUE(loadPng(dir + "fine.png"));
}

TEST_F(CodecTest, SavingWhereNoFileCanBeWrittenFailsWithOneMessage) {
  writeBytes(dir + "plain-file", {'x'});
  const std::string targets[] = {dir + "plain-file/photo.png", dir + "no/such/dir/photo.png"};
  for (auto& path : targets) {
    SCOPED_TRACE(path);
    std::size_t before = errors.count();
    EXPECT_FALSE(savePng(solid(4, 4, {0, 0, 0, 255}), path));
    ASSERT_EQ(errors.count(), before + 1);
    EXPECT_NE(errors.last().find(path), std::string::npos) << errors.last();
  }
  std::size_t before = errors.count();
  EXPECT_FALSE(savePng(Image{}, dir + "empty.png"));
  EXPECT_EQ(errors.count(), before + 1);
  EXPECT_FALSE(std::filesystem::exists(dir + "empty.png"));
}

TEST_F(CodecTest, TextureCacheSharesLoadsAndReadsAgainAfterClearing) {
  ASSERT_TRUE(savePng(solid(2, 2, {255, 0, 0, 255}), dir + "pic.png"));
  TextureCache cache([this](const std::string& name) { return dir + name; });
  auto first = cache.addImage("pic.png");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "pic.png");
  EXPECT_EQ(cache.addImage("pic.png"), first);

  // The picture changes on disk; the cache still gives the old one until it is cleared.
  ASSERT_TRUE(savePng(solid(3, 1, {0, 0, 255, 255}), dir + "pic.png"));
  EXPECT_EQ(cache.addImage("pic.png"), first);
  cache.removeAllTextures();
  EXPECT_EQ(first->width, 2) << "a texture in use stays alive and unchanged";
  EXPECT_EQ(first->at(0, 0), (Px{255, 0, 0, 255}));
  auto second = cache.addImage("pic.png");
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->width, 3);
  EXPECT_EQ(second->at(0, 0), (Px{0, 0, 255, 255}));

  EXPECT_EQ(cache.addImage("absent.png"), nullptr);
  EXPECT_EQ(errors.count(), 1u);
}

// One budget for every decoded picture: a picture that would pass it first lets go of what only
// the cache still holds, and is refused (one message, no texture) when that is not enough.
TEST_F(CodecTest, DecodedPicturesKeepToTheBudgetAndUnusedOnesMakeRoomFirst) {
  const std::size_t picture = 10 * 10 * 4;
  for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
    ASSERT_TRUE(savePng(solid(10, 10, {1, 2, 3, 255}), dir + name));
  ASSERT_TRUE(savePng(solid(40, 40, {1, 2, 3, 255}), dir + "big.png"));
  TextureCache cache([this](const std::string& name) { return dir + name; }, 3 * picture);
  auto a = cache.addImage("a.png");
  auto b = cache.addImage("b.png");
  ASSERT_TRUE(cache.addImage("c.png"));  // held by the cache alone
  EXPECT_EQ(cache.liveBytes(), 3 * picture);
  auto d = cache.addImage("d.png");      // c makes room
  ASSERT_TRUE(d);
  EXPECT_EQ(cache.getTextureForKey("c.png"), nullptr);
  EXPECT_EQ(cache.getTextureForKey("a.png"), a);
  EXPECT_EQ(errors.count(), 0u);

  EXPECT_EQ(cache.addImage("e.png"), nullptr);  // a, b and d are in use
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.last().find(dir + "e.png"), std::string::npos) << errors.last();
  EXPECT_NE(errors.last().find("budget"), std::string::npos) << errors.last();
  EXPECT_EQ(cache.liveBytes(), 3 * picture);

  // Textures that went everywhere else free their share, in the cache or not.
  a.reset();
  b.reset();
  d.reset();
  cache.removeAllTextures();
  EXPECT_EQ(cache.liveBytes(), 0u);
  EXPECT_EQ(cache.addImage("big.png"), nullptr) << "larger than the whole budget";
  EXPECT_TRUE(cache.addImage("e.png"));
  EXPECT_EQ(cache.peakBytes(), 3 * picture);
}

}  // namespace
