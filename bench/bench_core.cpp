// The engine core's costs: one frame of a busy tree, and the memory of an idle node.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "engine/core/action.h"
#include "engine/core/context.h"

namespace {

// Counts heap bytes while a measurement is on.
std::size_t g_bytes = 0;
bool g_counting = false;

}  // namespace

// The counting allocator pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  if (g_counting) g_bytes += n;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// One frame's update of 10,000 nodes, each running a sequence of a move and a rotation.
void BM_FrameOf10000MovingNodes(benchmark::State& state) {
  eng::CoreContext ctx{1};
  auto scene = eng::Scene::create();
  for (int i = 0; i < 10000; ++i) {
    auto* n = scene->addChild(eng::Node::create());
    n->runAction(eng::repeatForever(eng::seq(eng::moveBy(1.0, {10, 5}), eng::rotateBy(1.0, 90))));
  }
  ctx.director().runWithScene(scene);
  ctx.director().mainLoop();
  for (auto _ : state) ctx.director().mainLoop();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameOf10000MovingNodes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Heap bytes per idle node without a picture, the node and its shared-pointer block together.
void BM_IdleNodeMemory(benchmark::State& state) {
  eng::CoreContext ctx{1};
  auto root = eng::Node::create();
  const int count = 10000;
  double perNode = 0;
  for (auto _ : state) {
    state.PauseTiming();
    root->removeAllChildren();
    ctx.drainReleasePool();
    std::vector<eng::NodePtr> made;
    made.reserve(count);
    state.ResumeTiming();
    g_bytes = 0;
    g_counting = true;
    for (int i = 0; i < count; ++i) made.push_back(eng::Node::create());
    g_counting = false;
    perNode = static_cast<double>(g_bytes) / count;
  }
  state.counters["bytes_per_node"] = perNode;
  state.counters["sizeof_Node"] = static_cast<double>(sizeof(eng::Node));
}
BENCHMARK(BM_IdleNodeMemory)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
