#pragma once
// Frame animation: a sprite shows a list of pictures in turn, each for the same time. Frame i is
// shown from i * delay to (i + 1) * delay; the last one stays when the action ends. Repeating the
// action starts again from the first frame.
//
// The pictures are looked up when the action is made. A missing frame logs one message naming
// its file and is skipped: during its slot the sprite keeps the frame before it, so the timing
// of the whole animation stays as asked.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/media/texture.h"

namespace eng {

// Frames by file name, through the engine's texture cache.
ActionPtr animate(const std::vector<std::string>& frames, double delayPerFrame);
// Frames already loaded (a null entry is a missing frame).
ActionPtr animate(std::vector<std::shared_ptr<Texture>> frames, double delayPerFrame);

}  // namespace eng
