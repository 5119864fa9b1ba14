#include "engine/core/context.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/core/node.h"

namespace eng {
namespace {
CoreContext* g_current = nullptr;
}

CoreContext::CoreContext(std::uint32_t seed) : random_(seed) { g_current = this; }

CoreContext::~CoreContext() {
  director_.end();
  drainReleasePool();
  g_current = nullptr;
}

void CoreContext::drainReleasePool() {
  // Releasing may release more (a node's children); keep going until nothing is left.
  while (!releasePool_.empty()) {
    auto pool = std::move(releasePool_);
    releasePool_.clear();
    pool.clear();
  }
}

CoreContext& CoreContext::current() {
  assert(g_current && "no engine: a host or test must create one first");
  return *g_current;
}

bool CoreContext::exists() { return g_current != nullptr; }

void CoreContext::missingService(const char* type) {
  // A program error (a bare core asked for an engine's service), never the player's.
  std::fprintf(stderr, "garagepals: no %s in this engine: a host or test must create an Engine\n", type);
  std::abort();
}

}  // namespace eng
