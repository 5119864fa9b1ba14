#pragma once
// Reading pictures ahead of time. A screen that stands still for a few seconds (the splash, the
// loading screen) reads the pictures of the screens that follow into the texture cache, one per
// frame, so that those screens are built without stopping to decode their files.

#include <string>
#include <vector>

#include "engine/core/node.h"

namespace game {

// Reads one of the named pictures per frame on owner's schedule (key "preloadPictures"); it ends
// with the list or with the owner. A picture that is not there is left for the screen that shows
// it, which reports it.
void preloadPictures(eng::Node* owner, std::vector<std::string> names);

}  // namespace game
