// Less drawn for the same picture. Quads trimmed to their picture's non-clear texels: the box is
// measured right, drawing only the part that can show gives exactly the pixels of the whole quad
// (however it is placed, sampled, tinted, blended or clipped), and a picture or canvas that holds
// nothing is not drawn at all. Clipped content is visited only where its stencils let it show.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/quad_geometry.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "render_support.h"

using namespace eng;
using namespace render_test;

namespace {

TEST(NonClearBox, IsTheBoxOfTheTexelsThatAddAnything) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> set;  // texels given a value, of a 9 x 7 picture
    Px value;
    TexelBox box;
  };
  const Px grey{40, 40, 40, 40};
  const Case cases[] = {
      {"nothing", {}, grey, {}},
      {"one texel", {{4, 3}}, grey, {4, 3, 5, 4}},
      {"the corners", {{0, 0}, {8, 6}}, grey, {0, 0, 9, 7}},
      {"a column and a row apart", {{2, 5}, {6, 1}}, grey, {2, 1, 7, 6}},
      {"the last column only", {{8, 2}, {8, 3}}, grey, {8, 2, 9, 4}},
      // Premultiplied, a texel with colour but no alpha still adds its colour when drawn over.
      {"colour without alpha", {{3, 3}}, Px{9, 0, 0, 0}, {3, 3, 4, 4}},
      {"alpha alone", {{1, 6}}, Px{0, 0, 0, 1}, {1, 6, 2, 7}},
  };
  for (const Case& c : cases) {
    Image img(9, 7);
    for (auto [x, y] : c.set) {
      uint8_t* p = img.row(y) + x * 4;
      p[0] = c.value.r, p[1] = c.value.g, p[2] = c.value.b, p[3] = c.value.a;
    }
    EXPECT_EQ(nonClearBox(img), c.box) << c.what;
    EXPECT_EQ(Texture(img, "t").content, c.box) << c.what << ": a texture measures itself when made";
  }
  EXPECT_TRUE(nonClearBox(Image()).empty());
}

// A 64 x 48 picture, clear but for a soft blob with hard texels at its edges, off its centre.
Image blob() {
  return makeImage(64, 48, [](int x, int y) -> Px {
    if (x == 20 && y == 30) return {0, 0, 200, 255};  // a lone hard texel at the box's left edge
    if (x == 47 && y == 12) return {255, 255, 0, 255};  // and one at its right and top
    double dx = (x - 36) / 9.0, dy = (y - 22) / 7.0, d = dx * dx + dy * dy;
    if (d >= 1) return {0, 0, 0, 0};
    auto a = static_cast<uint8_t>((1 - d) * 255);
    return {static_cast<uint8_t>(a * 3 / 4), a, static_cast<uint8_t>(a / 2), a};
  });
}

// A background with something in every channel, so any stray write shows.
Image backdrop(int w, int h) {
  return makeImage(w, h, [](int x, int y) -> Px {
    return {static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 5), static_cast<uint8_t>((x ^ y) * 7), 255};
  });
}

struct Drawn {
  Image picture;
  std::uint64_t fragments;
};

// The list over the backdrop, with every texture's box as measured or widened to the whole picture.
Drawn draw(const DrawList& list, bool trimmed, int w = 160, int h = 120) {
  DrawList copy = list;
  for (DrawCommand& c : copy) {
    if (!c.texture || trimmed) continue;
    auto whole = std::make_shared<Texture>(*c.texture);
    whole->content = whole->whole();
    c.texture = whole;
  }
  Drawn d{backdrop(w, h), 0};
  Rasterizer r;
  r.execute(copy, d.picture);
  d.fragments = r.takeFragments();
  return d;
}

