// The GL ES 2 executor against the software rasterizer, on a virtual display with Mesa: the same
// draw list gives the same picture within 3 levels per channel on at least 99 % of the pixels;
// clipping decides exactly the same pixels; canvases drawn and saved through the GPU read back
// like the software ones. Skipped (with the reason) where no Xvfb or no GL ES 2 can be had.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/clipping_node.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "render_support.h"
#include "support/gl_test_context.h"

using namespace eng;
using namespace render_test;
using testing_support::compare;
namespace gl_calls = testing_support::gl_calls;
using testing_support::GlTestContext;
using testing_support::rasterize;

namespace {

// Walks the tree once from the identity transform and keeps what the Renderer writes into the
// list. No pixels are made here, so one list can be replayed by both renderers.
DrawList record(Node& root) {
  DrawList list;
  Renderer r(list);
  root.visit(r, Affine::identity());
  return list;
}

// Pictures with gradients, soft edges and hard ones: what sampling differences would show in.
Image gradient(int w, int h) {
  // Alpha depends on the distance d from the centre, where 1 is the edge of the inscribed ellipse:
  // opaque below 0.7, then a ramp down to 0 at 1. At d = 0.85 it is 0.15 / 0.3 * 255, about 127.
  // Blue wraps at 256 to make hard steps: in row 0 it falls from 252 at x = 36 to 3 at x = 37.
  return makeImage(w, h, [w, h](int x, int y) -> Px {
    double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
    double d = std::sqrt(dx * dx + dy * dy);
    int a = d < 0.7 ? 255 : d < 1 ? static_cast<int>((1 - d) / 0.3 * 255) : 0;
    int r = x * 255 / w, g = y * 255 / h, b = (x * 7 + y * 3) % 256;
    // Colours are scaled by alpha because images hold premultiplied pixels, so no channel may
    // exceed a.
    return {static_cast<uint8_t>(r * a / 255), static_cast<uint8_t>(g * a / 255), static_cast<uint8_t>(b * a / 255),
            static_cast<uint8_t>(a)};
  });
}
// Opaque inside a circle, clear outside: a stencil whose every texel is 0 or 255.
Image disc(int size) {
  // Measured from pixel centres, hence the + 0.5. The circle's radius is sqrt(0.8), about 0.89, of
  // the half side: a disc of size 90 reaches about 40 pixels out and leaves a clear margin within
  // its quad.
  return makeImage(size, size, [size](int x, int y) -> Px {
    double r = size / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r;
    uint8_t a = dx * dx + dy * dy < r * r * 0.8 ? 255 : 0;
    return {a, a, a, a};
  });
}

struct GlExecutorTest : EngineFixture {
  GlTestContext gl;
  static constexpr int W = 160, H = 120;

  void SetUp() override {
    EngineFixture::SetUp();
    if (!gl.start()) GTEST_SKIP() << "no GPU to test: " << gl.why;
  }
  void TearDown() override {
    engine->setCanvasDevice(nullptr);
    EngineFixture::TearDown();
  }

  NodePtr background() {
    // Opaque and as large as the display, so blending has a known colour under every pixel. The
    // largest values, 159 and 238, fit a byte without wrapping.
    auto bg = sprite("bg.png", makeImage(W, H, [](int x, int y) -> Px {
      return {static_cast<uint8_t>(x), static_cast<uint8_t>(y * 2), 90, 255};
    }));
    bg->setPosition(W / 2.0f, H / 2.0f);
    return bg;
  }

