// The texture cache's pictures ahead of time: decoded on a worker from the list the screens give,
// kept while listed or in use and let go otherwise, failures named once when asked for, and the
// pixels a GPU holds let go and read back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/paths.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

struct Ahead : EngineFixture {
  ErrorLog errors;
  TextureCache& cache() { return engine->textures(); }
  void SetUp() override {
    EngineFixture::SetUp();
    for (const char* n : {"a.png", "b.png", "c.png", "d.png"}) asset(n, solid(8, 6, {10, 20, 30, 255}));
    std::ofstream(assets + "damaged.png") << "\x89PNG\r\n\x1a\n cut short";
  }
  // Pumps (as a host does each frame) until nothing listed waits and the worker is idle.
  void settle() {
    for (int i = 0; i < 4000 && (cache().waitingAhead() > 0 || cache().decoder()->outstanding() > 0); ++i) {
      cache().pump(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(cache().decoder()->outstanding(), 0u);
  }
  bool aheadHas(const std::string& name) {
    for (auto& t : cache().decodedAhead())
      if (t->name == name) return true;
    return false;
  }
  std::string messageOfLoading(const std::string& path) {
    loadPng(path);
    std::string m = errors.last();
    errors.messages.clear();
    return m;
  }
};

TEST_F(Ahead, AWorkerDecodesTheListAndAScreenTakesWhatItDecoded) {
  asset("framed.png", makeImage(20, 10, [](int x, int y) {
    return x >= 3 && x < 15 && y >= 2 && y < 9 ? Px{1, 2, 3, 255} : Px{0, 0, 0, 0};
  }));
  cache().setDecoder(std::make_unique<PictureDecoder>(1));
  cache().preload({"a.png", "b.png", "damaged.png", "missing.png", "framed.png"});
  settle();
  EXPECT_TRUE(aheadHas("a.png") && aheadHas("b.png"));
  auto framed = Sprite::create("framed.png")->getTexture();
  ASSERT_TRUE(framed);
  EXPECT_EQ(framed->content, (TexelBox{3, 2, 15, 9})) << "its non-clear box, measured where it was decoded";
  EXPECT_EQ(errors.count(), 0u) << "nothing is named before a screen asks: " << errors.last();

  auto a = Sprite::create("a.png");
  ASSERT_TRUE(a->getTexture());
  EXPECT_FALSE(aheadHas("a.png")) << "handed over, not copied";
  EXPECT_EQ(a->getTexture()->at(3, 3), (Px{10, 20, 30, 255}));
  EXPECT_EQ(Sprite::create("a.png")->getTexture(), a->getTexture()) << "one texture per file";

  // Each failure is named once, with the message loading it on the main thread gives.
  for (const char* bad : {"damaged.png", "missing.png"}) {
    SCOPED_TRACE(bad);
    const std::string expected = messageOfLoading(engine->paths().fullPathForFilename(bad));
    EXPECT_FALSE(Sprite::create(bad)->getTexture());
    ASSERT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.last(), expected);
  }
}

// A picture asked for while the worker still has it is not decoded twice: one being decoded is
// waited for, one still queued is decoded by the asking thread.
TEST_F(Ahead, APictureAskedForWhileTheWorkerHasItIsDecodedOnce) {
  for (int i = 0; i < 12; ++i) asset("big" + std::to_string(i) + ".png", solid(900, 700, {1, 2, 3, 255}));
  cache().setDecoder(std::make_unique<PictureDecoder>(1));
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("big" + std::to_string(i) + ".png");
  cache().preload(names);
  cache().pump(0);  // the first few go to the worker
  std::vector<std::shared_ptr<Texture>> got;
  for (auto& n : names) got.push_back(Sprite::create(n)->getTexture());
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(got[i]) << names[i];
    EXPECT_EQ(cache().getTextureForKey(names[i]), got[i]);
  }
  settle();
  EXPECT_TRUE(cache().decodedAhead().empty()) << "nothing decoded a second time";
  EXPECT_EQ(cache().liveBytes(), 12u * 900 * 700 * 4);
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

// Once a list is given, the pictures only the cache holds that it does not name go (those of the
// screens left behind); what is in use or listed stays, and so do pictures from memory.
TEST_F(Ahead, PicturesNeitherListedNorInUseAreLetGo) {
  cache().setDecoder(std::make_unique<PictureDecoder>(1));  // which frees what goes
  auto png = encodePng(solid(2, 2, {9, 9, 9, 255}));
  auto fromMemory = cache().addImageFromMemory(png, "inside.plist#textureImageData");
  ASSERT_TRUE(fromMemory);
  fromMemory.reset();
  auto inUse = Sprite::create("a.png");
  ASSERT_TRUE(cache().addImage("b.png"));
  ASSERT_TRUE(cache().addImage("c.png"));
  cache().pump(0);
  EXPECT_TRUE(cache().getTextureForKey("b.png")) << "nothing goes before a list is given";

  cache().preload({"c.png"});
  cache().pump(0);
  EXPECT_TRUE(cache().getTextureForKey("a.png")) << "in use";
  EXPECT_EQ(inUse->getTexture()->at(3, 3), (Px{10, 20, 30, 255})) << "its pixels too";
  EXPECT_FALSE(cache().getTextureForKey("b.png")) << "neither listed nor in use";
  EXPECT_TRUE(cache().getTextureForKey("c.png")) << "listed";
  EXPECT_EQ(cache().addImageFromMemory(png, "inside.plist#textureImageData")->width, 2);
  EXPECT_EQ(cache().size(), 3u);

  inUse.reset();  // the screen that showed it is gone
  cache().pump(0);
  EXPECT_FALSE(cache().getTextureForKey("a.png"));
  EXPECT_EQ(cache().liveBytes(), 8u * 6 * 4 + 2 * 2 * 4);
}

// Memory short: a picture decoded ahead that would pass the budget waits for the screen that asks
// for it, which refuses it with today's one message; the game goes on without it.
TEST_F(Ahead, APictureOverTheBudgetIsNotKeptAheadAndIsRefusedOnceWhenAskedFor) {
  asset("big.png", solid(200, 100, {5, 5, 5, 255}));
  TextureCache small([this](const std::string& name) { return assets + name; }, 8u * 6 * 4 * 3);  // three small ones
  small.setDecoder(std::make_unique<PictureDecoder>(0));
  small.preload({"big.png", "a.png"});
  EXPECT_EQ(small.pump(1000), 2);
  ASSERT_EQ(small.decodedAhead().size(), 1u);
  EXPECT_EQ(small.decodedAhead()[0]->name, "a.png");
  EXPECT_EQ(errors.count(), 0u) << "nothing said before a screen asks";
  EXPECT_FALSE(small.addImage("big.png"));
  ASSERT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.last().find("budget"), std::string::npos) << errors.last();
  EXPECT_TRUE(small.addImage("a.png"));
}

