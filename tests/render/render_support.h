#pragma once
// A fresh engine over a temporary asset and save directory, small pictures written into it with
// our own PNG writer, and helpers to render a node tree and read pixels back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/audio.h"
#include "engine/platform/dialogs.h"
#include "engine/media/image_codec.h"
#include "engine/media/texture_cache.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"

namespace render_test {

using Px = eng::Image::Pixel;

inline std::string freshDir(const std::string& what) {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("gp-render-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// A picture whose pixel (x, y), row 0 at the top, is f(x, y) (premultiplied).
inline eng::Image makeImage(int w, int h, const std::function<Px(int, int)>& f) {
  eng::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Px p = f(x, y);
      uint8_t* q = img.row(y) + x * 4;
      q[0] = p.r; q[1] = p.g; q[2] = p.b; q[3] = p.a;
    }
  return img;
}
inline eng::Image solid(int w, int h, Px p) {
  return makeImage(w, h, [p](int, int) { return p; });
}

// Counts error messages and keeps the last one; quiet on stderr while it lives.
struct ErrorLog {
  int id;
  std::vector<std::string> messages;
  ErrorLog() {
    eng::log::setEchoToStderr(false);
    id = eng::log::addSink([this](eng::log::Level l, const std::string& m) {
      if (l == eng::log::Level::error) messages.push_back(m);
    });
  }
  ~ErrorLog() {
    eng::log::removeSink(id);
    eng::log::setEchoToStderr(true);
  }
  std::size_t count() const { return messages.size(); }
  std::string last() const { return messages.empty() ? "" : messages.back(); }
};

struct EngineFixture : ::testing::Test {
  std::string assets = freshDir("assets");
  std::string saves = freshDir("saves");
  std::unique_ptr<eng::Engine> engine;
  eng::SceneRenderer renderer;

  void SetUp() override {
    eng::EngineOptions o;
    o.assetDir = assets;
    o.writableDir = saves;
    o.seed = 1;
    o.seeded = true;
    engine = std::make_unique<eng::Engine>(std::move(o));
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(assets);
    std::filesystem::remove_all(saves);
  }

  // Writes a picture into the asset directory and returns its file name.
  std::string asset(const std::string& name, const eng::Image& img) {
    EXPECT_TRUE(eng::savePng(img, assets + name));
    return name;
  }
  std::shared_ptr<eng::Sprite> sprite(const std::string& name, const eng::Image& img) {
    return eng::Sprite::create(asset(name, img));
  }
  // Renders a node tree (with its own transform) into a w x h picture cleared to `background`.
  eng::Image render(eng::Node& root, int w, int h, Px background = {0, 0, 0, 0}) {
    eng::Image out = solid(w, h, background);
    renderer.renderNode(root, out);
    return out;
  }
};

// The pixel at world point (x, y) (y up, one pixel per unit) of a picture h pixels high.
inline Px atWorld(const eng::Image& img, int x, int y) { return img.at(x, img.height - 1 - y); }

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Every premultiplied pixel kind we keep: opaque, transparent, faint, half, nearly opaque.
inline eng::Image mixedAlphaPicture() {
  return makeImage(7, 3, [](int x, int y) -> Px {
    static const uint8_t alphas[7] = {0, 1, 13, 128, 200, 254, 255};
    uint8_t a = alphas[x];
    auto ch = [&](int k) { return static_cast<uint8_t>((a * (37 * k + 90 * y + 11)) / 255 % (a + 1)); };
    return {ch(1), ch(2), ch(3), a};
  });
}

// A test's own folder of PNG files, removed afterwards; errors are collected.
struct CodecTest : ::testing::Test {
  std::string dir = freshDir("codec");
  ErrorLog errors;
  void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace render_test

namespace eng {
inline std::ostream& operator<<(std::ostream& os, const Image::Pixel& p) {
  return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
}  // namespace eng