  // Both renderers get the very same list, so a difference can only come from how they draw it. Of
  // the 19200 pixels, at most 192 may be off by more than the tolerance.
  void expectAgree(Node& root, const char* what) {
    DrawList list = record(root);
    Image soft = rasterize(list, W, H), gpu = gl.draw(list, W, H);
    auto a = compare(gpu, soft);
    EXPECT_GE(a.within, 0.99) << what << ": " << a.describe();
    EXPECT_TRUE(gl.executor.failure().empty()) << gl.executor.failure();
  }
  // Which pixels differ from the black background: the same set on both.
  void expectSameCoverage(Node& root, const char* what) {
    // Needs content whose red is above 0 wherever it is drawn, such as plain white. Any red at all
    // counts as covered, so this checks where pixels fall and not how bright they are.
    DrawList list = record(root);
    Image soft = rasterize(list, W, H), gpu = gl.draw(list, W, H);
    // Stops before the loops, which read gpu at every x up to W.
    ASSERT_EQ(gpu.width, W) << what;
    int differ = 0, covered = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        bool s = soft.at(x, y).r != 0, g = gpu.at(x, y).r != 0;
        differ += s != g;
        covered += s;
      }
    EXPECT_EQ(differ, 0) << what << ": pixels drawn by one renderer and not the other (of " << covered << ")";
    // Two blank pictures would agree as well, so something must have been drawn.
    EXPECT_GT(covered, 0) << what;
  }
};

TEST_F(GlExecutorTest, SpritesLookTheSameAsInSoftware) {
  struct Case {
    const char* what;
    std::function<void(Sprite&)> set;
    BlendMode blend = BlendMode::normal;
  } cases[] = {
      {"moved by a fraction of a pixel", [](Sprite& s) { s.setPosition(70.37f, 52.81f); }},
      {"turned, tinted and faded", [](Sprite& s) {
         s.setPosition(80, 60);
         s.setRotation(33);
         s.setColor({255, 128, 40});
         s.setOpacity(180);
       }},
      {"scaled up", [](Sprite& s) {
         s.setPosition(80.3f, 60.6f);
         s.setScale(1.69f);
       }},
      {"scaled down", [](Sprite& s) {
         s.setPosition(40.5f, 30.25f);
         s.setScale(0.6f, 0.45f);
       }},
      {"mirrored both ways", [](Sprite& s) {
         s.setPosition(60, 50);
         s.setFlippedX(true);
         s.setFlippedY(true);
       }},
      {"mirrored by a negative scale, turned", [](Sprite& s) {
         s.setPosition(90, 55);
         s.setScale(-1.2f, 1);
         s.setRotation(-71);
       }},
      {"a part of the picture, scaled", [](Sprite& s) {
         // The 30 x 20 part is drawn at 75 x 50, so sampling at the part's borders, next to texels
         // outside it, is compared too.
         s.setTextureRect({10, 8, 30, 20});
         s.setPosition(80, 60);
         s.setScale(2.5f);
       }},
      {"added", [](Sprite& s) { s.setPosition(75.5f, 58); }, BlendMode::additive},
  };
  for (auto& c : cases) {
    auto root = Node::create();
    // Added first so that it lies beneath: fading and additive blending show only against
    // something already drawn.
    root->addChild(background());
    auto* s = root->addChild(sprite("picture.png", gradient(64, 48)));
    c.set(*s);
    s->setBlendMode(c.blend);
    expectAgree(*root, c.what);
  }
}

TEST_F(GlExecutorTest, FillsAndTheFadeCoverLookTheSame) {
  auto root = Node::create();
  root->addChild(background());
  DrawList list = record(*root);
  // The fills go into the list that already holds the background, so they blend over it.
  Renderer r(list);
  // The matrix turns by about 18 degrees and shrinks to about 0.95, so the edges cross the pixel
  // grid at a slant.
  r.fillRect({10.5f, 20.25f, 70, 33}, Affine{0.9f, 0.3f, -0.3f, 0.9f, 20, 5}, {60, 0, 30, 120});
  r.fillRect({0, 0, W, H}, Affine::identity(), {0, 0, 0, 128});  // the fade's half-way cover
  auto a = compare(gl.draw(list, W, H), rasterize(list, W, H));
  EXPECT_GE(a.within, 0.99) << a.describe();
}

