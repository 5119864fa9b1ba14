/*
 * Owns the engine and its loop, and passes frame sizes to the director.
 */
#include "engine/hosts/host.h"

namespace eng {

// loop_ keeps a reference to *engine_, so engine_ must stay declared before it.
Host::Host(EngineOptions options) : engine_(std::make_unique<Engine>(std::move(options))), loop_(*engine_) {}

Host::~Host() = default;

void Host::setFrameSize(Size frame) {
  frame_ = frame;
  engine_->director().setHostFrameSize(frame);
}

}  // namespace eng
