#pragma once
#include <gtest/gtest.h>

#include "engine/core/context.h"

namespace testing_core {

// A running scene on a fresh core, stepped frame by frame.
struct CoreFixture : ::testing::Test {
  eng::CoreContext ctx{1};
  eng::Scene* scene = nullptr;
  void SetUp() override {
    auto s = eng::Scene::create();
    scene = s.get();
    ctx.director().runWithScene(s);
    ctx.director().mainLoop();  // the scene starts
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ctx.director().mainLoop();
  }
  double now() { return ctx.director().getTotalTime(); }
  eng::Node* addNode(eng::Node* parent = nullptr, int z = 0) {
    return (parent ? parent : scene)->addChild(eng::Node::create(), z);
  }
};

}  // namespace testing_core
