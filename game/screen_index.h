#pragma once
// Every screen of the game, registered by its class name: the one place where the layers meet
// (app's screen registry, the menu screens and the stations). The executable calls it once at
// start-up; tests and benchmarks call it before they launch a screen. Calling it again is harmless.

namespace game {
void registerAllScreens();
}