// While the screen left behind still shows pictures the new list does not name (its fade out),
// nothing more is decoded ahead; once they are gone, or after a while in any case, it goes on.
TEST_F(Ahead, DecodingAheadWaitsForTheScreenLeftBehind) {
  cache().setDecoder(std::make_unique<PictureDecoder>(0));
  auto leaving = Sprite::create("a.png");  // the screen before
  cache().preload({"b.png", "c.png"});
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cache().pump(1000), 0) << "frame " << i;
  leaving.reset();
  EXPECT_EQ(cache().pump(1000), 2);

  auto stays = Sprite::create("d.png");  // shown for good by something no list names
  cache().preload({"a.png"});
  int frames = 0;
  while (cache().pump(1000) == 0 && frames < 1000) ++frames;
  EXPECT_EQ(frames, TextureCache::kHoldAfterNewList) << "it waits a while, not for ever";
}

// Clearing the cache is for the game's own photos: an asset picture still in use is handed out
// again, a photo rewritten on disk is read afresh.
TEST_F(Ahead, AfterAClearAssetsInUseAreHandedOutAgainAndPhotosReadAfresh) {
  auto asset1 = Sprite::create("a.png");
  const std::string photo = engine->paths().writablePath() + "Photo_Car.png";
  ASSERT_TRUE(savePng(solid(4, 4, {255, 0, 0, 255}), photo));
  auto oldPhoto = Sprite::create(photo);
  ASSERT_TRUE(savePng(solid(4, 4, {0, 255, 0, 255}), photo));
  cache().removeAllTextures();
  EXPECT_EQ(Sprite::create("a.png")->getTexture(), asset1->getTexture());
  EXPECT_EQ(asset1->getTexture()->at(3, 3), (Px{10, 20, 30, 255})) << "what is drawn keeps its pixels";
  EXPECT_EQ(oldPhoto->getTexture()->at(1, 1), (Px{255, 0, 0, 255}));
  auto newPhoto = Sprite::create(photo);
  ASSERT_TRUE(newPhoto->getTexture());
  EXPECT_NE(newPhoto->getTexture(), oldPhoto->getTexture());
  EXPECT_EQ(newPhoto->getTexture()->at(1, 1), (Px{0, 255, 0, 255}));
}

// A GPU host lets the decoded pixels go once its executor has them (not a canvas's), and asks for
// them again when it turns to software; a file gone meanwhile is named and its texture stays blank.
TEST_F(Ahead, PixelsTheGpuHoldsAreLetGoAndReadBackForSoftware) {
  auto a = Sprite::create("a.png")->getTexture();
  auto b = Sprite::create("b.png")->getTexture();
  auto canvas = std::make_shared<Texture>(Image(4, 4), "");
  canvas->changing = true;
  ASSERT_TRUE(a && b);
  cache().releasePixels([&](const Texture& t) { return &t == a.get() || &t == canvas.get(); });
  EXPECT_TRUE(a->rgba.empty());
  EXPECT_EQ(a->width, 8);
  EXPECT_FALSE(b->rgba.empty()) << "not on the GPU";
  EXPECT_EQ(cache().liveBytes(), 8u * 6 * 4) << "only b's pixels are left";

  // The software rasterizer draws nothing of a texture without pixels, and reads nothing past it.
  Image out = render(*Sprite::create("a.png"), 10, 8);
  EXPECT_EQ(out.at(4, 4).a, 0);

  cache().restorePixels();
  ASSERT_EQ(a->rgba.size(), 8u * 6 * 4);
  EXPECT_EQ(a->at(5, 5), (Px{10, 20, 30, 255}));

  cache().releasePixels([](const Texture&) { return true; });
  std::filesystem::remove(assets + "a.png");
  errors.messages.clear();
  cache().restorePixels();
  EXPECT_EQ(errors.count(), 1u);
  EXPECT_NE(errors.last().find("a.png"), std::string::npos) << errors.last();
  EXPECT_TRUE(a->rgba.empty());
  EXPECT_FALSE(b->rgba.empty());
}

}  // namespace
