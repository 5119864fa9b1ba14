#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/action.h"

namespace eng {

void Scheduler::tick(double dt) {
  ++frame_;
  runUpdates(dt);
  runTimers(dt);
  runActions(dt);
  compact();
}

void Scheduler::runUpdates(double dt) {
  // Nodes scheduled during this phase start next frame.
  std::size_t n = updates_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Node* node = updates_[i];
    if (node && node->isRunning()) node->update(static_cast<float>(dt));
  }
}

void Scheduler::runTimers(double dt) {
  std::size_t n = timers_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Timer* t = timers_[i].get();
    if (t->cancelled || t->madeInFrame >= frame_ || !t->node->isRunning()) continue;
    t->elapsed += dt;
    double wait = t->fired ? t->interval : t->firstDelay;
    // A long frame may owe several calls of a repeating schedule; each keeps its remainder.
    while (!t->cancelled && t->elapsed >= wait - kEpsilon) {
      float passed = static_cast<float>(t->elapsed);
      t->elapsed -= wait;  // a call due a hair after this frame keeps that hair owed
      t->fired = true;
      if (t->remaining != Node::kRepeatForever) --t->remaining;
      if (t->remaining == 0) cancel(*t);
      auto cb = t->cb;  // the callback may replace or cancel this very schedule
      cb(passed > 0 ? passed : static_cast<float>(dt));
      // The timer list may have grown; t itself stays valid (timers are only freed in compact).
      wait = t->interval;
      if (wait <= 0) break;  // one call per frame for interval 0
    }
  }
}

void Scheduler::runActions(double dt) {
  std::size_t n = actionNodes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Node* node = actionNodes_[i];
    if (!node || !node->isRunning()) continue;
    auto& list = node->actions_;
    for (std::size_t k = 0; k < list.size(); ++k) {
      auto a = list[k];  // stays alive even if a callback clears the list
      if (a->isDone() || a->madeInFrame >= frame_) continue;
      a->step(dt);
      if (actionNodes_[i] != node) break;  // the node was destroyed meanwhile
    }
    if (actionNodes_[i] != node) continue;
    auto& now = node->actions_;
    now.erase(std::remove_if(now.begin(), now.end(),
                             [](const std::shared_ptr<Action>& a) { return a->isDone(); }),
              now.end());
  }
}

void Scheduler::compact() {
  // Nodes without actions leave the action list; they rejoin with their next action.
  for (auto& node : actionNodes_) {
    if (node && node->actions_.empty()) {
      entryFor(node).actions = false;
      dropIfEmpty(node);
      node = nullptr;
    }
  }
  actionNodes_.erase(std::remove(actionNodes_.begin(), actionNodes_.end(), nullptr), actionNodes_.end());
  updates_.erase(std::remove(updates_.begin(), updates_.end(), nullptr), updates_.end());
  if (dirty_) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<Timer>& t) { return t->cancelled; }),
                  timers_.end());
    dirty_ = false;
  }
}

void Scheduler::cancel(Timer& t) {
  if (t.cancelled) return;
  t.cancelled = true;
  dirty_ = true;
  auto it = entries_.find(t.node);
  if (it != entries_.end() && it->second.timers > 0) {
    --it->second.timers;
    dropIfEmpty(t.node);
  }
}

void Scheduler::dropIfEmpty(const Node* node) {
  auto it = entries_.find(node);
  if (it != entries_.end() && it->second.timers == 0 && !it->second.update && !it->second.actions) entries_.erase(it);
}

void Scheduler::schedule(Node* node, Node::Callback cb, double interval, unsigned count,
                         double firstDelay, const std::string& key) {
  unschedule(node, key);
  if (count == 0) return;
  auto t = std::make_unique<Timer>();
  t->node = node;
  t->key = key;
  t->cb = std::move(cb);
  t->interval = interval;
  t->firstDelay = firstDelay;
  t->remaining = count;
  t->madeInFrame = frame_;
  timers_.push_back(std::move(t));
  ++entryFor(node).timers;
}

void Scheduler::unschedule(Node* node, const std::string& key) {
  auto it = entries_.find(node);
  if (it == entries_.end() || it->second.timers == 0) return;
  for (auto& t : timers_)
    if (!t->cancelled && t->node == node && t->key == key) cancel(*t);
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
  auto it = entries_.find(node);
  if (it == entries_.end() || it->second.timers == 0) return false;
  for (auto& t : timers_)
    if (!t->cancelled && t->node == node && t->key == key) return true;
  return false;
}

void Scheduler::unscheduleAll(Node* node) {
  auto it = entries_.find(node);
  if (it == entries_.end() || it->second.timers == 0) return;
  for (auto& t : timers_)
    if (!t->cancelled && t->node == node) cancel(*t);
}

void Scheduler::scheduleUpdate(Node* node) {
  Entry& e = entryFor(node);
  if (e.update) return;
  e.update = true;
  updates_.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) { removeUpdate(node); }

void Scheduler::removeUpdate(const Node* node) {
  auto it = entries_.find(node);
  if (it == entries_.end() || !it->second.update) return;
  it->second.update = false;
  for (auto& u : updates_)
    if (u == node) u = nullptr;
  dropIfEmpty(node);
}

void Scheduler::addActionNode(Node* node) {
  Entry& e = entryFor(node);
  if (e.actions) return;
  e.actions = true;
  actionNodes_.push_back(node);
}

void Scheduler::forget(const Node* node) {
  auto it = entries_.find(node);
  if (it == entries_.end()) return;
  Entry e = it->second;
  entries_.erase(it);
  if (e.timers > 0) {
    // Cancelled here, freed at the end of the frame: a timer that is running its callback now
    // (the callback let go of its own node) stays valid until then.
    for (auto& t : timers_)
      if (!t->cancelled && t->node == node) {
        t->cancelled = true;
        dirty_ = true;
      }
  }
  if (e.update)
    for (auto& u : updates_)
      if (u == node) u = nullptr;
  if (e.actions)
    for (auto& a : actionNodes_)
      if (a == node) a = nullptr;
}

bool Scheduler::refersTo(const Node* node) const {
  for (auto& t : timers_)
    if (!t->cancelled && t->node == node) return true;
  for (auto* u : updates_)
    if (u == node) return true;
  for (auto* a : actionNodes_)
    if (a == node) return true;
  return entries_.count(node) != 0;
}

std::size_t Scheduler::timerCount() const {
  std::size_t n = 0;
  for (auto& t : timers_)
    if (!t->cancelled) ++n;
  return n;
}

}  // namespace eng
