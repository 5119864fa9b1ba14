// A station built with a car number that names no car (the shared state set wrongly, by a test or
// a future screen) says so once and shows car 1, rather than reading past its per-car tables,
// which hold exactly one entry per car.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "gamedata/car_tables.h"
#include "stations/Level_1.h"
#include "stations/Level_2.h"
#include "stations/Level_4.h"
#include "stations/Level_5.h"
#include "support/game_harness.h"

namespace {

struct Station {
  const char* name;
  std::function<std::shared_ptr<eng::Scene>()> create;
};

const Station kStations[] = {
    {"Level_1", [] { return Level_1::createScene(); }},
    {"Level_2", [] { return Level_2::createScene(); }},
    {"Level_4", [] { return Level_4::createScene(); }},
    {"Level_5", [] { return Level_5::createScene(); }},
};

// The car bodies the scene shows ("Car_Main_N.png"), wherever they hang in its tree.
void collectBodies(const eng::Node* node, std::vector<std::string>& out) {
  if (auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
    const std::string name = sprite->textureName();
    if (name.rfind("Car_Main_", 0) == 0 && name.find_first_not_of("0123456789", 9) == name.size() - 4)
      out.push_back(name);
  }
  for (const auto& child : node->getChildren()) collectBodies(child.get(), out);
}

TEST(CarNumber, AStationGivenNoCarSaysSoOnceAndShowsCarOne) {
  for (const Station& station : kStations) {
    for (int bad : {0, gamedata::kCarCount + 1, -3}) {
      SCOPED_TRACE(std::string(station.name) + " with car " + std::to_string(bad));
      testing_support::GameHarness h;
      h.launch("Level_Screen", 1);
      Which_Car = bad;
      std::vector<std::string> messages;
      int sink = eng::log::addSink([&](eng::log::Level level, const std::string& m) {
        if (level == eng::log::Level::error && m.find("car number") != std::string::npos) messages.push_back(m);
      });
      auto scene = station.create();
      eng::log::removeSink(sink);

      ASSERT_EQ(1u, messages.size());
      EXPECT_NE(std::string::npos, messages[0].find(station.name)) << messages[0];
      EXPECT_NE(std::string::npos, messages[0].find(std::to_string(bad))) << messages[0];
      std::vector<std::string> bodies;
      collectBodies(scene.get(), bodies);
      EXPECT_EQ(std::vector<std::string>{"Car_Main_1.png"}, bodies);
    }
  }
}

}  // namespace