TEST_F(GlExecutorTest, ClippingShowsExactlyTheSamePixels) {
  const Px white{255, 255, 255, 255};
  struct Case {
    const char* what;
    float threshold;
    bool inverted;
    float rotation;
    int nested;  // extra levels inside, each a smaller disc
  } cases[] = {
      {"whole quads", 1, false, 0, 0},
      {"whole quads, turned", 1, false, 27, 0},
      {"alpha above one half", 0.5f, false, 0, 0},
      {"inverted alpha test", 0.5f, true, 0, 0},
      {"inverted whole quad", 1, true, 15, 0},
      {"three levels", 0.5f, false, 0, 2},
      {"ten levels (two past the stencil's bits)", 1, false, 0, 9},
  };
  for (auto& c : cases) {
    // White over the whole display, so the stencils alone decide which pixels show.
    NodePtr content = sprite("white.png", solid(W, H, white));
    content->setPosition(W / 2.0f, H / 2.0f);
    NodePtr inner = content;
    // Builds from the innermost clip outwards, nested + 1 clips in all. With nested = 2 the discs
    // are 78, 84 and 90 wide, centred at x = 82, 81 and 80; the shifts keep the levels from being
    // concentric.
    for (int level = c.nested; level >= 0; --level) {
      auto stencil = sprite("disc" + std::to_string(level) + ".png", disc(90 - level * 6));
      stencil->setPosition(W / 2.0f + level, H / 2.0f);  // in the clipping node's space: its origin
      stencil->setRotation(c.rotation);
      auto clip = ClippingNode::create(stencil);
      clip->setAlphaThreshold(c.threshold);
      // Only the outermost clip is inverted.
      clip->setInverted(level == 0 && c.inverted);
      clip->addChild(inner);
      inner = clip;
    }
    auto root = Node::create();
    root->addChild(inner);
    expectSameCoverage(*root, c.what);
  }
}

TEST_F(GlExecutorTest, ACanvasDrawnAndSavedThroughTheGpuEqualsTheSoftwareOne) {
  auto build = [&](RenderTexture& canvas) {
    auto picture = sprite("picture.png", gradient(64, 48));
    auto stencil = sprite("disc.png", disc(50));
    auto clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(60, 50);
    auto inside = sprite("inside.png", gradient(80, 80));
    inside->setRotation(20);
    clip->addChild(inside);
    canvas.beginWithClear(0.2f, 0.4f, 0.6f, 1);
    picture->setPosition(40.4f, 30.7f);
    canvas.drawNode(picture.get());
    picture->setPosition(90, 70);
    picture->setScale(1.3f);
    picture->setOpacity(140);
    canvas.drawNode(picture.get());  // drawn over the first one: the canvas keeps what it has
    canvas.drawNode(clip.get());     // the canvas's own stencil
    canvas.end();
  };
  auto soft = RenderTexture::create(W, H);
  build(*soft);
  engine->setCanvasDevice(&gl.executor);
  auto gpu = RenderTexture::create(W, H);
  build(*gpu);
  ASSERT_NE(gl.executor.textureOf(*gpu->getTexture()), 0u) << "the canvas lives on the GPU";

  auto a = compare(gpu->image(), soft->image());
  EXPECT_GE(a.within, 0.99) << a.describe();
  ASSERT_TRUE(gpu->saveToFile("gpu.png"));
  ASSERT_TRUE(soft->saveToFile("soft.png"));
  auto g = loadPng(saves + "gpu.png"), s = loadPng(saves + "soft.png");
  ASSERT_TRUE(g && s);
  auto saved = compare(*g, *s);
  EXPECT_GE(saved.within, 0.99) << "saved: " << saved.describe();

  // Shown on screen, the canvas is the framebuffer's picture itself.
  auto root = Node::create();
  gpu->setPosition(W / 2.0f, H / 2.0f);
  root->addChild(gpu);
  auto shown = compare(gl.draw(record(*root), W, H), rasterize(record(*root), W, H));
  EXPECT_GE(shown.within, 0.99) << "shown: " << shown.describe();
}

TEST_F(GlExecutorTest, ACanvasLeftByTheGpuKeepsItsPictureAndDrawsOnInSoftware) {
  engine->setCanvasDevice(&gl.executor);
  auto canvas = RenderTexture::create(40, 30);
  canvas->beginWithClear(1, 0, 0, 1);
  canvas->end();
  engine->setCanvasDevice(nullptr);
  gl.executor.release();  // the window turned to software
  EXPECT_EQ(canvas->image().at(5, 5), (Px{255, 0, 0, 255}));
  auto dot = sprite("dot.png", solid(4, 4, {0, 0, 255, 255}));
  dot->setPosition(10, 10);
  canvas->begin();
  canvas->drawNode(dot.get());
  canvas->end();
  EXPECT_EQ(atWorld(canvas->image(), 10, 10), (Px{0, 0, 255, 255}));
  EXPECT_EQ(canvas->image().at(30, 5), (Px{255, 0, 0, 255}));
}

