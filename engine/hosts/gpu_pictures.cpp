/*
 * Uploads decoded pictures within a time budget and frees pixels the GPU no longer needs; both
 * steps ask textureOf whether a texture is already there.
 */
#include "engine/hosts/gpu_pictures.h"

#include <chrono>

namespace eng {

int sendPicturesAhead(TextureCache& cache, GlExecutor& gl, double milliseconds) {
  // The negated test also turns NaN away, which `milliseconds <= 0` would let through.
  if (!(milliseconds > 0)) return 0;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                           std::chrono::duration<double, std::milli>(milliseconds));
  auto more = [&] { return clock::now() < deadline; };
  int sent = 0;
  for (const auto& texture : cache.decodedAhead()) {
    if (gl.textureOf(*texture)) continue;
    if (!gl.upload(texture, more)) break;  // the time is up (it goes on next frame), or the GPU failed
    ++sent;
    // Checked after counting, so a picture finished right at the deadline is still reported.
    if (!more()) break;
  }
  return sent;
}

void letGoOfSentPixels(TextureCache& cache, const GlExecutor& gl) {
  cache.releasePixels([&gl](const Texture& t) { return gl.textureOf(t) != 0; });
}

}  // namespace eng
