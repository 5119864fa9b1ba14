#pragma once
// Starting the game on a host that has made the engine: the native entry point, the delegate's
// start-up, and the first screen.

#include <string>

namespace game {

struct LaunchOptions {
  std::string firstScreen = "SplashScreen";
  int car = 1;  // for a direct start at a station
};

// Runs start-up and shows the first screen (the screens must be registered). A direct start leaves the
// shared state as the normal flow would have left it on the way there.
void launch(const LaunchOptions& options);

// The shared state a visit to the named screen expects when it was not reached the normal way.
void prepareDirectStart(const std::string& screen, int car);

}  // namespace game
