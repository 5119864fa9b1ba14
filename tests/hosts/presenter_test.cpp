// The presenter every drawing host shares, on an output of the test's own: the letterbox the
// picture is shown in and touches come back through, the redraw skip, and the one turn from the
// GPU to software.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/hosts/headless_host.h"
#include "engine/hosts/presenter.h"
#include "engine/render/sprite.h"
#include "support/gl_test_context.h"
#include "support/test_system.h"

namespace {

using namespace eng;

// An output that records what the presenter asks of it.
struct FakeOutput : Presenter::Output {
  int width = 0, height = 0;
  std::vector<FrameTarget> pictureBoxes;
  Image lastPicture;
  int gpuFrames = 0, leftGpu = 0;

  void outputPixels(int& w, int& h) const override { w = width, h = height; }
  void beginGpuFrame(const FrameTarget&) override {}
  void endGpuFrame() override { ++gpuFrames; }
  bool showPicture(const Image& picture, const FrameTarget& box) override {
    pictureBoxes.push_back(box);
    lastPicture = picture;
    return true;
  }
  void leaveGpu() override { ++leftGpu; }
};

struct PresenterTest : ::testing::Test {
  static constexpr int W = 320, H = 180;  // design units, and the frame in pixels
  std::string dir = testing_support::makeTempDir("gp-presenter-");
  std::unique_ptr<HeadlessHost> host;
  FakeOutput output;
  std::unique_ptr<Presenter> presenter;
  Sprite* dot = nullptr;

  void SetUp() override {
    EngineOptions o;
    o.assetDir = dir + "/";
    o.writableDir = dir + "/save/";
    o.seeded = true;
    host = std::make_unique<HeadlessHost>(std::move(o), Size{W, H});
    auto view = std::make_unique<View>("test", Size{W, H});
    view->setDesignResolutionSize(W, H, ResolutionPolicy::FIXED_HEIGHT);
    host->engine().director().setOpenGLView(std::move(view));
    auto scene = Scene::create();
    Image red(16, 16);
    for (std::size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
    dot = static_cast<Sprite*>(scene->addChild(Sprite::createWithTexture(std::make_shared<Texture>(red, "red"))));
    dot->setPosition(8, 8);  // the picture's bottom-left corner
    host->engine().director().runWithScene(scene);
    host->step();
    presenter = std::make_unique<Presenter>(host->engine(), output, "the GPU");
  }
  void TearDown() override {
    presenter.reset();
    host.reset();
    std::filesystem::remove_all(dir);
  }
};

TEST_F(PresenterTest, ASoftwareFrameIsShownInTheLetterboxAndTouchesComeBackThroughIt) {
  output.width = 1000, output.height = 360;  // twice the frame's height: bands left and right
  ASSERT_TRUE(presenter->present());
  ASSERT_EQ(output.pictureBoxes.size(), 1u);
  const FrameTarget box = output.pictureBoxes[0];
  EXPECT_EQ(box, (FrameTarget{1000, 360, 180, 0, 640, 360, 2}));
  EXPECT_EQ(output.lastPicture.width, W) << "software: one pixel a unit, scaled by the host";
  EXPECT_EQ(output.lastPicture.at(8, H - 8), (Image::Pixel{255, 0, 0, 255}));
  EXPECT_DOUBLE_EQ(presenter->pixelsPerUnit(), 2);

  // The box's corners are the view's; a point in a band lies outside it.
  struct {
    Vec2 pixel, view;
  } cases[] = {{{180, 0}, {0, 0}}, {{820, 360}, {W, H}}, {{500, 180}, {W / 2.0f, H / 2.0f}}, {{90, 180}, {-45, 90}}};
  for (auto& c : cases) {
    Vec2 v = presenter->toView(c.pixel);
    EXPECT_NEAR(v.x, c.view.x, 1e-3) << c.pixel.x << ", " << c.pixel.y;
    EXPECT_NEAR(v.y, c.view.y, 1e-3) << c.pixel.x << ", " << c.pixel.y;
  }
}

TEST_F(PresenterTest, AFrameLikeTheOneOnScreenIsShownAgainOnlyWhenSomethingChanged) {
  output.width = 640, output.height = 360;
  struct Step {
    const char* what;
    std::function<void()> change;
    bool shown;
  } steps[] = {
      {"the first frame", [] {}, true},
      {"the same frame", [] {}, false},
      {"a moved sprite", [&] { dot->setPositionX(9); }, true},
      {"the output lost its pixels", [&] { presenter->redrawNext(); }, true},
      {"a resized output", [&] { output.width = 700; }, true},
      {"nothing again", [] {}, false},
      {"an output too small to show anything", [&] { output.width = 1; }, false},
      {"the same frame on a real output again", [&] { output.width = 700; }, true},
  };
  std::uint64_t unchanged = 0;
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(presenter->present(), s.shown) << s.what;
    unchanged += !s.shown && output.width >= 2;
  }
  EXPECT_EQ(presenter->framesUnchanged(), unchanged);
  EXPECT_EQ(presenter->framesPresented(), output.pictureBoxes.size());
}

// A GPU that cannot draw a frame (here: a picture larger than it takes) is left once, with one
// message, and the same frame is shown in software; later frames are software ones.
TEST_F(PresenterTest, AGpuThatFailsIsLeftOnceAndTheSameFrameIsShownInSoftware) {
  testing_support::GlTestContext gl;
  if (!gl.start()) GTEST_SKIP() << "no GPU to test: " << gl.why;
  GlApi api;
  ASSERT_TRUE(api.load([](const char* n) { return SDL_GL_GetProcAddress(n); }));
  GlOptions small;
  small.maxTextureSide = 8;  // the red dot is 16 pixels a side
  ASSERT_TRUE(presenter->tryGpu(api, GlExecutor::Dialect::es, small)) << presenter->whyNotGpu();
  EXPECT_EQ(host->engine().canvasDevice(), &presenter->gpu());
  output.width = 64, output.height = 36;

  std::vector<std::string> errors;
  log::setEchoToStderr(false);
  int sink = log::addSink([&](log::Level l, const std::string& m) {
    if (l == log::Level::error) errors.push_back(m);
  });
  EXPECT_TRUE(presenter->present());
  dot->setPositionX(20);
  EXPECT_TRUE(presenter->present());
  log::removeSink(sink);
  log::setEchoToStderr(true);

  EXPECT_EQ(output.leftGpu, 1);
  EXPECT_EQ(output.gpuFrames, 0);
  EXPECT_EQ(output.pictureBoxes.size(), 2u) << "the failed frame, then the next, in software";
  EXPECT_FALSE(presenter->drawsWithGpu());
  EXPECT_EQ(host->engine().canvasDevice(), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("larger than the GPU"), std::string::npos) << errors[0];
}

}  // namespace
