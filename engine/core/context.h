#pragma once
// The core services of the one running engine: director, scheduler, input and the random source.
// A host (or a test) creates the engine; everything reaches these through core().

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/random.h"
#include "engine/core/scheduler.h"

namespace eng {

class Node;

class CoreContext {
 public:
  explicit CoreContext(std::uint32_t seed);
  virtual ~CoreContext();
  CoreContext(const CoreContext&) = delete;
  CoreContext& operator=(const CoreContext&) = delete;

  Director& director() { return director_; }
  Scheduler& scheduler() { return scheduler_; }
  InputDispatcher& input() { return input_; }
  Random& random() { return random_; }

  // Each adding of a node takes the next number; equal z draws in this order.
  std::uint64_t nextArrival() { return ++arrival_; }
  // A removed node is kept alive until the end of the frame.
  void releaseLater(NodePtr node) { releasePool_.push_back(std::move(node)); }
  void drainReleasePool();

  static CoreContext& current();
  static bool exists();

 private:
  Scheduler scheduler_;
  Director director_;
  InputDispatcher input_;
  Random random_;
  std::uint64_t arrival_ = 0;
  std::vector<NodePtr> releasePool_;
};

inline CoreContext& core() { return CoreContext::current(); }

}  // namespace eng
