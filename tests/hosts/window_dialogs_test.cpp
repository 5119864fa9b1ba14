// The game in a real window under a virtual X display, with the dialogs it draws itself: the
// back key on the menu shows the exit question over the running menu, and its green button quits
// the game. Skipped where there is no Xvfb.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "app/game_state.h"
#include "app/metrics.h"
#include "engine/hosts/window_host.h"
#include "game/screen_index.h"
#include "screens/dialog_popup.h"
#include "screens/game_dialogs.h"
#include "screens/picture_popups.h"
#include "support/test_system.h"
#include "support/virtual_display.h"

namespace {

using testing_support::findProgram;
using testing_support::VirtualDisplay;

// The test acts from inside the host's loop, by frame number: back key at frame 90, a look at the
// popup and a click 40 frames later, then the session's quit callback ends the loop.
TEST(WindowDialogs, TheExitQuestionIsDrawnOverTheMenuAndYesQuits) {
  if (findProgram("Xvfb").empty()) GTEST_SKIP() << "no Xvfb on this machine";
  VirtualDisplay display;
  ASSERT_TRUE(display.start()) << "Xvfb did not start";
  auto save = std::filesystem::temp_directory_path() / ("gp-window-dialogs-" + std::to_string(testing_support::processId()));
  // This state outlives a single test, so what an earlier one left is cleared before the session
  // starts.
  game::resetSharedState();
  game::resetMetrics();

  eng::EngineOptions o;
  o.assetDir = std::string(GP_TEST_ASSET_DIR) + "/";
  o.writableDir = save.string() + "/";
  o.seed = 1;
  o.seeded = true;
  // The engine does not exist yet; the lambda looks it up only when a number is wanted.
  auto dialogs = std::make_unique<game::GameDialogs>([] { return eng::core().random().next32(); });
  // Ownership moves into the options and on to the host, so this pointer is good only inside the
  // block below.
  game::GameDialogs* shown = dialogs.get();
  o.dialogs = std::move(dialogs);
  {
    // The block ends the host before its save folder is removed.
    eng::WindowHost host(std::move(o));
    eng::WindowOptions wo;
    wo.width = 1136;
    wo.height = 640;
    wo.renderer = eng::WindowOptions::Renderer::software;
    ASSERT_TRUE(host.open(wo));
    game::registerAllScreens();
    bool quit = false;
    // The flag tells a quit through the game from the frame limit below, which calls only
    // host.quit().
    game::GameSession session(host.engine(), {"Main_Scrren", 1}, {.quit = [&] {
                                                                  quit = true;
                                                                  host.quit();
                                                                }, .isConnected = [] { return false; }});
    auto send = [&](SDL_EventType type, int x, int y) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      host.handleEvent(e);
    };
    std::string popupClass;
    bool menuRanBehind = false;
    std::uint64_t asked = 0;
    host.run([&] {
      std::uint64_t f = host.framesRun();
      if (f > 2000) host.quit();  // never reached when the question works
      if (f == 90) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = SDLK_ESCAPE;
        host.handleEvent(e);
        asked = f;
      }
      // The popup gets 40 frames to appear; current() is null while none is up.
      if (asked && f == asked + 40 && shown->current()) {
        popupClass = shown->current()->className();
        // At 60 frames a second, frame 130 is about 2.17 s; a menu stopped at frame 90 would have
        // stayed at 1.5 s.
        menuRanBehind = host.engine().director().getTotalTime() > 2.0;
        for (auto& b : shown->current()->buttonPlaces()) {
          if (b.picture != game::ExitPopup::kLeavePicture) continue;
          // Button places are in GL coordinates, with y upwards, while mouse events count y from
          // the top.
          eng::Vec2 v = host.engine().director().getOpenGLView()->glToView(b.centre);
          send(SDL_MOUSEBUTTONDOWN, static_cast<int>(v.x), static_cast<int>(v.y));
          send(SDL_MOUSEBUTTONUP, static_cast<int>(v.x), static_cast<int>(v.y));
        }
      }
    });
    EXPECT_EQ(popupClass, "ExitPopup");
    EXPECT_TRUE(menuRanBehind);
    EXPECT_TRUE(quit);
    EXPECT_LT(host.framesRun(), 2000u);
  }
  std::filesystem::remove_all(save);
}

}  // namespace
