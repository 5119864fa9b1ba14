// Pictures at two densities: where the output shows 1.5 pixels or more per design unit the 2x
// picture is loaded, and every size the game reads stays in design units.

#include <gtest/gtest.h>

#include "engine/platform/paths.h"
#include "engine/render/progress_timer.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

struct Density : EngineFixture {
  double pixelsPerUnit = 1;
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(assets + "2x");
    asset("a.png", solid(6, 4, {255, 0, 0, 255}));
    asset("2x/a.png", solid(12, 8, {0, 0, 255, 255}));
    asset("only1x.png", solid(3, 3, {0, 255, 0, 255}));
    engine->textures().setPixelsPerUnit([this] { return pixelsPerUnit; });
  }
};

TEST_F(Density, TheTwiceSetIsChosenFromOneAndAHalfPixelsPerUnit) {
  struct Case {
    double pixelsPerUnit;
    float density;
    Px colour;
  } cases[] = {{1, 1, {255, 0, 0, 255}}, {1.49, 1, {255, 0, 0, 255}}, {1.5, 2, {0, 0, 255, 255}},
               {3.375, 2, {0, 0, 255, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelsPerUnit);
    engine->textures().removeAllTextures();
    pixelsPerUnit = c.pixelsPerUnit;
    auto s = Sprite::create("a.png");
    ASSERT_TRUE(s->getTexture());
    EXPECT_EQ(s->getTexture()->density, c.density);
    EXPECT_EQ(s->getTexture()->name, "a.png") << "dumps show the name the game gave";
    EXPECT_EQ(s->getContentSize(), Size(6, 4)) << "design units, whichever set";
    s->setAnchorPoint({0, 0});
    s->setPosition(1, 1);
    EXPECT_EQ(s->getBoundingBox(), Rect(1, 1, 6, 4));
    // One pixel a unit: the 2x picture drawn at its design size.
    Image out = render(*s, 10, 8);
    EXPECT_EQ(atWorld(out, 4, 3), c.colour);
    EXPECT_EQ(atWorld(out, 7, 3).a, 0);
    EXPECT_EQ(engine->textures().getTextureForKey("a.png"), s->getTexture());
  }
  auto only = Sprite::create("only1x.png");
  ASSERT_TRUE(only->getTexture());
  EXPECT_EQ(only->getTexture()->density, 1) << "no 2x picture: the 1x one";
}

TEST_F(Density, PartsOfA2xPictureAreGivenInDesignUnits) {
  pixelsPerUnit = 2;
  Image ramp = makeImage(12, 8, [](int x, int) { return Px{static_cast<uint8_t>(x * 20), 0, 0, 255}; });
  asset("2x/ramp.png", ramp);
  asset("ramp.png", solid(6, 4, {1, 1, 1, 255}));
  auto s = Sprite::create("ramp.png");
  s->setTextureRect({3, 0, 2, 4});  // design units: 2x texels 6 .. 9
  EXPECT_EQ(s->getContentSize(), Size(2, 4));
  EXPECT_EQ(s->textureSource(), Rect(6, 0, 4, 8));
  auto bar = ProgressTimer::create(Sprite::create("ramp.png"));
  EXPECT_EQ(bar->getContentSize(), Size(6, 4));
}

TEST(DensityOfTheGame, Every2xPictureMeasuresLikeIts1xPicture) {
  const std::string saves = freshDir("saves");
  EngineOptions o;
  o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
  o.writableDir = saves;
  Engine engine(std::move(o));
  int checked = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(GP_TEST_ASSET_DIR) + "/2x")) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".png") continue;
    engine.textures().setPixelsPerUnit(nullptr);
    auto one = Sprite::create(name);
    engine.textures().setPixelsPerUnit([] { return 1080.0 / 640.0; });  // a 1920 x 1080 window
    auto two = Sprite::create(name);
    ASSERT_TRUE(one->getTexture() && two->getTexture()) << name;
    EXPECT_EQ(two->getTexture()->density, 2) << name;
    EXPECT_EQ(two->getContentSize(), one->getContentSize()) << name;
    ++checked;
  }
  EXPECT_GT(checked, 100);
  std::filesystem::remove_all(saves);
}

}  // namespace

namespace {

TEST_F(Density, PicturesDecodedAheadAreThoseTheScreensGetAndNoneBeyondTheTime) {
  auto& cache = engine->textures();
  cache.setDecoder(std::make_unique<PictureDecoder>(0));  // the main thread's share of each frame
  cache.preload({"a.png", "only1x.png", "missing.png"});
  EXPECT_EQ(cache.pump(0), 0) << "no time, no decoding";
  // A frame that already took the few milliseconds given to decoding ahead (a photo saved in it)
  // starts nothing; a quick one gets the rest.
  EXPECT_EQ(cache.pump(TextureCache::decodeAheadMsLeft(TextureCache::kDecodeAheadFrameMs + 8)), 0);
  EXPECT_EQ(cache.waitingAhead(), 3u) << "nothing skipped";
  EXPECT_GT(TextureCache::decodeAheadMsLeft(0.5), 0);
  ErrorLog errors;
  EXPECT_EQ(cache.pump(10000), 3);
  EXPECT_EQ(errors.count(), 0u) << "the missing one is named when a screen asks for it";
  EXPECT_EQ(cache.waitingAhead(), 0u);
  cache.removeAllTextures();  // as the game does before reading its own photos again
  // Gone from the disk now: a sprite still gets the picture decoded ahead, not read again.
  std::filesystem::remove(assets + "a.png");
  auto a = Sprite::create("a.png");
  ASSERT_TRUE(a->getTexture());
  EXPECT_EQ(a->getTexture()->at(0, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(cache.getTextureForKey("a.png"), a->getTexture()) << "in the cache once asked for";
  errors.messages.clear();
  loadPng(engine->paths().fullPathForFilename("missing.png"));
  const std::string expected = errors.last();
  errors.messages.clear();
  auto missing = Sprite::create("missing.png");
  EXPECT_FALSE(missing->getTexture());
  ASSERT_EQ(errors.count(), 1u) << "named once";
  EXPECT_EQ(errors.last(), expected) << "with the message loading it gives";
  EXPECT_EQ(cache.pump(10000), 1) << "after the clear only what went: the missing one";
}

}  // namespace

// A browser on a sharp screen unpacks only the 2x pictures: the asset folder's picture names come
// from both folders, each once, so the screens' lists of what to decode ahead are whole.
TEST_F(Density, ThePictureNamesOfAFolderIncludeThoseOnlyIn2x) {
  asset("2x/only2x.png", solid(4, 4, {0, 0, 255, 255}));
  asset("_review.png", solid(2, 2, {0, 0, 0, 255}));
  EXPECT_EQ(pictureFilesIn(assets), (std::vector<std::string>{"a.png", "only1x.png", "only2x.png"}));
  std::filesystem::remove(assets + "a.png");
  std::filesystem::remove(assets + "only1x.png");
  EXPECT_EQ(pictureFilesIn(assets), (std::vector<std::string>{"a.png", "only2x.png"}));
}
