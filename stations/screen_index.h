#pragma once
// Every screen of the game, registered by its class name.

namespace game {
void registerAllScreens();
}
