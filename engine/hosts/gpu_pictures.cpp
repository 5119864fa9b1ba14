#include "engine/hosts/gpu_pictures.h"

#include <chrono>

namespace eng {

int sendPicturesAhead(TextureCache& cache, GlExecutor& gl, double milliseconds) {
  if (milliseconds <= 0) return 0;
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  int sent = 0;
  for (const auto& texture : cache.decodedAhead()) {
    if (std::chrono::duration<double, std::milli>(clock::now() - start).count() >= milliseconds) break;
    if (gl.textureOf(*texture)) continue;
    if (!gl.upload(texture)) break;
    ++sent;
  }
  return sent;
}

void letGoOfSentPixels(TextureCache& cache, const GlExecutor& gl) {
  cache.releasePixels([&gl](const Texture& t) { return gl.textureOf(t) != 0; });
}

}  // namespace eng
