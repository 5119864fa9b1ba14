#pragma once
// The core services of the one running engine: director, scheduler, input and the random source.
// A host (or a test) creates the engine; everything reaches these through core().
//
// The services of the layers above the core (the texture cache, the paths, the picture saves, a
// canvas device) are found here by their type: the engine provides them when it is made, and a
// node that loads a picture by name finds the running engine's texture cache without knowing the
// engine, so the layers below the engine never include it:
//
//   core().provide<TextureCache>(&cache);     // the engine, once
//   core().service<TextureCache>().addImage(name);
//   if (auto* device = core().find<CanvasDevice>()) ...   // one that may be absent

#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>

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

  // A service of a layer above, by its type; nullptr takes it away.
  template <class T>
  void provide(T* service) {
    if (service) services_[std::type_index(typeid(T))] = service;
    else services_.erase(std::type_index(typeid(T)));
  }
  // The service of that type, or nullptr when none was provided.
  template <class T>
  T* find() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // The service of that type, which the engine always provides.
  template <class T>
  T& service() const {
    T* s = find<T>();
    if (!s) missingService(typeid(T).name());
    return *s;
  }

  // True the first time a problem key is given: a file asked for again and again (a damaged
  // particle file is loaded at every tap) is named once a run, not at every use.
  bool firstReport(const std::string& key) { return reported_.insert(key).second; }
  bool wasReported(const std::string& key) const { return reported_.count(key) > 0; }

  static CoreContext& current();
  static bool exists();

 private:
  Scheduler scheduler_;
  Director director_;
  InputDispatcher input_;
  Random random_;
  std::uint64_t arrival_ = 0;
  std::vector<NodePtr> releasePool_;
  std::unordered_map<std::type_index, void*> services_;
  std::set<std::string> reported_;

  [[noreturn]] static void missingService(const char* type);
};

inline CoreContext& core() { return CoreContext::current(); }

}  // namespace eng
