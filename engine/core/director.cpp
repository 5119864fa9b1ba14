/*
 * Queues scene changes and plays them out frame by frame. Asking for a scene only stores it; the
 * next mainLoop puts it in place before advancing the clock and the scheduler, then moves a fade
 * along and drains the release pool. During a fade outgoing_ holds the old scene beside running_,
 * and both stay entered until finishTransition retires the old one.
 */
#include "engine/core/director.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/context.h"
#include "engine/core/log.h"

namespace eng {

Director::Director() = default;
Director::~Director() = default;

void Director::setHostFrameSize(Size s) {
  hostFrame_ = s;
  if (view_ && !view_->hasDesignResolution()) view_->setFrameSize(s);
}

Size Director::getWinSize() const {
  if (view_ && view_->hasDesignResolution()) return view_->getDesignResolutionSize();
  return view_ ? view_->getFrameSize() : hostFrame_;
}

Size Director::getVisibleSize() const {
  if (view_ && view_->hasDesignResolution()) return view_->getVisibleSize();
  return getWinSize();
}

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2{}; }

Vec2 Director::convertToGL(Vec2 view) const {
  if (view_) return view_->viewToGL(view);
  return {view.x, hostFrame_.height - view.y};
}

void Director::setAnimationInterval(double seconds) {
  // The tolerance accepts a 1/60 that was computed with a slightly different rounding.
  if (std::fabs(seconds - kFrameSeconds) < 1e-9) return;
  log::error("animation interval of " + std::to_string(seconds) + " s refused: the game runs at " +
             std::to_string(kFramesPerSecond) + " frames a second");
}

void Director::runWithScene(std::shared_ptr<Scene> scene) { replaceScene(std::move(scene), 0); }

void Director::replaceScene(std::shared_ptr<Scene> scene) { replaceScene(std::move(scene), 0); }

void Director::replaceScene(std::shared_ptr<Scene> scene, float fadeSeconds) {
  if (!scene) {
    log::error("replaceScene refused: there is no scene to show");
    return;
  }
  if (!checkDurationValue(fadeSeconds)) fadeSeconds = 0;
  if (onSceneRequested) onSceneRequested(scene->screenName(), fadeSeconds);
  // A second request before the next frame overwrites the first, so only the last scene is
  // entered, though onSceneRequested hears of both.
  pending_ = std::move(scene);
  pendingFade_ = fadeSeconds;
  hasPending_ = true;
}

bool Director::checkDurationValue(float seconds) {
  if (seconds >= 0) return true;  // also false for not-a-number
  log::error("replaceScene: fade of " + std::to_string(seconds) + " s refused, replacing directly");
  return false;
}

void Director::applyPending() {
  if (!hasPending_) return;
  // outgoing_ has room for one scene, so a fade still under way is cut short first.
  if (outgoing_) finishTransition();
  // Cleared before onEnter below, so a scene that asks for another one while entering has that
  // request kept for the next frame.
  hasPending_ = false;
  auto next = std::move(pending_);
  if (pendingFade_ > 0 && running_) {
    outgoing_ = std::move(running_);
    fadeDuration_ = pendingFade_;
    fadeElapsed_ = 0;
  } else if (running_) {
    running_->onExit();
    running_->cleanup();
    core().releaseLater(std::move(running_));
  }
  running_ = std::move(next);
  running_->onEnter();
}

void Director::finishTransition() {
  if (!outgoing_) return;
  outgoing_->onExit();
  outgoing_->cleanup();
  core().releaseLater(std::move(outgoing_));
  outgoing_ = nullptr;
}

float Director::fadeCover() const {
  if (!outgoing_ || fadeDuration_ <= 0) return 0;
  double half = fadeDuration_ / 2;
  double t = fadeElapsed_;
  // With a fade of 1 s, half is 0.5: at 0.25 s the cover is 0.5, at 0.5 s it is 1, and at 0.75 s
  // it is back to 0.5.
  float cover = t < half ? static_cast<float>(t / half) : static_cast<float>(1.0 - (t - half) / half);
  return std::clamp(cover, 0.0f, 1.0f);
}

float Director::fadeProgress() const {
  if (!outgoing_ || fadeDuration_ <= 0) return 0;
  return std::clamp(static_cast<float>(fadeElapsed_ / fadeDuration_), 0.0f, 1.0f);
}

void Director::mainLoop() {
  if (!animating_) return;
  applyPending();
  ++frames_;
  totalTime_ += kFrameSeconds;
  core().scheduler().tick(kFrameSeconds);
  if (outgoing_) {
    fadeElapsed_ += kFrameSeconds;
    // The tolerance absorbs rounding in the summed frame times, so a fade of 0.5 s ends in its
    // 30th frame, counting the one that began it.
    if (fadeElapsed_ >= fadeDuration_ - Scheduler::kEpsilon) finishTransition();
  }
  core().drainReleasePool();
}

void Director::end() {
  hasPending_ = false;
  pending_ = nullptr;
  finishTransition();
  if (running_) {
    running_->onExit();
    running_->cleanup();
    running_ = nullptr;
  }
}

}  // namespace eng