TEST_F(GlExecutorTest, TexturesAreUploadedOnceAndAChangedSoftwareCanvasAgain) {
  auto a = sprite("a.png", gradient(32, 32));
  a->setPosition(20, 20);
  auto b = Sprite::createWithTexture(a->getTexture());
  b->setPosition(60, 20);
  auto root = Node::create();
  root->addChild(a);
  root->addChild(b);
  gl.draw(record(*root), W, H);
  const GLuint handle = gl.executor.textureOf(*a->getTexture());
  ASSERT_NE(handle, 0u);
  gl.draw(record(*root), W, H);
  EXPECT_EQ(gl.executor.textureOf(*a->getTexture()), handle) << "shared by both sprites, kept between frames";

  auto canvas = RenderTexture::create(20, 20);  // no device: drawn in software
  canvas->beginWithClear(0, 1, 0, 1);
  canvas->end();
  canvas->setPosition(100, 60);
  auto shown = Node::create();
  shown->addChild(canvas);
  EXPECT_EQ(gl.draw(record(*shown), W, H).at(100, H - 60), (Px{0, 255, 0, 255}));
  canvas->beginWithClear(0, 0, 1, 1);
  canvas->end();
  EXPECT_EQ(gl.draw(record(*shown), W, H).at(100, H - 60), (Px{0, 0, 255, 255})) << "sent again once changed";

  // A dot drawn into it: the rows it touched are sent, and the rest stays as it was.
  auto dot = sprite("dot.png", solid(4, 4, {255, 255, 0, 255}));
  dot->setPosition(5, 15);
  canvas->begin();
  canvas->drawNode(dot.get());
  canvas->end();
  EXPECT_EQ(canvas->getTexture()->changedTop, 3);
  EXPECT_EQ(canvas->getTexture()->changedBottom, 7);
  Image shownNow = gl.draw(record(*shown), W, H);
  EXPECT_EQ(atWorld(shownNow, 90 + 5, 50 + 15), (Px{255, 255, 0, 255}));
  EXPECT_EQ(atWorld(shownNow, 90 + 15, 50 + 5), (Px{0, 0, 255, 255}));
  EXPECT_EQ(canvas->getTexture()->changedBottom, 0) << "sent";
}

// A picture sent ahead goes a band of rows at a time while there is time, and is not held (its
// pixels must stay) until the last band is in; the next call goes on where the last stopped, and
// a frame that draws it first sends the rest. Either way the GPU draws the whole picture.
TEST_F(GlExecutorTest, APictureSentAheadInBandsIsHeldOnlyWhenWholeAndDrawsWhole) {
  const int rows = 3 * GlExecutor::kUploadBandRows + 5;
  auto tall = sprite("tall.png", gradient(W, rows));
  auto tex = tall->getTexture();
  int bands = 0;
  EXPECT_FALSE(gl.executor.upload(tex, [&] { return ++bands < 2; })) << "out of time";
  EXPECT_EQ(gl.executor.textureOf(*tex), 0u) << "not held while part of it is missing";
  EXPECT_FALSE(gl.executor.upload(tex, [] { return false; }));
  EXPECT_TRUE(gl.executor.upload(tex, [] { return true; })) << "the rest";
  EXPECT_NE(gl.executor.textureOf(*tex), 0u);
  EXPECT_TRUE(gl.executor.upload(tex)) << "held already";

  auto other = sprite("other.png", gradient(W, rows));
  EXPECT_FALSE(gl.executor.upload(other->getTexture(), [] { return false; }));
  for (auto* s : {tall.get(), other.get()}) s->setAnchorPoint({0, 0});
  other->setPositionX(W / 2.0f);
  auto root = Node::create();
  root->addChild(tall);
  root->addChild(other);
  expectAgree(*root, "a picture sent whole ahead and one a band of which was sent");
  EXPECT_NE(gl.executor.textureOf(*other->getTexture()), 0u) << "the frame sent the rest";
}

