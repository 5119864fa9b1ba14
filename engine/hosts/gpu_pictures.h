#pragma once
// Pictures on their way to the GPU, for a host that draws with the GL executor (the window, the
// browser with WebGL). Around each frame, the GL context current:
//
//   sendPicturesAhead(cache, gl, ms);   // before drawing: pictures decoded ahead for the screens
//                                       // to come go to the GPU, a band of rows at a time for
//                                       // ms, so the frame that builds a screen only draws it
//   ... gl.drawFrame(...) ...
//   letGoOfSentPixels(cache, gl);       // before the swap: the decoded pixels of every texture
//                                       // the GPU now holds are let go (canvases keep theirs)
//
// A host that turns to software drawing calls cache.restorePixels() once the GPU is gone.

#include "engine/media/texture_cache.h"
#include "engine/render/gl_executor.h"

namespace eng {

// The few milliseconds of a frame, before drawing, that go to sending pictures ahead (what is
// left of them after the game's steps): a large background goes over several frames.
constexpr double kSendAheadFrameMs = 4;

// Sends pictures decoded ahead until `milliseconds` have passed, stopping inside a picture if
// need be (it goes on at the next call). Returns how many it finished sending.
int sendPicturesAhead(TextureCache& cache, GlExecutor& gl, double milliseconds);
// Lets the cache drop the pixels of the textures the GPU holds.
void letGoOfSentPixels(TextureCache& cache, const GlExecutor& gl);

}  // namespace eng
