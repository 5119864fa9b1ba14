/*
 * Turns a timed action's progress into a frame index and sets that texture on the target sprite.
 * Both factories return null for a refused delay; the one taking names loads the textures first,
 * then builds the same action. With an empty list or a target that is no sprite, updates change
 * nothing.
 */
#include "engine/render/animate.h"

#include <cmath>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/media/texture_cache.h"
#include "engine/render/sprite.h"

namespace eng {
namespace {

class Animate : public IntervalAction {
 public:
  Animate(std::vector<std::shared_ptr<Texture>> frames, double delay)
      : IntervalAction(delay * static_cast<double>(frames.size())), frames_(std::move(frames)) {}

  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    sprite_ = dynamic_cast<Sprite*>(t);
    shown_ = -1;
  }
  void update(float t) override {
    if (!sprite_ || frames_.empty()) return;
    int n = static_cast<int>(frames_.size());
    // With 4 frames, t = 0.5 gives frame 2, and t = 1 gives 4, held to 3. The small addition keeps
    // rounding from delaying a change: 1.9999996 still counts as 2.
    int i = std::min(n - 1, static_cast<int>(std::floor(t * static_cast<double>(n) + 1e-6)));
    if (i == shown_) return;
    // Noted even for a null frame, so its slot is handled once.
    shown_ = i;
    if (frames_[i]) sprite_->setTexture(frames_[i]);
  }
  const char* name() const override { return "animate"; }

 private:
  std::vector<std::shared_ptr<Texture>> frames_;
  Sprite* sprite_ = nullptr;
  int shown_ = -1;
};

}  // namespace

ActionPtr animate(std::vector<std::shared_ptr<Texture>> frames, double delayPerFrame) {
  if (!checkDuration("animate", delayPerFrame)) return nullptr;
  return std::make_shared<Animate>(std::move(frames), delayPerFrame);
}

ActionPtr animate(const std::vector<std::string>& frames, double delayPerFrame) {
  if (!checkDuration("animate", delayPerFrame)) return nullptr;
  std::vector<std::shared_ptr<Texture>> textures;
  textures.reserve(frames.size());
  // A missing file logs its own message while loading; it is then skipped.
  for (const auto& f : frames) textures.push_back(core().service<TextureCache>().addImage(f));
  return std::make_shared<Animate>(std::move(textures), delayPerFrame);
}

}  // namespace eng
