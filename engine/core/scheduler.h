#pragma once
// Time. Each frame runs, in this fixed order:
//   1. the per-frame updates, in the order they were scheduled;
//   2. the keyed schedules (once and repeating), in the order they were made;
//   3. the actions, node by node in the order nodes got their first action.
// Anything made during a frame starts counting in the next one, so nothing fires a frame early.
// Only nodes that are running (in the running scene's tree) are advanced.
//
// The scheduler alone knows which nodes it points at (their schedules, their per-frame update,
// their place in the action list). A node's destructor calls forget(), which drops all of it, so
// no schedule can outlive its node, in whatever order nodes, scenes and callbacks let go of them;
// a node that outlives the engine finds no scheduler and has nothing to drop.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class Scheduler {
 public:
  // Advances everything by dt seconds.
  void tick(double dt);
  // Frames since the engine started; a frame's number is set before its phases run.
  std::uint64_t frame() const { return frame_; }

  // Schedules; a schedule with the same node and key is replaced.
  void schedule(Node* node, Node::Callback cb, double interval, unsigned count, double firstDelay,
                const std::string& key);
  void unschedule(Node* node, const std::string& key);
  bool isScheduled(const Node* node, const std::string& key) const;
  void unscheduleAll(Node* node);

  void scheduleUpdate(Node* node);
  void unscheduleUpdate(Node* node);

  // A node with actions is stepped by the action phase (adding it twice is harmless).
  void addActionNode(Node* node);

  // Drops every reference to the node: its schedules, its update and its place in the action
  // list. Called by the node's destructor.
  void forget(const Node* node);
  // Whether anything here still points at the node (for tests).
  bool refersTo(const Node* node) const;

  // How many schedules are pending (for tests and dumps).
  std::size_t timerCount() const;

  static constexpr double kEpsilon = 1e-6;

 private:
  struct Timer {
    Node* node;
    std::string key;
    Node::Callback cb;
    double interval;
    double firstDelay;
    double elapsed = 0;
    unsigned remaining;  // kRepeatForever never runs out
    bool fired = false;  // at least once: later waits use the interval
    bool cancelled = false;
    std::uint64_t madeInFrame;
  };
  // What the scheduler holds for one node; the entry goes when it holds nothing.
  struct Entry {
    unsigned timers = 0;   // schedules not yet cancelled
    bool update = false;   // in updates_
    bool actions = false;  // in actionNodes_
  };
  Entry& entryFor(const Node* node) { return entries_[node]; }
  void dropIfEmpty(const Node* node);
  void cancel(Timer& t);
  void removeUpdate(const Node* node);

  void runUpdates(double dt);
  void runTimers(double dt);
  void runActions(double dt);
  void compact();

  std::uint64_t frame_ = 0;
  std::vector<Node*> updates_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<Node*> actionNodes_;
  std::unordered_map<const Node*, Entry> entries_;
  bool dirty_ = false;
};

}  // namespace eng