TEST_F(GlExecutorTest, ATextureThatIsGoneLeavesTheGpuAndOneAtItsAddressIsSentAnew) {
  auto quadOf = [](const std::shared_ptr<const Texture>& t) {
    DrawCommand d;
    d.texture = t;
    d.local = {10, 10, 16, 16};
    d.source = {0, 0, 16, 16};
    return d;
  };
  gl.draw({}, W, H);
  const std::size_t before = gl.executor.texturesHeld();
  auto red = std::make_shared<const Texture>(solid(16, 16, {255, 0, 0, 255}), "red.png");
  EXPECT_EQ(gl.draw({quadOf(red)}, W, H).at(15, H - 15), (Px{255, 0, 0, 255}));
  EXPECT_EQ(gl.executor.texturesHeld(), before + 1);
  red.reset();
  gl.draw({}, W, H);
  EXPECT_EQ(gl.executor.texturesHeld(), before) << "deleted in the frame after it went";

  // A texture made where one that is gone lived, drawn into a canvas on the GPU before any frame
  // lets the old copy go.
  struct {
    alignas(Texture) unsigned char storage[sizeof(Texture)];
    std::shared_ptr<Texture> make(Image pixels) {
      return {new (storage) Texture(std::move(pixels), ""), [](Texture* gone) { gone->~Texture(); }};
    }
  } place;
  engine->setCanvasDevice(&gl.executor);
  auto canvas = RenderTexture::create(16, 16);
  auto drawn = [&](const std::shared_ptr<Texture>& t) {
    auto s = Sprite::createWithTexture(t);
    s->setPosition(8, 8);
    canvas->begin();
    canvas->drawNode(s.get());
    canvas->end();
    return canvas->image().at(8, 8);
  };
  EXPECT_EQ(drawn(place.make(solid(16, 16, {255, 0, 0, 255}))), (Px{255, 0, 0, 255}));
  EXPECT_EQ(drawn(place.make(solid(16, 16, {0, 0, 255, 255}))), (Px{0, 0, 255, 255}));
}

// The GPU draws only the part of a quad that can show its picture's non-clear texels, as the
// rasterizer does: the same picture as the whole quad, and nothing at all of a clear picture.
TEST_F(GlExecutorTest, TrimmedQuadsLookLikeWholeOnesAndClearPicturesAreNotDrawn) {
  auto blob = std::make_shared<Texture>(makeImage(64, 48, [](int x, int y) -> Px {
    double dx = (x - 36) / 9.0, dy = (y - 22) / 7.0, d = dx * dx + dy * dy;
    if (d >= 1) return {0, 0, 0, 0};
    auto a = static_cast<uint8_t>((1 - d) * 255);
    return {a, static_cast<uint8_t>(a / 2), static_cast<uint8_t>(a / 3), a};
  }), "blob");
  auto whole = std::make_shared<Texture>(*blob);
  whole->content = whole->whole();
  const float c = std::cos(0.6f), s = std::sin(0.6f);
  const Affine places[] = {{1, 0, 0, 1, 30, 20}, {1.69f, 0, 0, 1.69f, 10.3f, 5.6f}, {c, s, -s, c, 80.5f, 10.2f}};
  for (const Affine& at : places) {
    DrawList trimmed, full;
    Renderer(trimmed).drawTexture(blob, {0, 0, 64, 48}, {0, 0, 64, 48}, at, Color3B{240, 200, 90}, 220);
    Renderer(full).drawTexture(whole, {0, 0, 64, 48}, {0, 0, 64, 48}, at, Color3B{240, 200, 90}, 220);
    auto a = compare(gl.draw(trimmed, W, H), gl.draw(full, W, H), 1);
    EXPECT_EQ(a.within, 1.0) << at.tx << ": " << a.describe();
  }
  gl.draw({}, W, H);
  const std::size_t held = gl.executor.texturesHeld();
  DrawList clear;
  Renderer(clear).drawTexture(std::make_shared<Texture>(Image(30, 30), "clear"), {0, 0, 30, 30}, {0, 0, 30, 30},
                              Affine::identity());
  EXPECT_EQ(gl.draw(clear, W, H).at(5, H - 5), (Px{0, 0, 0, 255}));
  EXPECT_EQ(gl.executor.texturesHeld(), held) << "never sent to the GPU";
}

