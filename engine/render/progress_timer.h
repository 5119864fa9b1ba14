#pragma once
// A progress bar: shows the part of a sprite's picture that its percentage (0-100) uncovers.
// Bar mode: the midpoint is where the bar grows from (0-1 in each direction, (0, 0.5) = from the
// left edge) and the bar change rate says in which directions it grows ((1, 0) = horizontally
// only; a direction with rate 0 always shows in full).

#include <memory>

#include "engine/core/action.h"
#include "engine/render/sprite.h"

namespace eng {

class ProgressTimer : public Node {
 public:
  enum class Type { bar };

  static std::shared_ptr<ProgressTimer> create(std::shared_ptr<Sprite> sprite);
  explicit ProgressTimer(std::shared_ptr<Sprite> sprite);
  const char* className() const override { return "ProgressBar"; }

  // Only the bar is drawn: the type is accepted for callers that state it.
  void setType(Type) {}
  void setMidpoint(Vec2 m) { midpoint_ = {std::clamp(m.x, 0.0f, 1.0f), std::clamp(m.y, 0.0f, 1.0f)}; }
  Vec2 getMidpoint() const { return midpoint_; }
  void setBarChangeRate(Vec2 r) { rate_ = {std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f)}; }
  Vec2 getBarChangeRate() const { return rate_; }
  // Clamped to 0-100.
  void setPercentage(float p);
  float getPercentage() const { return percentage_; }

  Sprite* getSprite() const { return sprite_.get(); }
  void setSprite(std::shared_ptr<Sprite> sprite);

  // The shown part, as fractions (0-1) of the picture with y up: (min x, min y, width, height).
  Rect shownFraction() const;

  void draw(Renderer& renderer, const Affine& nodeToWorld) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 rate_{1, 1};
  float percentage_ = 0;
};

// Fills a progress bar from one percentage to another over the duration. On any other node it
// does nothing. A negative or not-a-number duration is refused (null action).
ActionPtr progressFromTo(double duration, float fromPercentage, float toPercentage);
ActionPtr progressTo(double duration, float toPercentage);

}  // namespace eng