TEST(TrimmedQuads, DrawExactlyThePixelsOfTheWholeQuad) {
  auto tex = std::make_shared<Texture>(blob(), "blob");
  ASSERT_EQ(tex->content, (TexelBox{20, 12, 48, 31}));
  const Rect all{0, 0, 64, 48};
  struct Case {
    const char* what;
    Affine place;
    Rect source = {0, 0, 64, 48}, local = {0, 0, 64, 48};
    Color3B tint = Color3B::white();
    uint8_t opacity = 255;
    BlendMode blend = BlendMode::normal;
    bool flipX = false, flipY = false;
  };
  const float c25 = std::cos(0.4363f), s25 = std::sin(0.4363f);
  const Case cases[] = {
      {"on whole pixels", Affine{1, 0, 0, 1, 30, 20}},
      {"a third of a pixel off", Affine{1, 0, 0, 1, 30.33f, 20.71f}},
      {"scaled up", Affine{1.6875f, 0, 0, 1.6875f, 3.2f, 1.9f}},
      {"scaled down", Affine{0.61f, 0, 0, 0.47f, 40.5f, 30.25f}},
      {"stretched one way", Affine{2.3f, 0, 0, 0.9f, 1.1f, 12.6f}},
      {"turned", Affine{c25 * 1.3f, s25 * 1.3f, -s25 * 1.3f, c25 * 1.3f, 70.4f, 5.3f}},
      {"turned a quarter", Affine{0, 1, -1, 0, 110.5f, 10}},
      {"mirrored", Affine{1, 0, 0, 1, 30, 20}, all, all, Color3B::white(), 255, BlendMode::normal, true, true},
      {"mirrored and scaled", Affine{1.4f, 0, 0, 1.2f, 5.5f, 7.25f}, all, all, Color3B::white(), 255,
       BlendMode::normal, true, false},
      {"tinted and faded", Affine{1.25f, 0, 0, 1.25f, 10.3f, 8}, all, all, Color3B{200, 90, 30}, 170},
      {"added", Affine{1.1f, 0, 0, 1.1f, 12, 14.5f}, all, all, Color3B::white(), 200, BlendMode::additive},
      // A source rectangle that cuts through the blob, shown on a rectangle of another size.
      {"part of the picture", Affine{1, 0, 0, 1, 25.5f, 15}, {30, 10, 30, 30}, {0, 0, 51, 45}},
      {"the part left of the blob", Affine{1, 0, 0, 1, 25.5f, 15}, {0, 0, 19, 48}, {0, 0, 19, 48}},
      {"a quad far larger than the frame", Affine{6.5f, 0, 0, 6.5f, -150.2f, -120.7f}},
  };
  for (const Case& c : cases) {
    DrawList list;
    Renderer(list).drawTexture(tex, c.source, c.local, c.place, c.tint, c.opacity, c.blend, c.flipX, c.flipY);
    Drawn trimmed = draw(list, true), whole = draw(list, false);
    EXPECT_TRUE(trimmed.picture.rgba == whole.picture.rgba) << c.what;
    EXPECT_LE(trimmed.fragments, whole.fragments) << c.what;
  }
  // The plain case visits only the blob's box (grown by a texel each side), not the picture.
  DrawList list;
  Renderer(list).drawTexture(tex, all, all, Affine{1, 0, 0, 1, 30, 20});
  EXPECT_EQ(draw(list, true).fragments, 30u * 21u);
  EXPECT_EQ(draw(list, false).fragments, 64u * 48u);
}

TEST(TrimmedQuads, ClipAsTheWholeQuadDoes) {
  auto tex = std::make_shared<Texture>(blob(), "blob");
  auto stencilTex = std::make_shared<Texture>(blob(), "shape");
  const Rect all{0, 0, 64, 48};
  struct Case {
    const char* what;
    float threshold;
    bool inverted;
  };
  // At threshold 1 the stencil's whole quad counts, clear texels too: nothing may be left out.
  const Case cases[] = {{"whole quads", 1, false}, {"whole quads, inverted", 1, true},
                        {"alpha above 0.05", 0.05f, false}, {"alpha above 0.05, inverted", 0.05f, true},
                        {"alpha above 0", 0, true}, {"any alpha", -0.5f, true}};
  for (const Case& c : cases) {
    DrawList list;
    Renderer r(list);
    r.beginClip(c.threshold, c.inverted);
    r.drawTexture(stencilTex, all, all, Affine{1.3f, 0, 0, 1.3f, 22.4f, 9.5f});
    r.beginClipContent();
    r.drawTexture(tex, all, all, Affine{1.2f, 0, 0, 1.1f, 35.7f, 20.2f}, Color3B{250, 120, 60}, 230);
    r.fillRect({0, 0, 160, 120}, Affine::identity(), {0, 30, 0, 60});
    r.endClip();
    EXPECT_TRUE(draw(list, true).picture.rgba == draw(list, false).picture.rgba) << c.what;
  }
}