// A frame like the last one sends GL no state that is already set: the program, its uniforms,
// the vertex layout, the target and the scissor stay; only the texture and blend changes within
// the frame go out, and one draw call a batch.
TEST(GlExecutorState, AFrameSendsOnlyTheStateThatChanges) {
  GlTestContext gl;
  if (!gl.start({}, gl_calls::wrap)) GTEST_SKIP() << "no GPU to test: " << gl.why;
  auto texture = [](Px p) { return std::make_shared<const Texture>(solid(8, 8, p), ""); };
  auto a = texture({255, 0, 0, 255}), b = texture({0, 0, 255, 255});
  auto quad = [](const std::shared_ptr<const Texture>& t, float x, BlendMode blend = BlendMode::normal) {
    DrawCommand d;
    d.texture = t;
    d.blend = blend;
    d.local = {x, 10, 8, 8};
    d.source = {0, 0, 8, 8};
    return d;
  };
  const DrawList list{quad(a, 0), quad(b, 10), quad(b, 20), quad(b, 30, BlendMode::additive), quad(a, 40)};
  const Image first = gl.draw(list, 64, 32);
  gl_calls::reset();
  const Image second = gl.draw(list, 64, 32);
  EXPECT_EQ(compare(first, second).within, 1.0);
  using namespace gl_calls;
  EXPECT_EQ(count(kBindTexture), 2) << "b, then a again (a is still bound from the last frame)";
  EXPECT_EQ(count(kBlendFunc), 2) << "additive and back";
  EXPECT_EQ(count(kDrawElements), 4) << "a | b b | b added | a";
  for (Call c : {kUseProgram, kUniform4f, kUniform1f, kVertexAttribPointer, kEnableVertexAttribArray, kBindBuffer,
                 kBindFramebuffer, kViewport, kScissor, kEnable, kDisable, kStencilFunc, kStencilOp, kColorMask,
                 kClearColor, kClearStencil})
    EXPECT_EQ(count(c), 0) << names[c] << " sent again";
}

// Whether the GPU had room for the pictures a frame sends is asked once, after the frame's list:
// each question makes a browser wait for its GPU (about 2 ms). A frame whose pictures found no room
// fails, naming them, and the host then turns to software.
bool gpuFull = false;
PFNGLGETERRORPROC realGetError = nullptr;
GLenum GL_APIENTRY getErrorOfAFullGpu() {
  GLenum e = realGetError();
  return gpuFull ? GLenum(GL_OUT_OF_MEMORY) : e;
}

TEST(GlExecutorState, TheGpusRoomIsAskedOnceAFrameAndPicturesWithoutRoomFailIt) {
  GlTestContext gl;
  if (!gl.start({}, [](GlApi& api) {
        realGetError = api.GetError;
        api.GetError = &getErrorOfAFullGpu;
        gl_calls::wrap(api);
      }))
    GTEST_SKIP() << "no GPU to test: " << gl.why;
  auto list = [](const std::vector<std::string>& names) {
    DrawList out;
    float x = 0;
    for (const auto& n : names) {
      DrawCommand d;
      d.texture = std::make_shared<const Texture>(solid(8, 8, {255, 0, 0, 255}), n);
      d.local = {x, 4, 8, 8};
      d.source = {0, 0, 8, 8};
      out.push_back(d);
      x += 10;
    }
    return out;
  };
  const DrawList five = list({"a.png", "b.png", "c.png", "d.png", "e.png"});
  ASSERT_TRUE(gl.executor.drawOffscreen(five, 64, 32, nullptr));  // the target made
  const DrawList other = list({"f.png", "g.png", "h.png"});
  gl_calls::reset();
  ASSERT_TRUE(gl.executor.drawOffscreen(other, 64, 32, nullptr));
  EXPECT_EQ(gl_calls::count(gl_calls::kGetError), 1) << "three pictures sent, asked once";
  gl_calls::reset();
  ASSERT_TRUE(gl.executor.drawOffscreen(other, 64, 32, nullptr));
  EXPECT_EQ(gl_calls::count(gl_calls::kGetError), 0) << "nothing sent, nothing asked";

  gpuFull = true;
  EXPECT_FALSE(gl.executor.drawOffscreen(list({"big.png", "bigger.png"}), 64, 32, nullptr));
  gpuFull = false;
  EXPECT_NE(gl.executor.failure().find("no room for the pictures big.png, bigger.png"), std::string::npos)
      << gl.executor.failure();
}

