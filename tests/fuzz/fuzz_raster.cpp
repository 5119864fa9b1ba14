// libFuzzer target: the software rasterizer through the engine's node API. The input builds a
// small tree (sprites of several textures, clipping nodes nested past the stencil's levels,
// progress bars, an off-screen canvas) with any transform, source rectangle, tint, opacity, blend
// and clip threshold, NaN and infinities included, and draws it into a frame of its own size.
// Checks: nothing is written outside a picture (the address sanitizer), every pixel stays
// premultiplied (no colour above its alpha), and drawing the same tree twice gives the same pixels.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/clipping_node.h"
#include "engine/render/progress_timer.h"
#include "engine/render/render_texture.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"
#include "fuzz_input.h"

using namespace eng;

namespace {

constexpr int kMaxNodes = 48;
constexpr int kMaxDepth = 12;  // past the stencil's eight levels

// Premultiplied textures of awkward sizes with pixels from the input.
std::shared_ptr<Texture> texture(fuzz::Input& in) {
  static const int sizes[][2] = {{1, 1}, {3, 5}, {16, 16}, {33, 7}, {64, 64}};
  const auto& s = sizes[in.below(5)];
  Image img(s[0], s[1]);
  uint8_t seed = in.byte();
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    uint8_t a = static_cast<uint8_t>(seed * 37 + i * 13);
    if (i % 3 == 0) a = 255;
    img.rgba[i + 3] = a;
    for (int c = 0; c < 3; ++c) img.rgba[i + c] = static_cast<uint8_t>((seed + i * (c + 3)) % (a + 1u));
  }
  return std::make_shared<Texture>(std::move(img), "fuzz");
}

void shape(Node* n, fuzz::Input& in) {
  int what = in.byte();
  if (what & 1) n->setPosition(in.pair(600));
  if (what & 2) {
    Vec2 s = in.pair(8);
    n->setScale(s.x, s.y);
  }
  if (what & 4) n->setRotation(in.number(720));
  if (what & 8) n->setAnchorPoint(in.pair(2));
  if (what & 16) n->setOpacity(in.byte());
  if (what & 32) n->setColor({in.byte(), in.byte(), in.byte()});
  if (what & 64) n->setVisible(in.below(8) != 0);
  if (what & 128) {
    Vec2 s = in.pair(300);
    n->setContentSize({s.x, s.y});
  }
}

std::shared_ptr<Sprite> sprite(fuzz::Input& in) {
  auto s = Sprite::createWithTexture(texture(in));
  if (in.flag()) {
    Vec2 at = in.pair(80), size = in.pair(80);
    s->setTextureRect({at.x, at.y, size.x, size.y});
  }
  s->setFlippedX(in.flag());
  s->setFlippedY(in.flag());
  s->setBlendMode(in.flag() ? BlendMode::additive : BlendMode::normal);
  shape(s.get(), in);
  return s;
}

NodePtr build(fuzz::Input& in, int depth, int& nodes) {
  auto group = Node::create();
  shape(group.get(), in);
  while (!in.empty() && nodes < kMaxNodes) {
    ++nodes;
    switch (in.below(6)) {
      case 0:
      case 1: {
        int z = in.below(5) - 2;
        group->addChild(sprite(in), z);
        break;
      }
      case 2: {
        if (depth >= kMaxDepth) break;
        auto clip = ClippingNode::create(in.flag() ? sprite(in) : build(in, depth + 1, nodes));
        clip->setInverted(in.flag());
        clip->setAlphaThreshold(in.flag() ? 1.0f : in.number(1));
        shape(clip.get(), in);
        clip->addChild(build(in, depth + 1, nodes));
        group->addChild(std::move(clip));
        break;
      }
      case 3: {
        auto bar = ProgressTimer::create(sprite(in));
        bar->setMidpoint(in.pair(2));
        bar->setBarChangeRate(in.pair(2));
        bar->setPercentage(in.number(150));
        shape(bar.get(), in);
        group->addChild(std::move(bar));
        break;
      }
      case 4: {
        int w = 1 + in.below(96), h = 1 + in.below(96);
        auto canvas = RenderTexture::create(w, h, in.flag());
        // Stored as given, so a colour above its alpha is the caller's to avoid: keep it below.
        float a = in.number(1.5f);
        auto below = [&] { return std::min(a, 1.0f) * std::min(std::fabs(in.number(1)), 1.0f); };
        float r = below(), g = below(), b = below();
        canvas->clear(r, g, b, a);
        canvas->begin();
        auto dab = sprite(in);
        canvas->drawNode(dab.get());
        canvas->end();
        shape(canvas.get(), in);
        group->addChild(std::move(canvas));
        break;
      }
      case 5:
        if (depth > 0) return group;  // back up one level
        break;
    }
  }
  return group;
}

void checkPremultiplied(const Image& img) {
  for (std::size_t i = 0; i < img.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c) FUZZ_CHECK(img.rgba[i + c] <= img.rgba[i + 3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::engine();
  fuzz::Input in(data, size);
  int w = 1 + in.below(160), h = 1 + in.below(120);
  int nodes = 0;
  NodePtr root = build(in, 0, nodes);

  SceneRenderer renderer;
  Image first(w, h), second(w, h);
  renderer.renderNode(*root, first);
  FUZZ_CHECK(first.width == w && first.height == h && first.rgba.size() == std::size_t(w) * h * 4);
  checkPremultiplied(first);
  renderer.renderNode(*root, second);
  FUZZ_CHECK(first.rgba == second.rgba);
  return 0;
}
