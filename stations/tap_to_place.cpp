#include "stations/tap_to_place.h"

#include <algorithm>
#include <cmath>

#include "app/game_state.h"
#include "app/screen_scaffold.h"
#include "engine/core/context.h"
#include "engine/core/frame_time.h"

namespace game {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Slow at both ends, so the tool sets off and lands softly.
float smooth(float u) { return u * u * (3 - 2 * u); }

int framesOf(double seconds) { return static_cast<int>(eng::framesNearest(seconds)); }

// The rubbing finger's path around the target: side to side with a little up and down, one
// round in 14 frames; it stays well inside every rubbing tool's reach.
eng::Vec2 rubOffset(int frame) {
  const double a = 2 * kPi * (frame % 14) / 14.0;
  return {static_cast<float>(10 * std::sin(a)), static_cast<float>(3 * std::sin(2 * a))};
}

// Puts a node so that the centre of its picture lies at c.
void centreAt(eng::Node* n, eng::Vec2 c) {
  const eng::Size size = n->getContentSize();
  const eng::Vec2 anchor = n->getAnchorPoint();
  const float s = n->getScale();
  n->setPosition(c + eng::Vec2((anchor.x - 0.5f) * size.width * s, (anchor.y - 0.5f) * size.height * s));
}

}  // namespace

