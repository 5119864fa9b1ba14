// The screens' picture lists: what the texture cache keeps and decodes ahead. Whole visits are
// played and every frame's tree is looked at: each picture a screen shows in its first frame must
// be in the list of what it shows once built (or the screen before has not decoded it ahead),
// each picture it shows later in its own list or its popups' (or it is decoded while the screen
// runs, and let go between uses), and each screen it leads to must be registered after it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/screen_registry.h"
#include "e2e/visit_script.h"
#include "engine/render/clipping_node.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "support/game_harness.h"
#include "support/script_player.h"

namespace {

using testing_support::GameHarness;

// The names of the pictures a tree shows (sprites, clipping stencils, particles).
void picturesShown(const eng::Node* node, std::set<std::string>& out) {
  if (auto* s = dynamic_cast<const eng::Sprite*>(node); s && s->getTexture()) out.insert(s->getTexture()->name);
  if (auto* p = dynamic_cast<const eng::ParticleSystem*>(node); p && p->texture()) out.insert(p->texture()->name);
  if (auto* c = dynamic_cast<const eng::ClippingNode*>(node); c && c->getStencil()) picturesShown(c->getStencil(), out);
  for (const auto& child : node->getChildren()) picturesShown(child.get(), out);
}

struct Seen {
  std::map<std::string, std::set<std::string>> pictures;   // by screen
  std::map<std::string, std::set<std::string>> first;      // in each screen's first frame
  // Each screen's lists, as its build asks for them (for the car and choices of the visit).
  std::map<std::string, std::set<std::string>> onceBuilt, all;
  std::set<std::pair<std::string, std::string>> changes;   // from, to
};

Seen playVisit(int car, const e2e::Choices& choices) {
  GameHarness game({1136, 640}, static_cast<std::uint32_t>(car));
  game.launch();
  e2e::Pictures pics(GP_TEST_ASSET_DIR);
  e2e::ScriptBuilder s;
  e2e::startToCarSelection(s);
  e2e::visit(s, car, pics, choices);
  Seen seen;
  std::string last;
  testing_support::ScriptHooks hooks;
  hooks.afterFrame = [&] {
    auto* scene = game.engine().director().getRunningScene();
    if (!scene) return;
    const std::string name = scene->screenName();
    if (!last.empty() && name != last) seen.changes.insert({last, name});
    if (name != last) {
      picturesShown(scene, seen.first[name]);
      for (auto& n : game::picturesOnceBuilt(name)) seen.onceBuilt[name].insert(n);
      for (auto& n : game::picturesOf(name)) seen.all[name].insert(n);
    }
    last = name;
    picturesShown(scene, seen.pictures[name]);
  };
  EXPECT_EQ(testing_support::playScript(game.host(), game.dialogs(), s.text(), hooks), "");
  return seen;
}

TEST(PictureLists, HoldEveryPictureAScreenShowsAndEveryScreenItLeadsTo) {
  const std::string assets = std::string(GP_TEST_ASSET_DIR) + "/";
  const struct {
    int car;
    e2e::Choices choices;
  } visits[] = {{1, {4, 7, 2}}, {6, {10, 1, 9}}, {10, {2, 10, 5}}};
  for (const auto& v : visits) {
    SCOPED_TRACE("car " + std::to_string(v.car));
    Seen seen = playVisit(v.car, v.choices);
    EXPECT_GE(seen.pictures.size(), 9u) << "every screen of a visit";
    auto check = [&](const std::map<std::string, std::set<std::string>>& seenOn,
                     std::map<std::string, std::set<std::string>>& lists, const char* what) {
      for (const auto& [screen, shown] : seenOn) {
        const auto& listed = lists[screen];
        for (const auto& picture : shown) {
          if (!std::filesystem::is_regular_file(assets + picture)) continue;  // canvases, the game's own photos
          EXPECT_TRUE(listed.count(picture)) << screen << " shows " << picture << " " << what
                                             << ", which its list leaves out";
        }
      }
    };
    check(seen.first, seen.onceBuilt, "once built");
    check(seen.pictures, seen.all, "while it runs");
    for (const auto& [from, to] : seen.changes) {
      auto after = game::screensAfter(from);
      EXPECT_NE(std::find(after.begin(), after.end(), to), after.end())
          << from << " leads to " << to << ", which is not registered after it";
    }
  }
}

}  // namespace
