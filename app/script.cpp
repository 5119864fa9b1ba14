/*
 * Parses script text into a list of commands, line by line, and checks each line's form before
 * anything is played. Alongside the list it keeps a frame count that advances as playback would,
 * which lets it refuse an "at" that lies in the past. The first bad line ends the parse with an
 * error and an empty list, so a script is taken whole or not at all.
 */
#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/frame_time.h"

namespace game {
namespace {

// A finite number of sensible size: points and times far beyond any screen or run are refused.
bool number(const std::string& s, double& out) {
  // std::stod throws on text that is no number or is out of range, which the catch turns into a
  // refusal. It also stops quietly at trailing text, so "12px" is caught by comparing used with
  // the length, and it accepts "inf" and "nan", hence the isfinite test.
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out) && std::fabs(out) <= 1e7;
  } catch (...) {
    return false;
  }
}

}  // namespace

// A run is at most a week of game time, so every time fits the frame counter.
constexpr double kMaxScriptSeconds = 7 * 24 * 3600;

// The minimum of one gives a drag of 0 seconds a move, and keeps playInput from dividing by zero.
int dragFrames(double seconds) { return static_cast<int>(std::max<std::int64_t>(1, eng::framesNearest(seconds))); }

ScriptParse parseScript(const std::string& text) {
  ScriptParse result;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // The script's own clock in frames, counted the way the runner spends them.
  long long frame = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // The cut is made wherever the sign stands, so a file name cannot contain '#'.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;

    // Clears the commands gathered so far, so a caller cannot play the first half of a bad script.
    auto fail = [&](const std::string& why) {
      result.error = "line " + std::to_string(lineNo) + ": " + why;
      result.commands.clear();
      return result;
    };
    // Reads count numbers starting at word from. The word count must match exactly, so "tap 1 2 3"
    // is refused as well as "tap 1".
    auto nums = [&](std::size_t from, std::size_t count, double* out) {
      if (w.size() != from + count) return false;
      for (std::size_t i = 0; i < count; ++i)
        if (!number(w[from + i], out[i])) return false;
      return true;
    };

    ScriptCommand c;
    c.line = lineNo;
    std::string op = w[0];
    // The names are listed in full so that something like "vwait" stays unknown instead of passing
    // as "wait". The prefix is then dropped so both forms share the branches below, while w[0]
    // keeps the typed word for error messages.
    if (op.size() > 1 && op[0] == 'v' && (op == "vtap" || op == "vdown" || op == "vmove" || op == "vup" || op == "vdrag")) {
      c.view = true;
      op = op.substr(1);
    }
    double v[5] = {};
    if (op == "wait" || op == "at") {
      if (!nums(1, 1, v) || v[0] < 0 || v[0] > kMaxScriptSeconds)
        return fail(op + " needs one number of seconds, from 0 to " + std::to_string(static_cast<int>(kMaxScriptSeconds)));
      c.op = op == "wait" ? ScriptCommand::Op::wait : ScriptCommand::Op::at;
      c.seconds = v[0];
      if (op == "at") {
        // Compared in whole frames, not seconds. After "wait 2", "at 1" fails but "at 2" is
        // accepted and adds no frames.
        if (eng::framesToReach(v[0]) < frame) return fail("at " + w[1] + " is earlier than the time already reached");
        frame = eng::framesToReach(v[0]);
      } else {
        frame += eng::framesToReach(v[0]);
      }
    } else if (op == "tap" || op == "down" || op == "move" || op == "up") {
      if (!nums(1, 2, v)) return fail(w[0] + " needs two numbers X Y");
      c.op = op == "tap" ? ScriptCommand::Op::tap : op == "down" ? ScriptCommand::Op::down
             : op == "move" ? ScriptCommand::Op::move : ScriptCommand::Op::up;
      c.x1 = static_cast<float>(v[0]);
      c.y1 = static_cast<float>(v[1]);
      // playInput runs one frame between pressing and lifting, so this count must do the same.
      // Plain down, move and up take no frames.
      if (op == "tap") frame += 1;
    } else if (op == "drag") {
      if (!nums(1, 5, v) || v[4] < 0 || v[4] > kMaxScriptSeconds) return fail(w[0] + " needs X1 Y1 X2 Y2 and seconds");
      c.op = ScriptCommand::Op::drag;
      c.x1 = static_cast<float>(v[0]);
      c.y1 = static_cast<float>(v[1]);
      c.x2 = static_cast<float>(v[2]);
      c.y2 = static_cast<float>(v[3]);
      c.seconds = v[4];
      frame += dragFrames(v[4]);
    } else if (op == "touch") {
      double id = 0;
      // The floor comparison refuses fractions such as 2.5, so the later cast to int loses
      // nothing.
      if (w.size() != 5 || !number(w[1], id) || id < 0 || id != std::floor(id) || id > 31)
        return fail("touch needs ID (0-31), down|move|up, X and Y");
      if (w[2] == "down") c.op = ScriptCommand::Op::down;
      else if (w[2] == "move") c.op = ScriptCommand::Op::move;
      else if (w[2] == "up") c.op = ScriptCommand::Op::up;
      else return fail("touch needs down, move or up, not \"" + w[2] + "\"");
      if (!nums(3, 2, v)) return fail("touch needs two numbers X Y");
      c.touchId = static_cast<int>(id);
      c.x1 = static_cast<float>(v[0]);
      c.y1 = static_cast<float>(v[1]);
    } else if (op == "key") {
      // A numeric code must be a whole number from 0 to 99999.
      c.op = ScriptCommand::Op::key;
      if (w.size() == 2 && w[1] == "back") c.key = 6;
      else if (w.size() == 2 && number(w[1], v[0]) && v[0] >= 0 && v[0] == std::floor(v[0]) && v[0] < 100000)
        c.key = static_cast<int>(v[0]);
      else return fail("key needs \"back\" or a key code");
    } else if (op == "answer") {
      if (w.size() != 2 || (w[1] != "yes" && w[1] != "no")) return fail("answer needs yes or no");
      c.op = ScriptCommand::Op::answer;
      c.yes = w[1] == "yes";
    } else if (op == "background" || op == "foreground") {
      if (w.size() != 1) return fail(op + " takes nothing more");
      c.op = op == "background" ? ScriptCommand::Op::background : ScriptCommand::Op::foreground;
    } else if (op == "mem") {
      if (w.size() != 1) return fail("mem takes nothing more");
      c.op = ScriptCommand::Op::mem;
    } else if (op == "shot" || op == "dump") {
      if (w.size() != 2) return fail(op + " needs one file name");
      c.op = op == "shot" ? ScriptCommand::Op::shot : ScriptCommand::Op::dump;
      c.file = w[1];
    } else {
      return fail("unknown command \"" + w[0] + "\"");
    }
    result.commands.push_back(c);
  }
  // A script of blank lines and comments gives no commands and no error.
  return result;
}

}  // namespace game
