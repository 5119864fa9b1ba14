// Which pictures a screen hands the texture cache: its own, its next screens', and through a
// screen the game only passes on its way (a loading screen), the screen beyond.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen_registry.h"

namespace {

using Names = std::vector<std::string>;

game::PictureList pictures(Names names) {
  return [names] { return names; };
}

// Screens of their own (names no game screen has): a menu and a station that both lead to a
// loading screen, first and second, the loading screen that goes on to a selection, the
// selection with a popup, and a screen whose next one leads on but only at a tap.
void registerTestScreens() {
  auto none = [] { return eng::Scene::create(); };
  game::registerScreen("RegMenu", {none, pictures({"menu.png"}), pictures({"menu_popup.png"}), {"RegLoading"}});
  game::registerScreen("RegStation", {none, pictures({"station.png"}), {}, {"RegNext", "RegLoading"}});
  game::registerScreen("RegLoading", {none, pictures({"loading.png"}), {}, {"RegSelection"}, /*passesOn=*/true});
  game::registerScreen("RegSelection",
                       {none, pictures({"selection.png", ""}), pictures({"selection_popup.png"}), {"RegNext"}});
  game::registerScreen("RegNext", {none, pictures({"next.png"}), {}, {"RegSelection"}});
  game::registerScreen("RegBeforeNext", {none, pictures({"before.png"}), {}, {"RegNext"}});
  game::registerScreen("RegEnd", {none, pictures({"end.png"}), {}, {}});
}

TEST(ScreenRegistry, AScreenHandsOnItsOwnItsNextScreensAndThoseBeyondAScreenThatPassesOn) {
  registerTestScreens();
  struct Case {
    const char* screen;
    Names around;
  };
  const Case cases[] = {
      // Through the loading screen to the selection (its popups wait until it runs).
      {"RegMenu", {"menu.png", "menu_popup.png", "loading.png", "selection.png"}},
      // The loading screen only on the way back: the selection is not decoded ahead there.
      {"RegStation", {"station.png", "next.png", "loading.png"}},
      // The loading screen itself: the selection is its next screen anyway.
      {"RegLoading", {"loading.png", "selection.png"}},
      // A next screen that goes on only when tapped adds nothing beyond it.
      {"RegBeforeNext", {"before.png", "next.png"}},
      {"RegEnd", {"end.png"}},
      {"RegUnknown", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(game::picturesAround(c.screen), c.around) << c.screen;
}

}  // namespace