TEST(TrimmedQuads, APictureThatHoldsNothingIsNotDrawn) {
  auto clear = std::make_shared<Texture>(Image(40, 30), "clear");
  ASSERT_TRUE(clear->content.empty());
  DrawList list;
  Renderer(list).drawTexture(clear, {0, 0, 40, 30}, {0, 0, 40, 30}, Affine{1.5f, 0, 0, 1.5f, 10, 10});
  Drawn d = draw(list, true);
  EXPECT_EQ(d.fragments, 0u);
  EXPECT_TRUE(d.picture.rgba == backdrop(160, 120).rgba);

  // As a stencil at threshold 1 it still covers its whole quad.
  DrawList clip;
  Renderer r(clip);
  r.beginClip(1, false);
  r.drawTexture(clear, {0, 0, 40, 30}, {0, 0, 40, 30}, Affine::identity());
  r.beginClipContent();
  r.fillRect({0, 0, 160, 120}, Affine::identity(), {255, 0, 0, 255});
  r.endClip();
  Drawn c = draw(clip, true);
  EXPECT_EQ(c.picture.at(5, 119 - 5), (Px{255, 0, 0, 255})) << "inside the clear stencil's quad";
  EXPECT_EQ(c.picture.at(50, 119 - 5), backdrop(160, 120).at(50, 119 - 5)) << "outside it";
}

// Content of a clip level that is not inverted can show only inside its stencil's box, so only
// that box is visited; an inverted level shows outside its stencil, and narrows nothing. A level
// whose stencil is one upright quad counting whole pixels is that rectangle of pixels: it writes
// no stencil at all, and clips exactly as one that does.
TEST(ClippedContent, IsVisitedOnlyInsideTheBoxOfEveryStencilThatIsNotInverted) {
  auto square = std::make_shared<Texture>(solid(10, 10, {255, 255, 255, 255}), "square");
  const Rect sq{0, 0, 10, 10};
  struct Level {
    Affine at;
    bool inverted = false;
    float threshold = 1;
  };
  struct Case {
    const char* what;
    std::vector<Level> levels;
    std::uint64_t fragments;  // the stencils' and those of a full-frame fill drawn inside them all
  };
  const Affine a{1, 0, 0, 1, 20, 30}, b{2, 0, 0, 3, 25.3f, 35.5f};  // 10 x 10 at (20, 30); 20 x 30 at (25, 35)
  const Case cases[] = {
      {"a rectangle", {{a}}, 100},
      {"inverted", {{a, true}}, 100 + 160 * 120},
      {"alpha-tested", {{a, false, 0.5f}}, 100 + 100},
      {"two rectangles overlapping", {{a}, {b}}, 5 * 5},
      {"inverted inside a rectangle", {{b}, {a, true}}, 100 + 20 * 30},
  };
  for (const Case& c : cases) {
    DrawList list;
    Renderer r(list);
    for (const Level& l : c.levels) {
      r.beginClip(l.threshold, l.inverted);
      r.drawTexture(square, sq, sq, l.at);
      r.beginClipContent();
    }
    r.fillRect({0, 0, 160, 120}, Affine::identity(), {0, 0, 255, 255});
    for (std::size_t i = 0; i < c.levels.size(); ++i) r.endClip();
    EXPECT_EQ(draw(list, true).fragments, c.fragments) << c.what;
  }
}

