/*
 * Draws nodes into off-screen canvases, progress bars and scene fades, then checks the resulting
 * pixels, saved PNG files and error messages. A canvas takes drawing between begin or
 * beginWithClear and end, and its picture can then be read, saved or shown as a node in a scene.
 * Time moves only through the director's mainLoop, so the timed tests count frames. atWorld counts
 * y upwards, while Image::at counts rows from the top.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/action.h"
#include "engine/render/progress_timer.h"
#include "engine/render/render_texture.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

using Canvas = EngineFixture;
// The two colours share no channel, so in the fade a single channel tells which scene is visible.
const Px red{255, 0, 0, 255}, blue{0, 0, 255, 255};

// The dab is 4 x 4 and centred on (10, 10), so it covers 8 to 12 on both axes. With the parent's
// offset of (100, 100) applied as well, it would miss the 32 x 32 canvas altogether.
TEST_F(Canvas, DrawsANodeAtItsOwnTransformNotItsParents) {
  auto parent = Node::create();
  parent->setPosition(100, 100);
  parent->setScale(3);
  parent->setRotation(45);
  auto* dab = parent->addChild(sprite("dab.png", solid(4, 4, red)));
  dab->setPosition(10, 10);

  auto canvas = RenderTexture::create(32, 32);
  ASSERT_TRUE(canvas);
  canvas->begin();
  canvas->drawNode(dab);
  canvas->end();
  const Image& img = canvas->image();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool in = x >= 8 && x < 12 && y >= 8 && y < 12;
      ASSERT_EQ(atWorld(img, x, y), (in ? red : Px{0, 0, 0, 0})) << x << "," << y;
    }

  // begin keeps what is there; beginWithClear starts afresh.
  dab->setPosition(20, 20);
  canvas->begin();
  canvas->drawNode(dab);
  canvas->end();
  EXPECT_EQ(atWorld(canvas->image(), 9, 9), red);
  EXPECT_EQ(atWorld(canvas->image(), 19, 19), red);
  // Opaque blue; the clear takes effect even though nothing is drawn before end.
  canvas->beginWithClear(0, 0, 1, 1);
  canvas->end();
  EXPECT_EQ(atWorld(canvas->image(), 9, 9), blue);
}

TEST_F(Canvas, ShowsItsPictureOnScreenInTheNextFrame) {
  auto scene = Scene::create();
  auto canvas = RenderTexture::create(20, 10);
  auto* shown = scene->addChild(canvas);
  shown->setPosition(30, 20);  // centred there: covers (20..40, 15..25)
  engine->director().setOpenGLView(std::make_unique<View>("test", Size{64, 48}));
  engine->director().runWithScene(scene);
  engine->director().mainLoop();

  Image frame;
  renderer.render(engine->director(), frame);
  EXPECT_EQ(frame.width, 64);
  EXPECT_EQ(frame.height, 48);
  // The canvas is still empty, so the frame's black shows through it.
  EXPECT_EQ(atWorld(frame, 22, 16), (Px{0, 0, 0, 255}));

  // A dab drawn in a touch handler (here: now) shows in the next rendered frame.
  auto dab = sprite("dab.png", solid(2, 2, red));
  dab->setPosition(3, 2);  // canvas pixels (2..4, 1..3)
  canvas->begin();
  canvas->drawNode(dab.get());
  canvas->end();
  engine->director().mainLoop();
  // The canvas's lower left corner is at (20, 15), so the dab covers x 22 to 24 and y 16 to 18 on
  // screen: (22, 16) is its first pixel and (24, 16) lies just past it.
  renderer.render(engine->director(), frame);
  EXPECT_EQ(atWorld(frame, 22, 16), red);
  EXPECT_EQ(atWorld(frame, 24, 16), (Px{0, 0, 0, 255}));
}

TEST_F(Canvas, SavesWithAlphaIntoTheWritableDirectory) {
  std::vector<std::string> heard;
  // The callback holds heard by reference, so heard has to outlive every save made here.
  engine->pictureSaves().onSaved = [&](const std::string& file, int w, int h, bool ok) {
    heard.push_back(file + " " + std::to_string(w) + "x" + std::to_string(h) + (ok ? " ok" : " failed"));
  };
  auto canvas = RenderTexture::create(8, 4);
  canvas->beginWithClear(0, 0, 0, 0);
  auto half = sprite("half.png", solid(4, 4, {64, 0, 64, 128}));
  half->setPosition(2, 2);
  canvas->drawNode(half.get());
  canvas->end();
  // A bare name lands in the writable directory. The half-transparent sprite fills columns 0 to 3,
  // so column 7 keeps the clear colour and tests full transparency.
  ASSERT_TRUE(canvas->saveToFile("Photo_Car.png"));
  auto back = loadPng(saves + "Photo_Car.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgba, canvas->image().rgba);
  EXPECT_EQ(back->at(0, 0), (Px{64, 0, 64, 128}));
  EXPECT_EQ(back->at(7, 0).a, 0);

  // Saving without alpha keeps the colour values and sets alpha to 255: {64, 0, 64, 128} becomes
  // {64, 0, 64, 255}, and empty pixels turn opaque black.
  ASSERT_TRUE(canvas->saveToFile(saves + "opaque.png", false));
  auto opaque = loadPng(saves + "opaque.png");
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->at(0, 0), (Px{64, 0, 64, 255}));
  EXPECT_EQ(opaque->at(7, 0), (Px{0, 0, 0, 255}));

  ErrorLog errors;
  EXPECT_FALSE(canvas->saveToFile(saves + "no/such/dir/x.png"));
  // Failed saves are reported too, and each report carries the file name without its directory.
  EXPECT_EQ(heard, (std::vector<std::string>{"Photo_Car.png 8x4 ok", "opaque.png 8x4 ok", "x.png 8x4 failed"}));
}

TEST_F(Canvas, BadSizesAndUnwritablePlacesAreRefusedWithAMessage) {
  ErrorLog errors;
  // 9000 x 2 is few pixels in all, so it is the long side that gets it refused.
  for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 5}, {0, 0}, {9000, 2}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    // Messages add up over the loop; exactly one more than before means last() belongs to this
    // size.
    std::size_t before = errors.count();
    EXPECT_EQ(RenderTexture::create(w, h), nullptr);
    ASSERT_EQ(errors.count(), before + 1);
    EXPECT_NE(errors.last().find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << errors.last();
  }
  auto canvas = RenderTexture::create(4, 4);
  std::size_t before = errors.count();
  EXPECT_FALSE(canvas->saveToFile(saves + "missing/dir/Photo_Car.png"));
  EXPECT_EQ(errors.count(), before + 1);
  EXPECT_NE(errors.last().find("missing/dir/Photo_Car.png"), std::string::npos);
}

TEST_F(Canvas, ProgressBarUncoversItsPictureFromTheLeft) {
  auto bar = ProgressTimer::create(sprite("bar.png", solid(100, 10, red)));
  bar->setType(ProgressTimer::Type::bar);
  bar->setMidpoint({0, 0.5f});
  // Growth is along x only, so the full height shows at any percentage above 0. At 37, columns 0
  // to 36 are opaque and column 37 is the first transparent one.
  bar->setBarChangeRate({1, 0});
  bar->setPosition(50, 5);
  EXPECT_EQ(bar->getContentSize(), Size(100, 10));
  for (float p : {0.0f, 37.0f, 100.0f}) {
    SCOPED_TRACE(p);
    bar->setPercentage(p);
    Image out = render(*bar, 100, 10);
    int shown = static_cast<int>(p);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_EQ(atWorld(out, x, y).a, x < shown ? 255 : 0) << x << "," << y;
  }
  // Percentages outside 0 to 100 are clamped, not refused.
  bar->setPercentage(150);
  EXPECT_EQ(bar->getPercentage(), 100);
  bar->setPercentage(-3);
  EXPECT_EQ(bar->getPercentage(), 0);

  // From the middle outwards, in both directions.
  bar->setMidpoint({0.5f, 0.5f});
  // Both axes now grow from the centre: 50 percent of 100 x 10 leaves x 25 to 75 and y 2.5 to 7.5
  // visible. The points below sit on either side of those edges, clear of the half-covered rows.
  bar->setBarChangeRate({1, 1});
  bar->setPercentage(50);
  Image out = render(*bar, 100, 10);
  EXPECT_EQ(atWorld(out, 24, 5).a, 0);
  EXPECT_EQ(atWorld(out, 25, 3).a, 255);
  EXPECT_EQ(atWorld(out, 74, 6).a, 255);
  EXPECT_EQ(atWorld(out, 75, 5).a, 0);
  EXPECT_EQ(atWorld(out, 50, 1).a, 0);
}

TEST_F(Canvas, ProgressFillRunsOverItsDuration) {
  auto scene = Scene::create();
  auto* bar = scene->addChild(ProgressTimer::create(sprite("bar.png", solid(10, 2, red))));
  engine->director().runWithScene(scene);
  engine->director().mainLoop();
  bool filled = false;
  bar->runAction(seq(progressFromTo(3.0, 0, 100), callFunc([&] { filled = true; })));
  for (int i = 0; i < 90; ++i) engine->director().mainLoop();
  // Ninety of 180 frames is half the 3 seconds. One frame is worth about 0.56 percent, so the
  // tolerance allows for being one frame off.
  EXPECT_NEAR(bar->getPercentage(), 50, 0.6);
  EXPECT_FALSE(filled);
  for (int i = 0; i < 90; ++i) engine->director().mainLoop();
  EXPECT_EQ(bar->getPercentage(), 100);
  EXPECT_TRUE(filled);
  // Created only now, so it counts just the message for the negative duration.
  ErrorLog errors;
  EXPECT_EQ(progressFromTo(-1, 0, 100), nullptr);
  EXPECT_EQ(errors.count(), 1u);
}

// The 0.5 s fade takes 30 frames. Frame i is recorded after i + 1 steps, so seen[7] is 8/15 of the
// way out, with red near 119, and seen[14] is the fully black turning point. seen[22] is equally
// far into the new scene.
TEST_F(Canvas, FadeShowsTheOldSceneThenBlackThenTheNewOne) {
  engine->director().setOpenGLView(std::make_unique<View>("test", Size{8, 8}));
  auto makeScene = [&](const char* name, Px colour) {
    auto s = Scene::create();
    auto* bg = s->addChild(sprite(name, solid(8, 8, colour)));
    bg->setPosition(4, 4);
    return s;
  };
  engine->director().runWithScene(makeScene("old.png", red));
  engine->director().mainLoop();
  engine->director().replaceScene(makeScene("new.png", blue), 0.5f);
  std::vector<Px> seen;
  Image frame;
  for (int i = 0; i < 32; ++i) {
    engine->director().mainLoop();
    renderer.render(engine->director(), frame);
    seen.push_back(frame.at(3, 3));
  }
  // 0.25 s out (15 frames), 0.25 s in.
  EXPECT_GT(seen[0].r, 200);
  EXPECT_EQ(seen[0].b, 0);
  EXPECT_LT(seen[7].r, 160);
  EXPECT_GT(seen[7].r, 90);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(seen[i].b, 0) << "frame " << i << " shows the old scene";
  EXPECT_EQ(seen[14], (Px{0, 0, 0, 255})) << "black in the middle";
  for (int i = 15; i < 30; ++i) EXPECT_EQ(seen[i].r, 0) << "frame " << i << " shows the new scene";
  EXPECT_GT(seen[22].b, 90);
  EXPECT_EQ(seen[31], blue);
}

}  // namespace
