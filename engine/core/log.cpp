/*
 * Counts each error, prints messages to stderr if echo is on, then passes them to the registered
 * sinks in id order.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>

namespace eng::log {
namespace {
struct State {
  std::map<int, Sink> sinks;
  int nextId = 1;
  bool echo = true;
  int errors = 0;
};
// Built on first use, so logging works even from another file's static initialisation.
State& state() {
  static State s;
  return s;
}
void emit(Level level, const std::string& message) {
  auto& s = state();
  if (level == Level::error) ++s.errors;
  if (s.echo) std::fprintf(stderr, "garagepals: %s%s\n", level == Level::error ? "error: " : "", message.c_str());
  // Working on a copy also means a sink removed during this message may still receive it.
  auto sinks = s.sinks;  // a sink may remove itself
  for (auto& [id, sink] : sinks) sink(level, message);
}
}  // namespace

void error(const std::string& message) { emit(Level::error, message); }
void info(const std::string& message) { emit(Level::info, message); }
int addSink(Sink sink) {
  auto& s = state();
  s.sinks[s.nextId] = std::move(sink);
  // Ids only count up, so a removed sink's id is not handed out again.
  return s.nextId++;
}
void removeSink(int id) { state().sinks.erase(id); }
void setEchoToStderr(bool echo) { state().echo = echo; }
int errorCount() { return state().errors; }
void resetErrorCount() { state().errors = 0; }

}  // namespace eng::log
