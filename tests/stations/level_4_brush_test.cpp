// The paint shop's brush: dabs drawn from prepared quarter-pixel copies look like the brush sprite
// itself drawn at each dab's place.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "stations/Level_4_brush.h"

namespace {

using eng::Vec2;

// A soft round dot, white, premultiplied: full in the middle, fading to nothing at the rim.
std::shared_ptr<eng::Texture> softDot(int size) {
  eng::Image img(size, size);
  const float r = size / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      float a = d < 0.35f ? 1.0f : d >= 1 ? 0.0f : (1 - d) / 0.65f;
      uint8_t v = static_cast<uint8_t>(std::lround(a * 255));
      uint8_t* p = img.row(y) + x * 4;
      p[0] = p[1] = p[2] = p[3] = v;
    }
  return std::make_shared<eng::Texture>(std::move(img), "dot");
}

struct Look {
  const char* name;
  float scale;
  Vec2 anchor;
  eng::Color3B tint;
  uint8_t opacity;
  bool flipX;
};

// The largest difference of any channel between the dabs and the sprite drawn at the same points.
int worstDifference(const Look& look, const std::vector<Vec2>& points, eng::BlendMode blend = eng::BlendMode::normal) {
  auto brush = eng::Sprite::createWithTexture(softDot(32));
  brush->setScale(look.scale);
  brush->setAnchorPoint(look.anchor);
  brush->setColor(look.tint);
  brush->setOpacity(look.opacity);
  brush->setFlippedX(look.flipX);
  brush->setBlendMode(blend);

  auto dabs = std::make_shared<level4::BrushDabs>();
  dabs->takeLook(*brush);
  dabs->points() = points;
  auto fast = eng::RenderTexture::create(120, 90);
  auto exact = eng::RenderTexture::create(120, 90);
  for (auto* c : {fast.get(), exact.get()}) c->clear(0.2f, 0.1f, 0.3f, 0.5f);
  fast->begin();
  fast->drawNode(dabs.get());
  fast->end();
  exact->begin();
  for (Vec2 p : points) {
    brush->setPosition(p);
    exact->drawNode(brush.get());
  }
  exact->end();
  int worst = 0;
  for (std::size_t i = 0; i < fast->image().rgba.size(); ++i)
    worst = std::max(worst, std::abs(int(fast->image().rgba[i]) - int(exact->image().rgba[i])));
  return worst;
}

const Look kLooks[] = {
    {"plain", 1, {0.5f, 0.5f}, {255, 255, 255}, 255, false},
    {"tinted", 1, {0.5f, 0.5f}, {255, 64, 34}, 255, false},
    {"faded, off-centre anchor", 1, {0.3f, 0.8f}, {0, 63, 196}, 128, false},
    {"scaled and mirrored", 0.7f, {0.5f, 0.5f}, {0, 227, 67}, 255, true},
};

TEST(Station4Brush, OnQuarterPixelsTheDabsAreExactlyTheBrushSprite) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    // With the box's corner on a quarter pixel the prepared copy is the very picture.
    const Vec2 toAnchor{look.scale * look.anchor.x * 32, look.scale * look.anchor.y * 32};
    std::vector<Vec2> points;
    for (int i = 0; i < 12; ++i) points.push_back(Vec2{30.0f + i * 1.25f, 40.0f + i * 0.5f} + toAnchor);
    EXPECT_LE(worstDifference(look, points), look.scale == 1 ? 0 : 1);
  }
  EXPECT_EQ(worstDifference(kLooks[1], {{50, 40}, {51, 40}, {52.25f, 41.75f}}, eng::BlendMode::additive), 0);
}

TEST(Station4Brush, BetweenQuarterPixelsTheDabsStayWithinAFewLevelsOfTheBrushSprite) {
  std::vector<Vec2> points;
  for (int i = 0; i < 40; ++i) points.push_back(Vec2{30.0f + i * 0.937f, 35.0f + i * 0.349f});
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    // At most 1/8 pixel off on a rim that fades by about 25 levels a pixel; overlapping dabs add up.
    const int worst = worstDifference(look, points);
    EXPECT_LE(worst, 12);
    RecordProperty(std::string("worst_") + look.name, worst);
  }
}

TEST(Station4Brush, ABrushWithoutAPictureDrawsNothing) {
  auto brush = eng::Sprite::create();
  auto dabs = std::make_shared<level4::BrushDabs>();
  dabs->takeLook(*brush);
  dabs->points() = {{10, 10}};
  auto canvas = eng::RenderTexture::create(20, 20);
  canvas->begin();
  canvas->drawNode(dabs.get());
  canvas->end();
  for (auto b : canvas->image().rgba) ASSERT_EQ(b, 0);
}

}  // namespace
