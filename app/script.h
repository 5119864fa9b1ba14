#pragma once
// Scripts for headless runs: one command a line, '#' starts a comment, times in seconds, points
// in design units (game-layer points; the 'v' commands take view positions).
//   wait S | at T | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 S
//   vtap X Y | vdown X Y | vmove X Y | vup X Y | vdrag X1 Y1 X2 Y2 S
//   touch ID down|move|up X Y | key back | key N | answer yes|no
//   background | foreground | shot FILE.png | dump FILE.json | mem

#include <string>
#include <vector>

namespace game {

struct ScriptCommand {
  enum class Op { wait, at, down, move, up, tap, drag, key, answer, background, foreground, shot, dump, mem };
  Op op = Op::wait;
  int line = 0;
  bool view = false;  // points are view positions
  int touchId = 0;
  double seconds = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int key = 0;
  bool yes = false;
  std::string file;
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::string error;  // "line N: ..." when a line is bad
};

ScriptParse parseScript(const std::string& text);
// A drag of S seconds moves on this many frames (at least one).
int dragFrames(double seconds);

}  // namespace game
