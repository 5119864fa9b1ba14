/*
 * Shows a sprite cropped to a percentage, and animates that percentage. The percentage, midpoint
 * and rate combine into one sub-rectangle of the unit square, and drawing cuts both the local area
 * and the texture source by it, so the picture is uncovered rather than squeezed. The actions at
 * the end change the bar only through its percentage setter, so the clamping there covers them
 * too.
 */
#include "engine/render/progress_timer.h"

#include "engine/render/renderer.h"

namespace eng {

std::shared_ptr<ProgressTimer> ProgressTimer::create(std::shared_ptr<Sprite> sprite) {
  return std::make_shared<ProgressTimer>(std::move(sprite));
}

ProgressTimer::ProgressTimer(std::shared_ptr<Sprite> sprite) {
  setAnchorPoint({0.5f, 0.5f});
  setSprite(std::move(sprite));
}

void ProgressTimer::setSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  // The size is taken from the sprite only here; without a sprite it becomes zero.
  setContentSize(sprite_ ? sprite_->getContentSize() : Size{});
}

void ProgressTimer::setPercentage(float p) {
  // Comparisons with not-a-number are false, so the clamp alone would let it through.
  if (std::isnan(p)) p = 0;
  percentage_ = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressTimer::shownFraction() const {
  // With midpoint (0, 0.5), rate (1, 0) and 25 percent, hx is 0.125 and hy is 0.5: x spans -0.125
  // to 0.125 and is shifted to 0 to 0.25, while y stays 0 to 1.
  float alpha = percentage_ / 100.0f;
  // Half the shown extent in each direction: full where the bar does not grow.
  float hx = ((1 - rate_.x) + alpha * rate_.x) * 0.5f;
  float hy = ((1 - rate_.y) + alpha * rate_.y) * 0.5f;
  float x0 = midpoint_.x - hx, x1 = midpoint_.x + hx;
  float y0 = midpoint_.y - hy, y1 = midpoint_.y + hy;
  // A bar that would stick out at one edge grows from that edge instead.
  if (x0 < 0) { x1 -= x0; x0 = 0; }
  if (x1 > 1) { x0 -= x1 - 1; x1 = 1; }
  if (y0 < 0) { y1 -= y0; y0 = 0; }
  if (y1 > 1) { y0 -= y1 - 1; y1 = 1; }
  // Neither extent exceeds 1, so after the shifts these limits only trim rounding.
  x0 = std::max(x0, 0.0f);
  y0 = std::max(y0, 0.0f);
  return {x0, y0, std::min(x1, 1.0f) - x0, std::min(y1, 1.0f) - y0};
}

void ProgressTimer::draw(Renderer& renderer, const Affine& nodeToWorld) {
  if (!sprite_ || !sprite_->getTexture()) return;
  Rect f = shownFraction();
  if (f.size.width <= 0 || f.size.height <= 0) return;
  Size cs = getContentSize();
  const Rect tr = sprite_->textureSource();
  // A fraction with y 0 and height 0.25 of a 40-row source starts at row 30, its bottom quarter.
  Rect local{f.origin.x * cs.width, f.origin.y * cs.height, f.size.width * cs.width, f.size.height * cs.height};
  // Texture rows run downwards: the fraction's top (y0 + h) is the source's first row.
  Rect source{tr.origin.x + f.origin.x * tr.size.width,
              tr.origin.y + (1 - f.origin.y - f.size.height) * tr.size.height, f.size.width * tr.size.width,
              f.size.height * tr.size.height};
  renderer.drawTexture(sprite_->getTexture(), source, local, nodeToWorld, sprite_->getColor(),
                       sprite_->getOpacity(), sprite_->getBlendMode());
}

namespace {

class ProgressFromTo : public IntervalAction {
 public:
  ProgressFromTo(double d, float from, float to, bool fromCurrent)
      : IntervalAction(d), from_(from), to_(to), fromCurrent_(fromCurrent) {}
  void startWithTarget(Node* t) override {
    IntervalAction::startWithTarget(t);
    bar_ = dynamic_cast<ProgressTimer*>(t);
    // Read when the action starts, not when it is made, so the bar continues from what it shows
    // then.
    if (bar_ && fromCurrent_) from_ = bar_->getPercentage();
  }
  void update(float t) override {
    if (bar_) bar_->setPercentage(from_ + (to_ - from_) * t);
  }
  const char* name() const override { return fromCurrent_ ? "progressTo" : "progressFromTo"; }

 private:
  float from_, to_;
  bool fromCurrent_;
  ProgressTimer* bar_ = nullptr;
};

}  // namespace

ActionPtr progressFromTo(double duration, float fromPercentage, float toPercentage) {
  if (!checkDuration("progressFromTo", duration)) return nullptr;
  return std::make_shared<ProgressFromTo>(duration, fromPercentage, toPercentage, false);
}

ActionPtr progressTo(double duration, float toPercentage) {
  if (!checkDuration("progressTo", duration)) return nullptr;
  return std::make_shared<ProgressFromTo>(duration, 0, toPercentage, true);
}

}  // namespace eng
