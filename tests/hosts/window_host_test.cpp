// The real window under a virtual X display: what the window shows must be exactly the headless
// render of the same frame, and input must arrive where it was given, however the window is
// shaped. Skipped where there is no Xvfb (or no ImageMagick "import" to take the screenshot).

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/core/events.h"
#include "engine/core/log.h"
#include "engine/hosts/window_host.h"
#include "engine/media/audio.h"
#include "engine/platform/dialogs.h"
#include "engine/media/texture_cache.h"
#include "engine/render/render_texture.h"
#include "engine/render/clipping_node.h"
#include "engine/render/sprite.h"
#include "support/gl_test_context.h"
#include "support/test_system.h"
#include "support/virtual_display.h"

namespace {

using namespace eng;

using testing_support::findProgram;
using testing_support::runProgram;
using testing_support::VirtualDisplay;

std::shared_ptr<Texture> picture(int w, int h, std::function<Image::Pixel(int, int)> f) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Image::Pixel p = f(x, y);
      uint8_t* q = img.row(y) + x * 4;
      q[0] = p.r; q[1] = p.g; q[2] = p.b; q[3] = p.a;
    }
  return std::make_shared<Texture>(std::move(img), "test");
}

struct WindowTest : ::testing::Test {
  VirtualDisplay display;
  std::string dir;
  std::unique_ptr<WindowHost> host;
  static constexpr int W = 320, H = 180;

  std::vector<std::pair<log::Level, std::string>> messages;
  int sink = -1;

