// A whole scripted visit (the script the documentation's pictures come from), drawn by the GPU
// and by the software rasterizer: every screen agrees within 3 levels per channel on at least
// 99 % of the pixels; with the canvases on the GPU (the paint, the dabs, the photo), the pictures
// the game saves equal the software ones within the same tolerance. Skipped (with the reason)
// where no Xvfb or no GL ES 2 can be had.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/visit_script.h"
#include "engine/render/scene_renderer.h"
#include "support/game_harness.h"
#include "support/gl_test_context.h"
#include "support/script_player.h"

namespace {

using testing_support::compare;
using testing_support::GameHarness;
using testing_support::GlTestContext;

std::string visitScript() {
  e2e::Pictures pics(GP_TEST_ASSET_DIR);
  e2e::ScriptBuilder s;
  s.shotDir = "screen";  // a "shot" line at every screen: the comparisons below
  e2e::startToCarSelection(s);
  e2e::visit(s, 3, pics, {4, 7, 2});
  return s.text();
}

std::vector<std::string> savedPictures(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().extension() == ".png") names.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GlVisit, EveryScreenAndEverySavedPictureAgreesWithTheSoftwareRenderer) {
  GlTestContext gl;
  if (!gl.start()) GTEST_SKIP() << "no GPU to test: " << gl.why;
  const std::string script = visitScript();

  // Canvases in software: each screen drawn by both from the same draw list.
  const std::string softSaves = testing_support::freshSaveDir() + "software/";
  std::vector<std::string> screens;
  {
    GameHarness game({1136, 640}, 7);
    game.launch();
    eng::SceneRenderer renderer;
    testing_support::ScriptHooks hooks;
    hooks.onShot = [&](const std::string& name) {
      SCOPED_TRACE(name);
      auto& director = game.engine().director();
      eng::DrawList list;
      renderer.buildFrame(director, list);
      eng::Image soft;
      renderer.rasterize(director, list, soft);
      eng::Image gpu = gl.draw(list, soft.width, soft.height);
      auto a = compare(gpu, soft);
      EXPECT_GE(a.within, 0.99) << name << ": " << a.describe();
      if (std::getenv("GP_SHOW_AGREEMENT")) std::printf("%s: %s\n", name.c_str(), a.describe().c_str());
      screens.push_back(name);
    };
    EXPECT_EQ(testing_support::playScript(game.host(), game.dialogs(), script, hooks), "");
    EXPECT_TRUE(gl.executor.failure().empty()) << gl.executor.failure();
    ASSERT_TRUE(std::filesystem::is_directory(game.saveDir())) << "the visit saved nothing";
    std::filesystem::create_directories(softSaves);
    std::filesystem::copy(game.saveDir(), softSaves, std::filesystem::copy_options::recursive);
  }
  EXPECT_GE(screens.size(), 7u) << "the menu, car selection and every station";

  // The same visit with the canvases on the GPU: what the game saves reads back alike.
  GameHarness game({1136, 640}, 7);
  game.engine().setCanvasDevice(&gl.executor);
  game.launch();
  EXPECT_EQ(testing_support::playScript(game.host(), game.dialogs(), script), "");
  game.engine().setCanvasDevice(nullptr);
  EXPECT_TRUE(gl.executor.failure().empty()) << gl.executor.failure();
  auto names = savedPictures(softSaves);
  EXPECT_EQ(savedPictures(game.saveDir()), names);
  EXPECT_FALSE(names.empty()) << "the photo and the painted body";
  for (const auto& n : names) {
    auto s = eng::loadPng(softSaves + n), g = eng::loadPng(game.saveDir() + n);
    ASSERT_TRUE(s && g) << n;
    auto a = compare(*g, *s);
    EXPECT_GE(a.within, 0.99) << n << ": " << a.describe();
    if (std::getenv("GP_SHOW_AGREEMENT")) std::printf("%s: %s\n", n.c_str(), a.describe().c_str());
  }
  std::filesystem::remove_all(std::filesystem::path(softSaves).parent_path().parent_path());
}

}  // namespace
