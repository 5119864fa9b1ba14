#pragma once
// What the paint-shop tests share: a station-4 visit on the headless host, taps on its panels,
// popups and buttons, strokes at design points, and pixel reads from the paint canvas, a rendered
// frame and the saved pictures.
//
// Pictures the generator has not made yet (panels, popup thumbnails) get a plain stand-in of a
// plausible size, only while they are missing, so the touch logic can be played; tests that look
// at pixels skip until the car body and the background exist.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "app/helper_class.h"
#include "app/metrics.h"
#include "app/run_options.h"
#include "app/screen_registry.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/media/image_codec.h"
#include "engine/media/picture_saves.h"
#include "engine/media/texture_cache.h"
#include "engine/render/clipping_node.h"
#include "engine/render/render_texture.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite.h"
#include "stations/Demo_1_View.h"
#include "stations/Level_4.h"
#include "support/game_harness.h"

namespace level4_test {

using eng::Vec2;
using Px = eng::Image::Pixel;
using Kind = Level_4::PopupKind;

inline std::string assetPath(const std::string& name) { return std::string(GP_TEST_ASSET_DIR) + "/" + name; }
inline bool haveAsset(const std::string& name) { return std::filesystem::exists(assetPath(name)); }

// The pictures a pixel test cannot do without.
inline std::string missingPixelAssets(int car) {
  for (std::string name : {game::bodyImage(car), std::string("View_4_Bg.png"), std::string("DOT.png")})
    if (!haveAsset(name)) return name;
  return {};
}
#define SKIP_WITHOUT_PIXEL_ASSETS(car)                                                          \
  do {                                                                                          \
    std::string missing_ = ::level4_test::missingPixelAssets(car);                              \
    if (!missing_.empty()) GTEST_SKIP() << "the generated picture " << missing_ << " is missing"; \
  } while (0)

// The sprite shows this picture (checked once the generator has made it: a missing picture leaves
// a sprite without a texture, and so without a name).
inline void expectPicture(const eng::Sprite* s, const std::string& name) {
  if (haveAsset(name)) {
    EXPECT_EQ(s->textureName(), name);
  }
}

// A plain white stand-in for a picture that is missing, so the sprite can be hit.
inline void standIn(eng::Sprite* s, float w, float h) {
  if (!s || s->getContentSize().width > 0) return;
  eng::Image img(static_cast<int>(w), static_cast<int>(h));
  for (auto& b : img.rgba) b = 255;
  s->setTexture(std::make_shared<eng::Texture>(std::move(img), "stand-in"));
}

// A solid picture of one colour, to make a layer recognisable in a capture.
inline std::shared_ptr<eng::Texture> solidTexture(int w, int h, Px p) {
  eng::Image img(w, h);
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = p.r;
    img.rgba[i + 1] = p.g;
    img.rgba[i + 2] = p.b;
    img.rgba[i + 3] = p.a;
  }
  return std::make_shared<eng::Texture>(std::move(img), "solid");
}

// A pixel of a picture at a point measured from its bottom-left corner (y up).
inline std::optional<Px> pixelAt(const eng::Image& img, Vec2 p) {
  int x = static_cast<int>(std::floor(p.x)), y = img.height - 1 - static_cast<int>(std::floor(p.y));
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return std::nullopt;
  return img.at(x, y);
}
inline bool near(Px a, Px b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}
inline Px opaque(eng::Color3B c) { return {c.r, c.g, c.b, 255}; }

// The silhouette of a car's body: alpha above 0.05 (13 of 255 and more).
struct Silhouette {
  eng::Image body;
  bool inside(int x, int yUp) const {
    if (x < 0 || yUp < 0 || x >= body.width || yUp >= body.height) return false;
    return body.at(x, body.height - 1 - yUp).a > 12;
  }
  static std::optional<Silhouette> of(int car) {
    auto img = eng::loadPng(assetPath(game::bodyImage(car)));
    if (!img) return std::nullopt;
    return Silhouette{std::move(*img)};
  }
};

// Error messages that mention a text, while it lives.
class ErrorsMentioning {
 public:
  explicit ErrorsMentioning(std::string text) : text_(std::move(text)) {
    id_ = eng::log::addSink([this](eng::log::Level level, const std::string& message) {
      if (level == eng::log::Level::error && message.find(text_) != std::string::npos) messages.push_back(message);
    });
  }
  ~ErrorsMentioning() { eng::log::removeSink(id_); }
  std::vector<std::string> messages;

 private:
  std::string text_;
  int id_ = 0;
};

struct SceneRequest {
  std::string screen;
  float fade = 0;
  double at = 0;
};