std::optional<std::size_t> TapToPlace::nearestArea(const std::vector<Area>& areas, eng::Vec2 p) {
  // Within a target's own reach the tap is its, as a finger's would be; only where none reaches
  // do the doubled areas count.
  for (float factor : {1.0f, kReachFactor}) {
    std::optional<std::size_t> best;
    float bestDistance = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const Area& a = areas[i];
      if (std::fabs(p.x - a.at.x) > a.reach.x * factor || std::fabs(p.y - a.at.y) > a.reach.y * factor) continue;
      const float d = p.distance(a.at);
      if (!best || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

std::optional<TapToPlace::Target> TapToPlace::nearest(std::vector<Candidate> candidates, eng::Vec2 p) {
  std::vector<Area> areas;
  areas.reserve(candidates.size());
  for (const Candidate& c : candidates) areas.push_back(c.area);
  std::optional<std::size_t> i = nearestArea(areas, p);
  if (!i) return std::nullopt;
  return std::move(candidates[*i].target);
}

TapToPlace::TapToPlace(ScreenLayer& screen, std::unique_ptr<Station> station, std::string key)
    : screen_(screen), station_(std::move(station)), key_(std::move(key)) {}

TapToPlace::~TapToPlace() { screen_.unschedule(key_); }

// --- the real touches ---

void TapToPlace::touchBegan(int id, eng::Vec2 p) {
  // One finger drags at a time; a second is not seen. (A drag whose finger was lifted behind a
  // closed touch gate is over, though its end was never seen.)
  if (mode_ == Mode::drag && id != touchId_ && eng::core().input().isDown(touchId_)) return;
  touchId_ = id;
  touchDownAt_ = p;
  gateClosingsAtDown_ = screen_.touchGateClosings();
  mode_ = Mode::none;
  if (state_ == State::gliding) return;  // the tool is on its way

  // A disc is picked as the finger comes down, as without easy touch.
  const int held = station_->toolInHand();
  if (std::optional<Pick> pick = station_->pickAt(p)) {
    if (held) {
      const bool again = pick->tool == held && station_->goesBack(held);
      putBack();
      if (again) return;
    }
    down(pick->finger);
    if (station_->toolInHand() != pick->tool) return;
    tool_ = pick->tool;
    disc_ = pick->disc;
    mode_ = Mode::onDisc;
    run(disc_ ? State::waiting : State::resting);
    return;
  }
  // Anywhere else it is a tap when the finger lifts where it came down, a drag of the tool in
  // hand when it moves away first.
  if (held) mode_ = Mode::pending;
}

void TapToPlace::touchMoved(int id, eng::Vec2 p) {
  if (id != touchId_) return;
  if (mode_ != Mode::drag && screen_.touchGateClosings() != gateClosingsAtDown_) mode_ = Mode::none;  // lost behind the gate
  if ((mode_ == Mode::onDisc || mode_ == Mode::pending) && p.distance(touchDownAt_) > kDragSlop) {
    // A finger's drag from here on.
    settle();
    run(State::resting);
    mode_ = station_->toolInHand() ? Mode::drag : Mode::none;
  }
  if (mode_ == Mode::drag) move(p);
}

void TapToPlace::touchEnded(int id, eng::Vec2 p) {
  if (id != touchId_) return;
  if (mode_ != Mode::drag && screen_.touchGateClosings() != gateClosingsAtDown_) mode_ = Mode::none;
  const Mode mode = mode_;
  mode_ = Mode::none;
  touchId_ = -1;
  if (mode == Mode::drag) up(p);
  if (mode == Mode::pending) tap(touchDownAt_);
}

void TapToPlace::tap(eng::Vec2 p) {
  const int held = station_->toolInHand();
  if (!held || state_ == State::gliding) return;
  if (std::optional<Target> target = station_->targetAt(held, p)) {
    // From where the tool is, at the size it has (a waiting tool grows back as it glides).
    if (tool_ != held) settle();
    eng::Node* tool = station_->toolNode(held);
    from_ = tool->getPosition();
    fromScale_ = state_ == State::waiting && tool_ == held ? tool->getScale() : 1.0f;
    tool_ = held;
    target_ = std::move(*target);
    run(State::gliding);
    return;
  }
  putBack();
}

// --- the finger the driver plays ---

bool TapToPlace::touchOpen() const {
  const eng::TouchListener* l = screen_.touchListener();
  return l && l->isEnabled() && screen_.isRunning() && !isReviewRunning &&
         !eng::core().director().isInTransition();
}

void TapToPlace::down(eng::Vec2 p) {
  finger_ = p;
  if (touchOpen()) station_->fingerDown(p);
}

void TapToPlace::move(eng::Vec2 p) {
  finger_ = p;
  if (touchOpen()) station_->fingerMoved(p);
}

void TapToPlace::up(eng::Vec2 p) {
  finger_ = p;
  if (touchOpen()) station_->fingerUp(p);
}

void TapToPlace::putBack() {
  settle();
  run(State::resting);
  up(finger_);
}

void TapToPlace::settle() {
  if ((state_ == State::waiting || state_ == State::gliding) && tool_) {
    if (eng::Node* tool = station_->toolNode(tool_)) tool->setScale(1);
  }
}

// --- frame by frame ---

void TapToPlace::run(State s) {
  state_ = s;
  frame_ = 0;
  const bool ticking = screen_.isScheduled(key_);
  if (s == State::resting) {
    if (ticking) screen_.unschedule(key_);
  } else if (!ticking) {
    screen_.schedule([this](float) { tick(); }, 0, eng::Node::kRepeatForever, 0, key_);
  }
}

void TapToPlace::tick() {
  if (station_->toolInHand() != tool_) {
    // The station took the tool away (its task ended, the screen is leaving).
    settle();
    run(State::resting);
    return;
  }
  switch (state_) {
    case State::waiting: waitTick(); break;
    case State::gliding: glideTick(); break;
    case State::rubbing: rubTick(); break;
    case State::resting: run(State::resting); break;
  }
}

void TapToPlace::waitTick() {
  eng::Node* tool = station_->toolNode(tool_);
  if (!tool || !disc_) return;
  const eng::Size size = tool->getContentSize();
  const float fit = std::min(1.0f, kWaitingSize / std::max({size.width, size.height, 1.0f}));
  const double t = eng::secondsOf(static_cast<std::uint64_t>(frame_));
  const float lift = smooth(static_cast<float>(std::min(1.0, t / kLiftSeconds)));
  float scale = fit * (0.8f + 0.2f * lift);
  if (t > kLiftSeconds) scale *= 1 + kPulse * static_cast<float>(std::sin(2 * kPi * (t - kLiftSeconds) / kPulseSeconds));
  tool->setScale(scale);
  centreAt(tool, disc_->getPosition() + eng::Vec2(0, kWaitingDrop + kLiftHeight * (lift - 1)));
  ++frame_;
}

void TapToPlace::glideTick() {
  eng::Node* tool = station_->toolNode(tool_);
  if (!tool) {
    run(State::resting);
    return;
  }
  ++frame_;
  const float u = std::min(1.0f, static_cast<float>(frame_) / static_cast<float>(framesOf(kGlideSeconds)));
  const float e = smooth(u);
  const eng::Vec2 finger = target_.finger();
  const eng::Vec2 to = finger + station_->handOffset(tool_);
  tool->setPosition(from_ + (to - from_) * e);
  tool->setScale(u < 1 ? fromScale_ + (1 - fromScale_) * e : 1.0f);
  station_->toolMoved(tool_);
  if (u < 1) return;

  // Arrived: the tool works here as under a finger.
  run(target_.rubs ? State::rubbing : State::resting);
  move(finger);
  if (target_.letGo) up(finger);
}

void TapToPlace::rubTick() {
  if ((target_.done && target_.done()) || frame_ >= kRubFramesAtMost) {
    run(State::resting);
    return;
  }
  const eng::Vec2 finger = target_.finger() + rubOffset(frame_);
  ++frame_;
  move(finger);
}

}  // namespace game
