#pragma once
// Plays the input of a headless script on a host that runs in real time (the browser page's
// benchmark and tests): each command reaches the game at the game step its time falls on, as the
// headless runner plays it, so a visit goes the same way while the host draws, decodes and
// stutters as it really does.
//
//   game::LiveScript live(parseScript(text).commands, engine.input(), [&] { return host.background(); }, ...);
//   loop.afterStep = [&] { live.atStep(loop.stepsRun()); };
//   live.atStep(0);                                  // the commands before the first step
//
// Times and points follow the script's rules (app/script.h); the points are turned into view
// positions with the screen metrics of the moment. The dialogs are the game's own, answered by
// touch: `answer` lines are let go; so are the runner's own commands (shot, dump, mem).

#include <cstdint>
#include <functional>
#include <vector>

#include "app/script.h"
#include "engine/core/events.h"

namespace game {

class LiveScript {
 public:
  LiveScript(std::vector<ScriptCommand> commands, eng::InputDispatcher& input,
             std::function<void()> background, std::function<void()> foreground);

  // After `steps` game steps in all: hands the game what falls due before the next one.
  void atStep(std::uint64_t steps);
  bool done() const { return done_; }

 private:
  eng::Vec2 toView(const ScriptCommand& c, float x, float y) const;
  void run(const ScriptCommand& c, std::uint64_t steps);

  std::vector<ScriptCommand> commands_;
  eng::InputDispatcher& input_;
  std::function<void()> background_, foreground_;
  std::size_t next_ = 0;
  std::int64_t until_ = 0;  // no command before this many steps
  // A tap's release, one step after its press.
  bool tapUp_ = false;
  eng::Vec2 tapAt_;
  // A drag under way: its command and how many of its moves are done.
  const ScriptCommand* drag_ = nullptr;
  int dragMoves_ = 0, dragFrames_ = 0;
  bool done_ = false;
};

}  // namespace game