// A stencil that looks like a rectangle for a while and then is not one (a second quad, a row
// that does not continue it) clips as it is, not as the rectangle it began as.
TEST(ClippedContent, AStencilThatStopsBeingOneRectangleClipsAsDrawn) {
  auto square = std::make_shared<Texture>(solid(10, 10, {255, 255, 255, 255}), "square");
  auto notch = std::make_shared<Texture>(solid(10, 10, {255, 255, 255, 255}), "notch");
  const Rect sq{0, 0, 10, 10};
  struct Case {
    const char* what;
    std::function<void(Renderer&)> stencil;
  };
  const Case cases[] = {
      {"two squares", [&](Renderer& r) {
         r.drawTexture(square, sq, sq, Affine{1, 0, 0, 1, 20, 30});
         r.drawTexture(square, sq, sq, Affine{1, 0, 0, 1, 50, 60});
       }},
      {"a square and a bar below it", [&](Renderer& r) {
         r.drawTexture(square, sq, sq, Affine{1, 0, 0, 1, 20, 30});
         r.fillRect({0, 0, 30, 4}, Affine{1, 0, 0, 1, 15, 26}, {255, 255, 255, 255});
       }},
      {"a turned square", [&](Renderer& r) { r.drawTexture(notch, sq, sq, Affine{0.8f, 0.6f, -0.6f, 0.8f, 60, 40}); }},
  };
  for (const Case& c : cases) {
    DrawList list;
    Renderer r(list);
    r.beginClip(1, false);
    c.stencil(r);
    r.beginClipContent();
    r.fillRect({0, 0, 160, 120}, Affine::identity(), {0, 0, 255, 255});
    r.endClip();
    const Image got = draw(list, true).picture, back = backdrop(160, 120);
    // Every pixel of the stencils' quads is blue, and every other one as it was.
    DrawList shapes;
    Renderer s(shapes);
    c.stencil(s);
    Image mask(160, 120);
    Rasterizer().execute(shapes, mask);
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x)
        wrong += got.at(x, y) != (mask.at(x, y).a ? Px{0, 0, 255, 255} : back.at(x, y));
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

using CanvasContent = EngineFixture;

TEST_F(CanvasContent, IsNothingUntilDrawnIntoAndFollowsWhatIsDrawnAndCleared) {
  auto canvas = RenderTexture::create(100, 80);
  ASSERT_TRUE(canvas);
  const Texture& t = *canvas->getTexture();
  EXPECT_TRUE(t.content.empty()) << "a new canvas holds nothing";

  auto scene = Node::create();
  scene->addChild(canvas);
  canvas->setPosition(60, 50);
  auto frame = [&](bool trimmed) {
    DrawList list;
    Renderer r(list);
    scene->visit(r, Affine::identity());
    return draw(list, trimmed);
  };
  EXPECT_EQ(frame(true).fragments, 0u) << "an empty canvas is not drawn";

  auto dab = sprite("dab.png", solid(6, 6, {0, 200, 0, 200}));
  dab->setPosition(30.25f, 20.5f);  // canvas pixels 27..34 x 17..24, y up
  canvas->begin();
  canvas->drawNode(dab.get());
  canvas->end();
  const TexelBox box = t.content;
  EXPECT_FALSE(box.empty());
  EXPECT_TRUE(box.x0 <= 27 && box.x1 >= 34 && box.y0 <= 80 - 24 && box.y1 >= 80 - 17) << box.x0 << " " << box.y0;
  EXPECT_LE(box.x1 - box.x0, 12) << "no more than the dab, with a pixel's margin";
  Drawn trimmed = frame(true), whole = frame(false);
  EXPECT_TRUE(trimmed.picture.rgba == whole.picture.rgba);
  EXPECT_LT(trimmed.fragments, whole.fragments / 10);

  canvas->clear(0, 0, 0, 0);
  EXPECT_TRUE(t.content.empty()) << "cleared to nothing";
  canvas->clear(0, 0, 0.5f, 0.5f);
  EXPECT_EQ(t.content, t.whole()) << "cleared to a colour";
}

}  // namespace
