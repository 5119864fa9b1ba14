// libFuzzer target: a particle file from its bytes to the pixels. The input is the property list
// (an embedded texture in it is unpacked and decoded as the game does); a texture named by file
// gets a small stand-in picture. The system is placed, run for a second of frames (stopped and
// restarted on the way) and drawn every few frames into a small frame. Checks: no crash, overrun
// or undefined behaviour, a live count within the file's maxParticles, and pixels that stay
// premultiplied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/particle_system.h"
#include "engine/render/scene_renderer.h"
#include "fuzz_input.h"

using namespace eng;

namespace {

constexpr int kFrames = 60;
constexpr int kDrawEvery = 15;

std::shared_ptr<Texture> standIn() {
  static auto t = [] {
    Image img(8, 8);
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = img.rgba[i + 3] = 200;
    return std::make_shared<Texture>(std::move(img), "stand-in.png");
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::engine();
  ParticleAssets assets = ParticleAssets::fromEngine();
  assets.readFile = [data, size](const std::string&) { return std::optional(std::vector<uint8_t>(data, data + size)); };
  assets.loadTexture = [](const std::string&) { return standIn(); };
  auto ps = ParticleSystem::create("fuzz.plist", assets);
  if (!ps->isLoaded()) return 0;

  auto root = Node::create();
  ps->setPosition(80, 60);
  root->addChild(ps);
  SceneRenderer renderer;
  Image frame(160, 120);
  for (int f = 1; f <= kFrames; ++f) {
    ps->update(1.0f / 60);
    FUZZ_CHECK(ps->getParticleCount() <= std::max(0, ps->config().maxParticles));
    if (f == kFrames / 3) ps->stopSystem();
    if (f == kFrames / 2) ps->resetSystem();
    if (f % kDrawEvery == 0) {
      renderer.renderNode(*root, frame);
      for (std::size_t i = 0; i < frame.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) FUZZ_CHECK(frame.rgba[i + c] <= frame.rgba[i + 3]);
    }
  }
  return 0;
}