// One visit of station 4.
class Visit {
 public:
  explicit Visit(int car = 1, eng::Size frame = {1136, 640}, bool easyTouch = false) : h(frame) {
    eng::log::setEchoToStderr(false);
    game::runOptions().easyTouch = easyTouch;
    for (const char* name : {"Loading_Screen", "Level_5"})
      if (!game::hasScreen(name)) ADD_FAILURE() << name << " is not registered";
    h.launch("Level_4", car);
    enter();
  }
  ~Visit() {
    h.engine().director().onSceneRequested = nullptr;
    h.engine().pictureSaves().onSaved = nullptr;
    eng::log::setEchoToStderr(true);
  }

  // Station 4 is the running screen (after a launch, or after a scene change to it).
  void enter() {
    s = h.screen<Level_4>();
    ASSERT_NE(s, nullptr) << "station 4 is not running";
    for (eng::Sprite* panel : {s->colourPanel, s->stickerPanel, s->rimPanel}) standIn(panel, 120, 90);
    h.engine().director().onSceneRequested = [this](const std::string& name, float fade) {
      requests.push_back({name, fade, h.now()});
    };
    h.engine().pictureSaves().onSaved = [this](const std::string& file, int w, int hgt, bool ok) {
      saves.push_back({file, w, hgt, ok});
    };
  }
  // Goes to station 4 again in the same run (a new visit of the same car).
  void reenter() {
    h.engine().director().replaceScene(game::sceneFor("Level_4"));
    h.frames(2);
    enter();
  }

  void tapPanel(Kind kind) {
    eng::Sprite* panel = kind == Kind::colour ? s->colourPanel : kind == Kind::sticker ? s->stickerPanel : s->rimPanel;
    h.tap(panel->getPosition());
  }
  // Taps a panel and waits until its popup takes touches; the choices get stand-ins if missing.
  void openPopup(Kind kind) {
    tapPanel(kind);
    Level_4::Popup& p = s->popup(kind);
    ASSERT_NE(p.layer, nullptr);
    for (auto* c : p.choices) standIn(c, 110, 110);
    standIn(p.closeButton, 60, 60);
    h.wait(1.25);
  }
  void tapChoice(int k) { h.tap(level4::kPopupLayout.choices[static_cast<std::size_t>(k - 1)]); }
  void tapClose() { h.tap(level4::kPopupLayout.close); }
  // A choice or close, then the 0.3 s until the popup is gone and the gate open.
  void settle() { h.wait(0.35); }

  // Picks the brush colour k (1-10) through the colour popup.
  void pickColour(int k) {
    openPopup(Kind::colour);
    tapChoice(k);
    settle();
  }

  // A finger stroke along design points: down at the first, one move per point, up at the last.
  void stroke(const std::vector<Vec2>& points) {
    h.down(points.front());
    h.frames(1);
    for (std::size_t i = 1; i < points.size(); ++i) {
      h.move(points[i]);
      h.frames(1);
    }
    h.up(points.back());
    h.frames(1);
  }
  // A straight stroke in moves of about `step` units.
  void line(Vec2 a, Vec2 b, float step = 8) {
    int n = std::max(1, static_cast<int>((b - a).length() / step));
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) pts.push_back(a + (b - a) * (static_cast<float>(i) / n));
    stroke(pts);
  }

  void tapPhoto() { h.tapView(game::kNextButtonView); }

  // The canvas pixels that hold any paint.
  int paintedPixels() const {
    if (!s->Paint_Canvas) return 0;
    int n = 0;
    const auto& img = s->Paint_Canvas->image();
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] != 0;
    return n;
  }
  std::optional<Px> canvasPixel(Vec2 canvasPt) const { return pixelAt(s->Paint_Canvas->image(), canvasPt); }

  // The frame now on screen, as the player sees it.
  eng::Image screenshot() {
    eng::Image out;
    renderer.render(h.engine().director(), out);
    return out;
  }
  // A design point of the game layer, in the screenshot's coordinates (y up).
  Vec2 worldOf(Vec2 design) const { return design + game::gameLayerPosition(); }

  std::optional<eng::Image> savedPicture(const std::string& name) const { return eng::loadPng(h_const().saveDir() + name); }
  const testing_support::GameHarness& h_const() const { return h; }

  struct Save {
    std::string file;
    int w, h;
    bool ok;
  };

  testing_support::GameHarness h;
  Level_4* s = nullptr;
  std::vector<SceneRequest> requests;
  std::vector<Save> saves;
  eng::SceneRenderer renderer;
};

}  // namespace level4_test