// A clip level whose stencil is one upright quad is kept by the scissor alone; one that turns out
// to be more (a second quad, a turned one) is drawn into the stencil after all. Either way the
// GPU lets through exactly the pixels the rasterizer does.
TEST_F(GlExecutorTest, RectangleClipsAndOnesThatAreNotLetThroughTheSamePixels) {
  auto white = std::make_shared<Texture>(solid(10, 10, {255, 255, 255, 255}), "white");
  const Rect sq{0, 0, 10, 10};
  struct Case {
    const char* what;
    std::vector<Affine> quads;
    bool nested;  // inside a second rectangle
  };
  const Case cases[] = {
      {"a rectangle", {{3.1f, 0, 0, 2.3f, 20.4f, 30.6f}}, false},
      {"two rectangles", {{1, 0, 0, 1, 20, 30}, {2, 0, 0, 2, 70.3f, 60.7f}}, false},
      {"a turned square", {{2.4f, 1.8f, -1.8f, 2.4f, 80, 20}}, false},
      {"a rectangle inside a rectangle", {{5, 0, 0, 4, 30.5f, 25}}, true},
  };
  for (const Case& c : cases) {
    DrawList list;
    Renderer r(list);
    if (c.nested) {
      r.beginClip(1, false);
      r.drawTexture(white, sq, sq, Affine{6, 0, 0, 6, 10, 10});
      r.beginClipContent();
    }
    r.beginClip(1, false);
    for (const Affine& q : c.quads) r.drawTexture(white, sq, sq, q);
    r.beginClipContent();
    r.fillRect({0, 0, float(W), float(H)}, Affine::identity(), {255, 0, 0, 255});
    r.endClip();
    if (c.nested) r.endClip();
    Image soft = rasterize(list, W, H), gpu = gl.draw(list, W, H);
    int differ = 0, covered = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        differ += (soft.at(x, y).r != 0) != (gpu.at(x, y).r != 0);
        covered += soft.at(x, y).r != 0;
      }
    EXPECT_EQ(differ, 0) << c.what << ": of " << covered << " pixels";
    EXPECT_GT(covered, 0) << c.what;
  }
}

TEST(GlRenderer, TheOnesThatDrawOnTheProcessorAreKnownByName) {
  struct Case {
    const char* name;
    bool onTheProcessor;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},  // LLVM, not llvmpipe
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl (Mesa Intel(R) Xe Graphics)", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GlExecutor::drawsOnTheProcessor(c.name), c.onTheProcessor) << c.name;
}

TEST(GlExecutorFailure, AShaderThatDoesNotLinkOrATextureTooLargeIsReportedOnce) {
  {
    GlTestContext gl;
    GlOptions broken;
    broken.failShaderLink = true;
    if (!gl.start(broken)) {
      if (gl.why.find("did not link") == std::string::npos) GTEST_SKIP() << "no GPU to test: " << gl.why;
      EXPECT_FALSE(gl.executor.ready());
    } else {
      ADD_FAILURE() << "a program that cannot link was accepted";
    }
  }
  GlTestContext gl;
  GlOptions small;
  small.maxTextureSide = 16;
  if (!gl.start(small)) GTEST_SKIP() << "no GPU to test: " << gl.why;
  auto big = std::make_shared<Texture>(solid(40, 10, {9, 9, 9, 255}), "wide.png");  // not clear: it is drawn
  DrawList list;
  Renderer(list).drawTexture(big, {0, 0, 40, 10}, {0, 0, 40, 10}, Affine::identity());
  gl.draw(list, 16, 16);
  EXPECT_NE(gl.executor.failure().find("wide.png"), std::string::npos) << gl.executor.failure();
}

}  // namespace
