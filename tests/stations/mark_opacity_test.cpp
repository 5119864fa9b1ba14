// A fading mark loses its step of opacity per move and stops at removed: a step larger than what
// is left must not wrap round to an opaque mark again.

#include "stations/mark_opacity.h"

#include <gtest/gtest.h>

#include "engine/core/node.h"

namespace {

TEST(MarkOpacity, AFadeStopsAtRemovedAndNeverWraps) {
  struct Case {
    int from, step, to;
  } cases[] = {{255, 5, 250}, {5, 5, 0}, {3, 5, 0}, {0, 5, 0}, {200, 0, 200}, {200, -7, 200}, {254, 300, 0}};
  for (const Case& c : cases) {
    auto node = eng::Node::create();
    node->setOpacity(static_cast<std::uint8_t>(c.from));
    game::fadeMark(node.get(), c.step);
    EXPECT_EQ(node->getOpacity(), c.to) << c.from << " - " << c.step;
  }
  game::fadeMark(nullptr, 5);  // nothing to fade
}

}  // namespace
