// A script played live (game::LiveScript, the browser page's benchmark visits) reaches the game at
// the same steps as the headless runner plays it: a whole visit gives the same screens at the same
// frames, the same sounds and the same painted car.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/live_script.h"
#include "engine/core/director.h"
#include "tests/support/game_harness.h"
#include "tests/support/script_player.h"
#include "visit_script.h"

using namespace e2e;

namespace {

// What the game did, frame by frame: every screen change and every sound asked for.
struct Trace {
  std::vector<std::string> lines;
  std::string screen;
  std::size_t calls = 0;
  void look(testing_support::GameHarness& h) {
    const auto frame = std::to_string(h.host().frames());
    if (h.screenName() != screen) {
      screen = h.screenName();
      lines.push_back(frame + " screen " + screen);
    }
    const auto& calls_ = h.audio().calls();
    for (; calls < calls_.size(); ++calls)
      lines.push_back(frame + " " + eng::toString(calls_[calls].kind) + " " + calls_[calls].name);
  }
};

TEST(LiveScript, PlaysAWholeVisitAsTheHeadlessRunnerDoes) {
  Pictures pics(GP_TEST_ASSET_DIR);
  if (pics.size(game::bodyImage(4)).width == 0) GTEST_SKIP() << "the generated pictures are missing";
  ScriptBuilder s;
  startToCarSelection(s);
  visit(s, 4, pics, {3, 5, 7});
  const std::string text = s.text();

  Trace headless;
  {
    testing_support::GameHarness h({2340, 1080}, 4);
    h.launch();
    ASSERT_EQ(testing_support::playScript(h.host(), h.dialogs(), text, {.afterFrame = [&] { headless.look(h); }, .onShot = {}}), "");
  }

  Trace live;
  {
    testing_support::GameHarness h({2340, 1080}, 4);
    h.launch();
    auto parsed = game::parseScript(text);
    ASSERT_EQ(parsed.error, "");
    game::LiveScript player(parsed.commands, h.engine().input(), [&] { h.host().background(); },
                            [&] { h.host().foreground(); });
    player.atStep(h.host().frames());
    while (!player.done()) {
      h.host().step();
      live.look(h);
      player.atStep(h.host().frames());
    }
  }
  ASSERT_GT(headless.lines.size(), 50u);
  EXPECT_EQ(live.lines, headless.lines);
}

}  // namespace
