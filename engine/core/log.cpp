/*
 * Sends each message through emit, which counts errors, prints to stderr if echo is on and then
 * calls the sinks in order of their ids. All of it shares one State, built on first use.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>

#include "engine/core/printable_text.h"

namespace eng::log {
namespace {
struct State {
  std::map<int, Sink> sinks;
  int nextId = 1;
  bool echo = true;
  int errors = 0;
};
State& state() {
  static State s;
  return s;
}
void emit(Level level, const std::string& message) {
  auto& s = state();
  // Counted before the echo test, so silenced errors still show in errorCount.
  if (level == Level::error) ++s.errors;
  if (s.echo) print(std::string(level == Level::error ? "error: " : "") + message);
  auto sinks = s.sinks;  // a sink may remove itself
  for (auto& [id, sink] : sinks) sink(level, message);
}
}  // namespace

void print(const std::string& message) {
  std::string line = "garagepals: " + printableText(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
void error(const std::string& message) { emit(Level::error, message); }
void info(const std::string& message) { emit(Level::info, message); }
int addSink(Sink sink) {
  auto& s = state();
  // Ids start at 1 and are not reused after removeSink.
  s.sinks[s.nextId] = std::move(sink);
  return s.nextId++;
}
void removeSink(int id) { state().sinks.erase(id); }
void setEchoToStderr(bool echo) { state().echo = echo; }
int errorCount() { return state().errors; }
void resetErrorCount() { state().errors = 0; }

}  // namespace eng::log
