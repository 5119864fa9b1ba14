#pragma once
// One place where the engine and the game report problems. Every message goes to stderr and to
// any listeners (the headless runner writes them into its event log as "error" events).

#include <functional>
#include <string>
#include <vector>

namespace eng::log {

enum class Level { info, error };

using Sink = std::function<void(Level, const std::string&)>;

// Reports an error: something is missing, damaged or refused. The game goes on.
void error(const std::string& message);
// Reports something worth knowing that is not a problem.
void info(const std::string& message);

// Prints "garagepals: message" on stderr alone (no listener hears it, nothing is counted), with
// its control characters escaped (printable_text.h): for what a run says about its own arguments
// and output files before or after the game. The messages above are printed the same way.
void print(const std::string& message);

// Listeners receive every message after it is printed. Returns an id for removeSink.
int addSink(Sink sink);
void removeSink(int id);

// Turns the stderr copy on or off (tests that provoke errors keep their output quiet).
void setEchoToStderr(bool echo);

// Counts error messages since start or the last reset (tests check "one message").
int errorCount();
void resetErrorCount();

}  // namespace eng::log
