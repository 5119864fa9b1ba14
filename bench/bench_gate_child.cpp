// The persistent child at the parental gate: how long a child who taps numbers at random, twice a
// second and without ever stopping, takes to get through it, over many children. Played on the
// gate's own rules (engine/platform/parental_gate.h) on a simulated clock, two ways:
//
//   - the child goes on tapping through every lock (the taps while locked are refused);
//   - the child restarts the game at every lock, which takes kRestartSeconds to reach the gate
//     again; the gate comes back from its stored record, as the game's does;
//   - the child restarts the game at every wrong answer, before a lock can come.
//
// It prints the median and the 90th percentile of the time to open, and how many children were
// still outside after kGiveUpHours. Not a timing: it says what the rules give.
//
//   build/bench/bench_gate_child [children] [seed]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/parental_gate.h"

namespace {

constexpr double kTapSeconds = 0.5;
constexpr double kRestartSeconds = 8;   // the game started again, the splash, the menu, the button
constexpr double kGiveUpHours = 24 * 30;  // a month of tapping without sleep

// Seconds until the gate opens for one child (kGiveUpHours when it never does).
enum class Restarts { never, atEveryLock, atEveryWrongAnswer };

double timeToOpen(std::mt19937& rng, Restarts restarts) {
  auto random = [&rng] { return static_cast<std::uint32_t>(rng()); };
  eng::GateRecord stored;
  auto gate = std::make_unique<eng::ParentalGate>(random, stored);
  gate->onRecordChanged = [&stored](const eng::GateRecord& r) { stored = r; };
  gate->begin();
  double now = 0;
  const double giveUp = kGiveUpHours * 3600;
  while (now < giveUp) {
    now += kTapSeconds;
    if (gate->isLocked(now)) {
      // Taps on a lock are refused: the next one that counts comes when it opens.
      now += std::ceil(gate->lockLeft(now) / kTapSeconds) * kTapSeconds;
      continue;
    }
    auto r = gate->choose(rng() % eng::GateQuestion::kChoices, now);
    if (r == eng::ParentalGate::Result::passed) return now;
    using R = eng::ParentalGate::Result;
    if ((r == R::locked && restarts != Restarts::never) || (r == R::wrong && restarts == Restarts::atEveryWrongAnswer)) {
      now += kRestartSeconds;
      gate = std::make_unique<eng::ParentalGate>(random, eng::GateRecord::fromText(stored.text()));
      gate->onRecordChanged = [&stored](const eng::GateRecord& rec) { stored = rec; };
      gate->begin();
    }
  }
  return giveUp;
}

std::string hours(double seconds) {
  char buf[32];
  if (seconds < 3600) std::snprintf(buf, sizeof buf, "%.1f min", seconds / 60);
  else std::snprintf(buf, sizeof buf, "%.1f h", seconds / 3600);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const int children = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 2027;
  std::printf("%d children tapping a random number every %.1f s\n", children, kTapSeconds);
  const struct {
    Restarts restarts;
    const char* how;
  } ways[] = {{Restarts::never, "tapping on through every lock:"},
              {Restarts::atEveryLock, "restarting the game at every lock:"},
              {Restarts::atEveryWrongAnswer, "restarting the game at every wrong answer:"}};
  for (const auto& [restarts, how] : ways) {
    std::mt19937 rng(seed);
    std::vector<double> times;
    for (int c = 0; c < children; ++c) times.push_back(timeToOpen(rng, restarts));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2], p90 = times[times.size() * 9 / 10];
    const auto outside = std::count(times.begin(), times.end(), kGiveUpHours * 3600);
    std::printf("  %-44s median %s, 90th percentile %s, still outside after %.0f days: %ld\n", how,
                hours(median).c_str(), hours(p90).c_str(), kGiveUpHours / 24, static_cast<long>(outside));
  }
  return 0;
}