  // The software renderer by default: the pixels we compare, whatever GL the machine has.
  virtual WindowOptions options() {
    WindowOptions wo;
    wo.width = W;
    wo.height = H;
    wo.renderer = WindowOptions::Renderer::software;
    return wo;
  }
  void SetUp() override {
    if (findProgram("Xvfb").empty()) GTEST_SKIP() << "no Xvfb on this machine";
    if (findProgram("import").empty()) GTEST_SKIP() << "no ImageMagick import to take screenshots";
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    dir = (std::filesystem::temp_directory_path() / ("gp-window-" + std::to_string(testing_support::processId()))).string() + "/";
    std::filesystem::create_directories(dir);
    sink = log::addSink([this](log::Level l, const std::string& m) { messages.push_back({l, m}); });
    open(options());
  }
  void open(const WindowOptions& wo) {
    EngineOptions o;
    o.assetDir = dir;
    o.writableDir = dir + "save/";
    o.seed = 1;
    o.seeded = true;
    host = std::make_unique<WindowHost>(std::move(o));
    bool opened = host->open(wo);
    std::string said;
    for (auto& m : messages) said += m.second + "\n";
    ASSERT_TRUE(opened) << said;
  }
  void TearDown() override {
    host.reset();
    if (sink >= 0) log::removeSink(sink);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  int countMessages(log::Level level, const std::string& part) const {
    int n = 0;
    for (auto& [l, m] : messages) n += l == level && m.find(part) != std::string::npos;
    return n;
  }
  // The scene on a view of W x H design units over the frame.
  void show(std::shared_ptr<Scene> scene) {
    auto& director = host->engine().director();
    auto view = std::make_unique<View>("window", host->frameSize());
    view->setDesignResolutionSize(W, H, ResolutionPolicy::FIXED_HEIGHT);
    director.setOpenGLView(std::move(view));
    director.runWithScene(std::move(scene));
    director.mainLoop();
  }

  // A frame with a gradient, a turned and tinted sprite, and a clipped one.
  std::shared_ptr<Scene> testScene() {
    auto scene = Scene::create();
    auto* bg = scene->addChild(Sprite::createWithTexture(picture(W, H, [](int x, int y) {
      return Image::Pixel{static_cast<uint8_t>(x * 255 / W), static_cast<uint8_t>(y * 255 / H), 120, 255};
    })));
    bg->setPosition(W / 2.0f, H / 2.0f);
    auto* turned = scene->addChild(Sprite::createWithTexture(picture(60, 30, [](int x, int) {
      uint8_t a = static_cast<uint8_t>(x < 30 ? 255 : 128);
      return Image::Pixel{a, a, a, a};
    })));
    turned->setPosition(100, 60);
    turned->setRotation(25);
    turned->setColor({255, 128, 0});
    auto stencil = Sprite::createWithTexture(picture(40, 40, [](int x, int y) {
      bool in = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 400;
      return Image::Pixel{0, 0, 0, static_cast<uint8_t>(in ? 255 : 0)};
    }));
    auto clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(240, 110);
    auto* inside = clip->addChild(Sprite::createWithTexture(picture(80, 80, [](int x, int y) {
      return Image::Pixel{0, static_cast<uint8_t>((x * 3) % 256), static_cast<uint8_t>((y * 3) % 256), 255};
    })));
    (void)inside;
    scene->addChild(clip);
    return scene;
  }

  // The window's place on the virtual screen (there is no window manager to move it).
  std::string windowGeometry() {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(host->window(), &x, &y);
    SDL_GetWindowSize(host->window(), &w, &h);
    return std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
  }
};

TEST_F(WindowTest, TheWindowShowsExactlyTheHeadlessRenderOfTheFrame) {
  auto& director = host->engine().director();
  EXPECT_EQ(host->frameSize(), Size(W, H)) << "the frame is the window's drawable size";
  auto view = std::make_unique<View>("window", host->frameSize());
  view->setDesignResolutionSize(W, H, ResolutionPolicy::FIXED_HEIGHT);
  director.setOpenGLView(std::move(view));
  director.runWithScene(testScene());

  std::string shot = dir + "shot.png";
  int shotStatus = -1;
  host->run([&] {
    // By the sixth frame the fifth is on screen; the scene does not change between them.
    if (host->framesRun() == 6) {
      SDL_RenderPresent(SDL_GetRenderer(host->window()));  // nothing new: the last picture stays
      // A screenshot of the screen itself where the window is.
      shotStatus = runProgram({findProgram("import"), "-window", "root", "-crop", windowGeometry(), "-depth", "8",
                               "png24:" + shot});
      host->quit();
    }
  });
  ASSERT_EQ(shotStatus, 0) << "import failed";
  auto screen = loadPng(shot);
  ASSERT_TRUE(screen);

  Image headless;
  SceneRenderer().render(director, headless);
  ASSERT_EQ(headless.width, W);
  ASSERT_EQ(headless.height, H);
  EXPECT_EQ(headless.rgba, host->lastFrame().rgba);
  ASSERT_EQ(screen->width, W);
  ASSERT_EQ(screen->height, H);
  int differing = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      auto a = screen->at(x, y), b = headless.at(x, y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
    }
  EXPECT_EQ(differing, 0) << "pixels of the window that differ from the headless render";
}

TEST_F(WindowTest, InputArrivesInFramePixelsWhateverTheWindowShape) {
  auto& director = host->engine().director();
  auto view = std::make_unique<View>("window", host->frameSize());
  view->setDesignResolutionSize(W, H, ResolutionPolicy::FIXED_HEIGHT);
  director.setOpenGLView(std::move(view));
  auto scene = Scene::create();
  std::vector<std::pair<int, Vec2>> touches;  // id, GL point
  auto listener = TouchListener::create();
  listener->onTouchesBegan = [&](const Touches& ts) {
    for (auto* t : ts) touches.push_back({t->getId(), t->getLocation()});
  };
  scene->addTouchListener(listener);
  std::vector<int> keysSeen;
  auto keys = KeyListener::create();
  keys->onKeyReleased = [&](int k) { keysSeen.push_back(k); };
  scene->addKeyListener(keys);
  director.runWithScene(scene);
  director.mainLoop();
  host->present();

  auto click = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    host->handleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    host->handleEvent(e);
  };
  click(80, 45);  // a quarter across, a quarter down
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].first, 0);
  EXPECT_NEAR(touches[0].second.x, 80, 0.01);
  EXPECT_NEAR(touches[0].second.y, H - 45, 0.01);

  // Twice as wide: the picture keeps its shape with a band of W / 2 on each side.
  SDL_SetWindowSize(host->window(), 2 * W, H);
  for (int i = 0; i < 20 && [&] { int w, h; SDL_GetWindowSize(host->window(), &w, &h); return w != 2 * W; }(); ++i) {
    SDL_PumpEvents();
    SDL_Delay(10);
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(host->window(), &w, &h);
  if (w == 2 * W) {
    SDL_Rect r = host->pictureRect();
    EXPECT_EQ(r.x, W / 2);
    EXPECT_EQ(r.w, W);
    click(W / 2 + 80, 45);
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_NEAR(touches[1].second.x, 80, 0.01) << "the band is not part of the game";
    EXPECT_NEAR(touches[1].second.y, H - 45, 0.01);
  }

  // Fingers are touches of their own, numbered from 1.
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.5f;
  host->handleEvent(f);
  ASSERT_EQ(touches.size(), w == 2 * W ? 3u : 2u);
  EXPECT_EQ(touches.back().first, 1);
  EXPECT_NEAR(touches.back().second.x, W / 2.0f, 0.6);
  f.type = SDL_FINGERUP;
  host->handleEvent(f);

  for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_AC_BACK, SDLK_a}) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = k;
    host->handleEvent(e);
  }
  EXPECT_EQ(keysSeen, (std::vector<int>{6, 6, 6}));

  int background = 0, foreground = 0;
  host->onBackground = [&] { ++background; };
  host->onForeground = [&] { ++foreground; };
  SDL_Event we{};
  we.type = SDL_WINDOWEVENT;
  we.window.event = SDL_WINDOWEVENT_MINIMIZED;
  host->handleEvent(we);
  host->handleEvent(we);
  we.window.event = SDL_WINDOWEVENT_RESTORED;
  host->handleEvent(we);
  EXPECT_EQ(background, 1);
  EXPECT_EQ(foreground, 1);
}

