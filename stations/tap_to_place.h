#pragma once
// Easy touch: the tools of stations 2 and 3 and the wire puzzle worked with taps alone, for a child
// who can tap but cannot drag yet (--easy-touch; with it off nothing here is made).
//
//   a tap on a tool's disc   picks the tool up: it lifts off its disc and waits there, pulsing
//   a tap where it works     glides it there along a straight line in 0.4 s, and there it works
//                            as under a finger; a tool that works by rubbing rubs in place by
//                            itself until that mark is gone
//   a tap elsewhere, or on the disc of the tool in hand, puts the tool back
//
// The driver does no work of its own. It hands the station the same finger-down, finger-moved and
// finger-up calls a finger would make (down on the disc; one move on the target, or the rubbing
// moves; up to put the tool back), so every rule, sound, timer and touch gate is the station's.
// Its calls are lost while the station's touch gate is closed, as a finger's would be, and so is
// a tap whose touch saw the gate close. A disc is picked as the finger comes down; anywhere else a
// touch is a tap when the finger lifts. A finger that moves away first drags, as without easy
// touch. While a tool glides, taps are ignored (the station's buttons still take theirs).
//
// A target's hit area for a tap is twice the reach of the finger's rule on each axis. A tap within
// a target's own reach is that target's; where only doubled areas hold it, the nearer target wins.
//
// Each station gives the driver a Station: what lies under a tap, where each target wants the
// finger, which node is the tool, and its three finger handlers. The wire puzzle is a Station too:
// its wire ends are the discs and targets, its spark the tool.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

class ScreenLayer;
namespace eng {
class Node;
}

namespace game {

class TapToPlace {
 public:
  // A disc (or a wire end) under a tap: the tool it gives, the point the finger-down takes it at,
  // and the node the tool waits over once picked (null: it stays where the finger-down put it).
  struct Pick {
    int tool = 0;
    eng::Vec2 finger;
    const eng::Node* disc = nullptr;
  };
  // Where a tap sends the tool in hand.
  struct Target {
    // The finger point that works it, asked anew every frame (the car may still be driving in).
    std::function<eng::Vec2()> finger = nullptr;
    bool rubs = false;  // rubbed in place until done() holds
    std::function<bool()> done = nullptr;
    bool letGo = false;  // the finger lifts on arrival (a wire taken to another socket)
  };
  // Where a tap finds a target: within reach of `at` on each axis, the reach being what the
  // finger's rule gives, which a tap doubles.
  struct Area {
    eng::Vec2 at;
    eng::Vec2 reach;
  };
  static constexpr float kReachFactor = 2;
  // The area a tap at p falls to: the nearest of those whose own reach holds p, or else the
  // nearest of those whose doubled reach does.
  static std::optional<std::size_t> nearestArea(const std::vector<Area>& areas, eng::Vec2 p);
  // A target a tap may choose, and the choice.
  struct Candidate {
    Area area;
    Target target;
  };
  static std::optional<Target> nearest(std::vector<Candidate> candidates, eng::Vec2 p);

  // What a station tells the driver. Points are in the space the station's finger handlers take.
  class Station {
   public:
    virtual ~Station() = default;
    virtual int toolInHand() const = 0;  // 0: none
    virtual std::optional<Pick> pickAt(eng::Vec2 p) const = 0;
    virtual std::optional<Target> targetAt(int tool, eng::Vec2 p) = 0;
    virtual eng::Node* toolNode(int tool) const = 0;
    // Where the tool is drawn from the finger.
    virtual eng::Vec2 handOffset(int tool) const = 0;
    // False for a tool that a finger's lifting leaves where it is (the x-ray lens): a tap on its
    // disc picks it up again instead.
    virtual bool goesBack(int tool) const {
      (void)tool;
      return true;
    }
    // The glide moved the tool (the lens follows the x-ray tool).
    virtual void toolMoved(int tool) { (void)tool; }
    virtual void fingerDown(eng::Vec2 p) = 0;
    virtual void fingerMoved(eng::Vec2 p) = 0;
    virtual void fingerUp(eng::Vec2 p) = 0;
  };

  static constexpr double kGlideSeconds = 0.4;
  static constexpr double kLiftSeconds = 0.2;  // the picked tool lifts off its disc,
  static constexpr float kLiftHeight = 12;     // rising this far (design units)
  static constexpr float kWaitingDrop = -24;   // to wait this far below the disc's centre, whole on screen,
  static constexpr float kWaitingSize = 150;   // small enough to fit this square,
  static constexpr double kPulseSeconds = 1.2; // pulsing gently,
  static constexpr float kPulse = 0.05f;       // by this much of its size
  static constexpr float kDragSlop = 24;       // a touch that moves further is a drag
  static constexpr int kRubFramesAtMost = 240; // a rub that has not cleared its mark by then stops

  // Ticks on `screen` (under the schedule key `key`) while a tool waits, glides or rubs.
  TapToPlace(ScreenLayer& screen, std::unique_ptr<Station> station, std::string key);
  ~TapToPlace();
  TapToPlace(const TapToPlace&) = delete;
  TapToPlace& operator=(const TapToPlace&) = delete;

  // The station's real touches, first touch of each event, in the station's space.
  void touchBegan(int id, eng::Vec2 p);
  void touchMoved(int id, eng::Vec2 p);
  void touchEnded(int id, eng::Vec2 p);

 private:
  enum class State { resting, waiting, gliding, rubbing };
  // What the real touch being followed is: nothing for the driver, the finger that picked a tool
  // (a drag if it moves away), a tap to be (unless it moves away), or a finger's drag.
  enum class Mode { none, onDisc, pending, drag };

  void run(State s);
  void tick();
  void waitTick();
  void glideTick();
  void rubTick();
  // Leaves waiting or gliding: the tool back at its own size.
  void settle();
  void putBack();
  // A tap at p with a tool in hand: to the target there, or back to the panel.
  void tap(eng::Vec2 p);
  bool touchOpen() const;
  void down(eng::Vec2 p);
  void move(eng::Vec2 p);
  void up(eng::Vec2 p);

  ScreenLayer& screen_;
  std::unique_ptr<Station> station_;
  std::string key_;
  State state_ = State::resting;
  int tool_ = 0;
  int frame_ = 0;
  const eng::Node* disc_ = nullptr;
  Target target_;
  eng::Vec2 from_;
  float fromScale_ = 1;
  eng::Vec2 finger_;  // where the finger the driver plays is now
  // The real touch being followed.
  int touchId_ = -1;
  eng::Vec2 touchDownAt_;
  int gateClosingsAtDown_ = 0;
  Mode mode_ = Mode::none;
};

}  // namespace game
