#include "app/command_line.h"

#include <charconv>
#include <cmath>

namespace game {
namespace {

bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  int a = 0, b = 0;
  auto r1 = std::from_chars(s.data(), s.data() + x, a);
  auto r2 = std::from_chars(s.data() + x + 1, s.data() + s.size(), b);
  if (r1.ec != std::errc() || r1.ptr != s.data() + x || r2.ec != std::errc() || r2.ptr != s.data() + s.size())
    return false;
  if (a <= 0 || b <= 0 || a > 16384 || b > 16384) return false;
  w = a;
  h = b;
  return true;
}

template <class T>
bool parseNumber(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseSeconds(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out) && out >= 0 && out <= 7 * 24 * 3600;  // a week at most
  } catch (...) {
    return false;
  }
}

}  // namespace

const char* usageText() {
  return "usage: garagepals [--window WxH] [--fullscreen] [--data DIR] [--save-dir DIR] [--seed N]\n"
         "       garagepals --headless [--frame WxH] [--script FILE] [--until SECONDS] [--events FILE]\n"
         "                  [--save-dir DIR] [--data DIR] [--seed N] [--start NAME [--car N]]\n"
         "                  [--record DIR --every N]\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  auto& o = r.options;
  bool sawCar = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        r.error = "argument " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--frame" || a == "--window") {
      if (!value(v)) return r;
      int& w = a == "--frame" ? o.frameWidth : o.windowWidth;
      int& h = a == "--frame" ? o.frameHeight : o.windowHeight;
      if (!parseSize(v, w, h)) {
        r.error = "argument " + a + ": \"" + v + "\" is not a size like 1136x640";
        return r;
      }
    } else if (a == "--script") { if (!value(o.script)) return r; }
    else if (a == "--events") { if (!value(o.events)) return r; }
    else if (a == "--save-dir") { if (!value(o.saveDir)) return r; }
    else if (a == "--data") { if (!value(o.dataDir)) return r; }
    else if (a == "--start") { if (!value(o.start)) return r; }
    else if (a == "--record") { if (!value(o.recordDir)) return r; }
    else if (a == "--until") {
      if (!value(v)) return r;
      double s = 0;
      if (!parseSeconds(v, s)) {
        r.error = "argument --until: \"" + v + "\" is not a number of seconds (0 to 604800)";
        return r;
      }
      o.until = s;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      std::uint32_t s = 0;
      if (!parseNumber(v, s)) {
        r.error = "argument --seed: \"" + v + "\" is not a whole number from 0 to 4294967295";
        return r;
      }
      o.seed = s;
    } else if (a == "--car") {
      if (!value(v)) return r;
      int c = 0;
      if (!parseNumber(v, c) || c < 1 || c > 10) {
        r.error = "argument --car: \"" + v + "\" is not a car number from 1 to 10";
        return r;
      }
      o.car = c;
      sawCar = true;
    } else if (a == "--every") {
      if (!value(v)) return r;
      int n = 0;
      if (!parseNumber(v, n) || n < 1) {
        r.error = "argument --every: \"" + v + "\" is not a number of frames of 1 or more";
        return r;
      }
      o.every = n;
    } else {
      r.error = "unknown argument \"" + a + "\"";
      return r;
    }
  }
  if (!o.recordDir.empty() && o.every == 0) r.error = "argument --record needs --every N";
  else if (o.recordDir.empty() && o.every != 0) r.error = "argument --every needs --record DIR";
  else if (sawCar && o.start.empty()) r.error = "argument --car needs --start NAME";
  else if (!o.headless) {
    // These only make sense for a scripted run; --start and --car work in the window too.
    const std::pair<const char*, bool> headlessOnly[] = {
        {"--script", !o.script.empty()}, {"--events", !o.events.empty()}, {"--until", o.until.has_value()},
        {"--record", !o.recordDir.empty()}, {"--frame", o.frameWidth != 1136 || o.frameHeight != 640}};
    for (auto& [name, used] : headlessOnly)
      if (used) {
        r.error = std::string("argument ") + name + " needs --headless";
        break;
      }
  }
  return r;
}

}  // namespace game