// A kiosk opens full screen, keeps it whatever F11 says, and closes only when asked and agreed.
TEST_F(WindowTest, AKioskStaysFullScreenAndClosesOnlyWhenItsQuestionSaysYes) {
  host.reset();
  EngineOptions o;
  o.assetDir = dir;
  o.writableDir = dir + "save/";
  host = std::make_unique<WindowHost>(std::move(o));
  WindowOptions wo;
  wo.kiosk = true;
  wo.renderer = WindowOptions::Renderer::software;
  ASSERT_TRUE(host->open(wo));
  auto fullscreen = [&] { return (SDL_GetWindowFlags(host->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  EXPECT_TRUE(fullscreen());
  // The whole screen is the game's, even with no window manager to make the window full screen:
  // a frame of one colour reaches the screen's corners.
  auto scene = Scene::create();
  scene->addChild(Sprite::createWithTexture(picture(4 * W, 4 * H, [](int, int) { return Image::Pixel{230, 40, 90, 255}; })))
      ->setPosition(W / 2.0f, H / 2.0f);
  show(scene);
  host->present();
  std::string shot = dir + "screen.png";
  ASSERT_EQ(runProgram({findProgram("import"), "-window", "root", "-depth", "8", "png24:" + shot}), 0);
  auto screen = loadPng(shot);
  ASSERT_TRUE(screen);
  for (auto [x, y] : {std::pair{0, 0}, {screen->width - 1, 0}, {0, screen->height - 1}, {screen->width - 1, screen->height - 1}}) {
    auto p = screen->at(x, y);
    EXPECT_TRUE(p.r == 230 && p.g == 40 && p.b == 90) << "the screen's corner (" << x << ", " << y << ") is not the game's";
  }
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  host->handleEvent(key);
  EXPECT_TRUE(fullscreen()) << "F11 leaves a kiosk full screen";

  bool agree = false;
  int asked = 0;
  host->onCloseRequested = [&] {
    ++asked;
    return agree;
  };
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  host->handleEvent(close);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(host->quitRequested());
  agree = true;
  host->handleEvent(close);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(host->quitRequested());
}

// The window's options come from the game's one command-line parser.
// The GPU's window: the same frame within the GPU tests' tolerance, drawn only when it changed,
// and the software renderer taking over when the GPU cannot serve.
struct GpuWindowTest : WindowTest {
  WindowOptions options() override {
    WindowOptions wo;
    wo.width = W;
    wo.height = H;
    wo.renderer = WindowOptions::Renderer::gl;  // the GPU, on the processor too (llvmpipe here)
    return wo;
  }
  void SetUp() override {
    WindowTest::SetUp();
    if (host && !host->drawsWithGpu()) GTEST_SKIP() << "no GL ES 2 or GL 2.1 context on this display";
  }
};

TEST_F(GpuWindowTest, TheGpuDrawsTheSameFrameAndOneMessageSaysSo) {
  EXPECT_EQ(countMessages(log::Level::info, "drawing with the GPU"), 1);
  EXPECT_EQ(countMessages(log::Level::info, "software"), 0);
  show(testScene());
  host->present();
  Image gpu;
  ASSERT_TRUE(host->readWindowPixels(gpu));
  Image soft;
  SceneRenderer().render(host->engine().director(), soft);
  auto a = testing_support::compare(gpu, soft);
  EXPECT_GE(a.within, 0.99) << a.describe();
  EXPECT_DOUBLE_EQ(host->pixelsPerUnit(), 1);
}

TEST_F(GpuWindowTest, AFrameLikeTheLastIsNotDrawnAgainNorPresented) {
  auto scene = testScene();
  show(scene);
  for (int i = 0; i < 3; ++i) host->present();
  EXPECT_EQ(host->framesPresented(), 1u);
  EXPECT_EQ(host->framesUnchanged(), 2u);
  scene->getChildren().back()->setPositionX(241);
  host->present();
  EXPECT_EQ(host->framesPresented(), 2u) << "a moved node is a new frame";
}

TEST_F(GpuWindowTest, AOnePixelWindowDrawsNothingAndTheNextSizeDrawsAgain) {
  show(testScene());
  host->present();
  const auto drawn = host->framesDrawn();
  auto resize = [&](int w, int h) {
    SDL_SetWindowSize(host->window(), w, h);
    for (int i = 0; i < 20; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) host->handleEvent(e);
      int cw = 0, ch = 0;
      SDL_GL_GetDrawableSize(host->window(), &cw, &ch);
      if (cw == w && ch == h) return true;
      SDL_Delay(10);
    }
    return false;
  };
  if (!resize(1, 1)) GTEST_SKIP() << "the display did not make the window 1 x 1";
  host->present();
  EXPECT_EQ(host->framesDrawn(), drawn);
  ASSERT_TRUE(resize(W, H));
  host->present();
  EXPECT_EQ(host->framesDrawn(), drawn + 1);
}

// The cheaper renderer: by default, where the GL draws on the processor (Mesa's llvmpipe under
// Xvfb), the window draws in software instead, at its own pixels with the 2x pictures, and the
// one line at start says so and why. Skipped where the GL is a real GPU.
struct CheaperRendererTest : WindowTest {
  WindowOptions options() override {
    WindowOptions wo;
    wo.width = 2 * W;
    wo.height = 2 * H;
    return wo;
  }
};

TEST_F(CheaperRendererTest, AGlOnTheProcessorLeavesTheWindowToSoftwareAtItsOwnPixelsWithThe2xPictures) {
  if (countMessages(log::Level::info, "drawing with the GPU") > 0) GTEST_SKIP() << "a GPU of its own draws here";
  if (countMessages(log::Level::info, "no GL") > 0) GTEST_SKIP() << "no GL context on this display";
  EXPECT_FALSE(host->drawsWithGpu());
  EXPECT_EQ(countMessages(log::Level::info, "drawing in software"), 1);
  EXPECT_EQ(countMessages(log::Level::info, "draws on the processor"), 1);
  EXPECT_EQ(countMessages(log::Level::error, ""), 0) << "leaving such a GL is no failure";
  // A picture whose 2x file is another colour: which one the window shows tells which was loaded.
  ASSERT_TRUE(savePng(*picture(40, 20, [](int, int) { return Image::Pixel{255, 0, 0, 255}; }), dir + "mark.png"));
  std::filesystem::create_directories(dir + "2x");
  ASSERT_TRUE(savePng(*picture(80, 40, [](int, int) { return Image::Pixel{0, 0, 255, 255}; }), dir + "2x/mark.png"));
  // The design size first, as the game's start-up sets it: W x H units on 2W x 2H pixels.
  auto view = std::make_unique<View>("window", host->frameSize());
  view->setDesignResolutionSize(W, H, ResolutionPolicy::FIXED_HEIGHT);
  host->engine().director().setOpenGLView(std::move(view));
  auto scene = Scene::create();
  scene->addChild(Sprite::create("mark.png"))->setPosition(100, 50);
  show(scene);
  host->present();
  EXPECT_DOUBLE_EQ(host->pixelsPerUnit(), 2);
  const Image& shown = host->lastFrame();
  ASSERT_EQ(shown.width, 2 * W);
  ASSERT_EQ(shown.height, 2 * H);
  // The sprite covers units 80..120 across and 40..60 up: pixels 160..240 and 240..280 from the top.
  EXPECT_EQ(shown.at(200, 2 * H - 100), (Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(shown.at(20, 20), (Image::Pixel{0, 0, 0, 255}));
}

// Pictures decoded ahead for the screens to come reach the GPU between frames and let their
// decoded pixels go; the screen built later draws them from the GPU's copies. A canvas keeps its
// own pixels. When the GPU then fails, the pixels are read back and the software picture is whole.
struct GpuPicturesTest : GpuWindowTest {
  WindowOptions options() override {
    WindowOptions wo = GpuWindowTest::options();
    wo.gl.maxTextureSide = 256;  // the wide picture below is more than this GPU takes
    return wo;
  }
};

TEST_F(GpuPicturesTest, PicturesAheadReachTheGpuLetTheirPixelsGoAndComeBackForSoftware) {
  const Image::Pixel red{200, 0, 0, 255}, blue{0, 0, 200, 255};
  ASSERT_TRUE(savePng(*picture(40, 30, [&](int, int) { return red; }), dir + "a.png"));
  ASSERT_TRUE(savePng(*picture(40, 30, [&](int, int) { return blue; }), dir + "b.png"));
  ASSERT_TRUE(savePng(*picture(300, 20, [&](int, int) { return blue; }), dir + "wide.png"));
  auto& cache = host->engine().textures();
  ASSERT_NE(cache.decoder(), nullptr);
  show(Scene::create());
  cache.preload({"a.png", "b.png"});
  // A canvas, drawn on the GPU, keeps its picture.
  auto canvas = RenderTexture::create(16, 16);
  ASSERT_TRUE(canvas);
  canvas->beginWithClear(0, 1, 0, 1);
  canvas->end();

  std::vector<std::shared_ptr<Texture>> ahead;
  host->run([&] {
    ahead = cache.decodedAhead();
    bool sent = ahead.size() == 2;
    for (auto& t : ahead) sent = sent && t->rgba.empty();
    if (sent || host->framesRun() > 600) host->quit();
  });
  ASSERT_EQ(ahead.size(), 2u) << "both decoded ahead";
  for (auto& t : ahead) {
    EXPECT_TRUE(t->rgba.empty()) << t->name << ": its pixels are the GPU's now";
    EXPECT_EQ(t->width, 40) << "and it keeps its size";
  }
  EXPECT_EQ(canvas->image().at(8, 8), (Image::Pixel{0, 255, 0, 255})) << "a canvas keeps its own picture";

  auto scene = Scene::create();
  auto* a = scene->addChild(Sprite::create("a.png"));
  a->setPosition(60, 60);
  EXPECT_EQ(a->getTexture()->rgba.size(), 0u) << "the screen takes the picture decoded ahead";
  host->engine().director().replaceScene(scene);
  host->engine().director().mainLoop();
  host->present();
  ASSERT_TRUE(host->drawsWithGpu());
  Image gpu;
  ASSERT_TRUE(host->readWindowPixels(gpu));
  auto at = gpu.at(60, H - 60);
  EXPECT_NEAR(at.r, red.r, 3) << "drawn from the GPU's copy";

  // A picture too large for this GPU: the software renderer takes over with every picture whole.
  scene->addChild(Sprite::create("wide.png"))->setPosition(160, 150);
  host->engine().director().mainLoop();
  log::setEchoToStderr(false);
  host->present();
  log::setEchoToStderr(true);
  EXPECT_FALSE(host->drawsWithGpu());
  EXPECT_EQ(countMessages(log::Level::error, "larger than the GPU"), 1);
  ASSERT_EQ(a->getTexture()->rgba.size(), 40u * 30 * 4) << "read back for the software renderer";
  EXPECT_EQ(host->lastFrame().at(60, H - 60), red);
}

// A GPU that cannot serve: a program that does not link (at start), or a picture larger than it
// takes (in the first frame). Either way one message and the software renderer draws.
struct FailingGpuWindowTest : WindowTest, ::testing::WithParamInterface<std::tuple<GlOptions, const char*>> {
  WindowOptions options() override {
    WindowOptions wo;
    wo.width = W;
    wo.height = H;
    wo.gl = std::get<0>(GetParam());
    wo.renderer = WindowOptions::Renderer::gl;
    return wo;
  }
  void SetUp() override {
    log::setEchoToStderr(false);
    WindowTest::SetUp();
  }
  void TearDown() override {
    log::setEchoToStderr(true);
    WindowTest::TearDown();
  }
};

TEST_P(FailingGpuWindowTest, TheSoftwareRendererDrawsAndOneMessageSaysWhy) {
  const std::string said = std::get<1>(GetParam());
  show(testScene());
  host->present();
  if (countMessages(log::Level::info, "no GL") > 0) GTEST_SKIP() << "no GL ES 2 or GL 2.1 context on this display";
  EXPECT_FALSE(host->drawsWithGpu());
  EXPECT_EQ(countMessages(log::Level::error, said) + countMessages(log::Level::info, said), 1);
  EXPECT_EQ(host->framesPresented(), 1u) << "the frame is drawn, in software";
  int lit = 0;
  for (std::size_t i = 0; i < host->lastFrame().rgba.size(); i += 4) lit += host->lastFrame().rgba[i] > 0;
  EXPECT_GT(lit, W * H / 2) << "never a black window";
}

INSTANTIATE_TEST_SUITE_P(Gpu, FailingGpuWindowTest,
                         ::testing::Values(std::make_tuple(GlOptions{0, true}, "did not link"),
                                           std::make_tuple(GlOptions{64, false}, "larger than the GPU")),
                         [](const auto& info) { return info.index == 0 ? "ShaderThatDoesNotLink" : "PictureTooLarge"; });

TEST(WindowArgs, SizeAndFullScreenComeFromTheCommandLine) {
  auto ok = game::parseCommandLine({"--window", "1024x600", "--fullscreen"});
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.windowWidth, 1024);
  EXPECT_EQ(ok.options.windowHeight, 600);
  EXPECT_TRUE(ok.options.fullscreen);
  EXPECT_FALSE(ok.options.headless);

  auto plain = game::parseCommandLine({});
  EXPECT_EQ(plain.options.windowWidth, 1280);
  EXPECT_EQ(plain.options.windowHeight, 720);
  EXPECT_FALSE(plain.options.fullscreen);
  EXPECT_EQ(plain.options.renderer, "") << "the best renderer unless one is named";
  for (const char* r : {"gl", "software"}) EXPECT_EQ(game::parseCommandLine({"--renderer", r}).options.renderer, r);
  EXPECT_NE(game::parseCommandLine({"--renderer", "best"}).error, "");

  for (const char* bad : {"big", "0x0", "100", "100x", "-5x100", "100x100x"}) {
    auto r = game::parseCommandLine({"--window", bad});
    EXPECT_NE(r.error.find(bad), std::string::npos) << bad << ": " << r.error;
  }
  // One spelling of each option: "--window=WxH" is not one of them.
  EXPECT_NE(game::parseCommandLine({"--window=800x450"}).error.find("--window=800x450"), std::string::npos);
}

}  // namespace
