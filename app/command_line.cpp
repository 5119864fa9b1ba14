/*
 * Turns the program's arguments into a CommandLine or an error text, and writes the help from the
 * same table of options. The parser looks each name up in the table and lets the row's own
 * function check and store the value; rules that involve several options are tested after the last
 * argument, so their order on the line does not matter. The table also tells the defaults file's
 * reader which keys exist and what kind they are. The first error ends the parsing, and the
 * options may then be partly filled.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "gamedata/car_tables.h"

namespace game {
namespace {

// Both numbers must fill their side of the first "x" completely. "800x600" gives 800 and 600,
// while "800x" has no second number and "800x600x2" stops at the second "x", so both are refused.
// The outputs are written only on success.
bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  int a = 0, b = 0;
  auto r1 = std::from_chars(s.data(), s.data() + x, a);
  auto r2 = std::from_chars(s.data() + x + 1, s.data() + s.size(), b);
  if (r1.ec != std::errc() || r1.ptr != s.data() + x || r2.ec != std::errc() || r2.ptr != s.data() + s.size())
    return false;
  if (a <= 0 || b <= 0) return false;
  w = a;
  h = b;
  return true;
}

template <class T>
bool parseNumber(const std::string& s, T& out) {
  // from_chars skips no blanks and takes no plus sign, and it reports a number too large for T as
  // an error. The pointer test refuses trailing text, so "12a" fails although 12 was read.
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parseSeconds(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    // stod also reads words such as "inf" and "nan", which the finite test turns away. Text
    // without a number, or a number out of range, makes it throw, and the handler below reports
    // that as a plain refusal.
    return used == s.size() && std::isfinite(out) && out >= 0 && out <= 7 * 24 * 3600;  // a week at most
  } catch (...) {
    return false;
  }
}

// The scope only chooses the heading in the help text. The parser does not look at it: what needs
// --headless is listed separately at the end of parseCommandLine, so a new headless option belongs
// in both places.
enum class Scope { window, any, headless, other };

// One option: its name without "--", the name of its value (null for a switch), what it does,
// where it applies and what the system-wide defaults file may do with it. A switch has turn(),
// which sets it on or off; an option with a value has apply(), which takes the value and returns
// "" or the reason the value is refused.
struct Option {
  const char* name;
  const char* value;
  const char* help;
  Scope scope;
  InDefaults inDefaults;
  void (*turn)(CommandLine& o, bool on);
  std::string (*apply)(CommandLine& o, const std::string& v);
  bool valueOptional = false;  // the value may be left out (then apply() gets "")
};

// The size passes through local variables, so a refused value leaves the caller's width and height
// as they were.
std::string applySize(const std::string& v, int& w, int& h) {
  int a = 0, b = 0;
  if (!parseSize(v, a, b)) return "\"" + v + "\" is not a size like 1136x640";
  std::string why = frameShapeError(a, b);
  if (!why.empty()) return "\"" + v + "\" cannot be drawn: " + why;
  w = a;
  h = b;
  return {};
}

using D = InDefaults;

static_assert(gamedata::kCarCount == 10, "the help of --car below says 1 to 10: give it the new number of cars");

// The parser decides by the value name alone which function to call and does not test it for null:
// a row with a value name must have apply(), and a row without one must have turn(). The order of
// the rows is also the order in the help text and in the list of defaults file keys.
const Option kOptions[] = {
    {"window", "WxH", "the window's size (default 1280x720)", Scope::window, D::yes, nullptr,
     [](CommandLine& o, const std::string& v) { return applySize(v, o.windowWidth, o.windowHeight); }},
    {"fullscreen", nullptr, "start full screen (F11 switches while playing)", Scope::window, D::yes,
     [](CommandLine& o, bool on) { o.fullscreen = on; }, nullptr},
    {"renderer", "gl|software",
     "draw with the GPU even where its GL draws on the processor (gl), or always in software; by default the "
     "GPU, and software where there is none or its GL draws on the processor",
     Scope::window, D::yes, nullptr, [](CommandLine& o, const std::string& v) {
       // The refusal comes before the assignment, so the renderer is empty, "gl" or "software" and
       // nothing else.
       if (v != "gl" && v != "software") return "\"" + v + "\" is not gl or software";
       o.renderer = v;
       return std::string();
     }},
    {"kiosk", nullptr,
     "full screen for a school or a shop: the back key, the window's close button and F11 do not leave; "
     "leaving needs a grown-up to answer the parental gate",
     Scope::any, D::restricting, [](CommandLine& o, bool on) { o.kiosk = on; }, nullptr},
    {"mute", nullptr, "sound and music off for this run (the game's own sound switch is kept as it is)", Scope::any,
     D::restricting, [](CommandLine& o, bool on) { o.mute = on; }, nullptr},
    {"no-links", nullptr, "the more-apps button shows nothing and opens nothing", Scope::any, D::restricting,
     [](CommandLine& o, bool on) { o.noLinks = on; }, nullptr},
    {"pictures", "DIR",
     "keep a picture of every finished car in DIR (default: \"Garage Pals\" in the Pictures folder; "
     "a headless run keeps pictures only with this option)",
     Scope::any, D::yes, nullptr, [](CommandLine& o, const std::string& v) {
       o.picturesDir = v;
       o.noPictures = false;
       return std::string();
     }},
    {"no-pictures", nullptr, "keep no pictures of finished cars", Scope::any, D::yes,
     [](CommandLine& o, bool on) {
       // Turning the switch off only lifts the ban and does not bring back a folder: "--pictures A
       // --no-pictures --no-pictures=false" ends with an empty folder name, which means the
       // default place.
       o.noPictures = on;
       if (on) o.picturesDir.clear();
     },
     nullptr},
    {"easy-touch", nullptr,
     "every tool works with taps alone, for a child who cannot drag yet: a tap on a tool's disc picks it up, "
     "a tap where it works takes it there; dragging still works",
     Scope::any, D::yes, [](CommandLine& o, bool on) { o.easyTouch = on; }, nullptr},
    {"data", "DIR", "the game's assets (default: found next to the executable)", Scope::any, D::yes, nullptr,
     [](CommandLine& o, const std::string& v) { o.dataDir = v; return std::string(); }},
    {"save-dir", "DIR",
     "settings and photos (default: settings in $XDG_CONFIG_HOME/garagepals, photos in $XDG_DATA_HOME/garagepals; "
     "on Windows %APPDATA%\\GaragePals and %LOCALAPPDATA%\\GaragePals)",
     Scope::any, D::no, nullptr, [](CommandLine& o, const std::string& v) { o.saveDir = v; return std::string(); }},
    {"seed", "N", "seed every random source with N (0 to 4294967295)", Scope::any, D::no, nullptr,
     [](CommandLine& o, const std::string& v) {
       // The unsigned type sets the range: "-1" is refused because from_chars takes no minus sign
       // for it, and 4294967296 because it does not fit.
       std::uint32_t s = 0;
       if (!parseNumber(v, s)) return "\"" + v + "\" is not a whole number from 0 to 4294967295";
       o.seed = s;
       return std::string();
     }},
    {"start", "NAME", "begin at the named screen (Level_1 ... Level_5, Level_Screen, Main_Scrren ...)", Scope::any,
     D::no, nullptr, [](CommandLine& o, const std::string& v) { o.start = v; return std::string(); }},
    {"car", "N", "with --start: the car, 1 to 10 (default 1)", Scope::any, D::no, nullptr,
     [](CommandLine& o, const std::string& v) {
       int c = 0;
       if (!parseNumber(v, c) || !gamedata::isCarNumber(c))
         return "\"" + v + "\" is not a car number from 1 to " + std::to_string(gamedata::kCarCount);
       o.car = c;
       return std::string();
     }},
    {"headless", nullptr, "run without a window, frame by frame at exactly 1/60 s", Scope::any, D::no,
     [](CommandLine& o, bool on) { o.headless = on; }, nullptr},
    {"frame", "WxH", "the headless frame size in pixels (default 1136x640)", Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) { return applySize(v, o.frameWidth, o.frameHeight); }},
    {"script", "FILE", "the script of touches, keys, waits and screenshots to play", Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) { o.script = v; return std::string(); }},
    {"until", "SECONDS", "stop when the clock reaches SECONDS (0 to 604800)", Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) {
       double s = 0;
       if (!parseSeconds(v, s)) return "\"" + v + "\" is not a number of seconds (0 to 604800)";
       // The optional tells "stop at 0" from "no limit given", which a plain number starting at 0
       // could not.
       o.until = s;
       return std::string();
     }},
    {"events", "FILE", "write the event log (JSON lines) to FILE (- for standard output)", Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) { o.events = v; return std::string(); }},
    {"record", "DIR", "with --every: write a numbered PNG of the frame into DIR", Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) { o.recordDir = v; return std::string(); }},
    {"every", "N", "with --record: every N frames", Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) {
       int n = 0;
       // Zero must be refused here, because an interval of 0 stands for "--every was not given" in
       // the checks after parsing.
       if (!parseNumber(v, n) || n < 1) return "\"" + v + "\" is not a number of frames of 1 or more";
       o.every = n;
       return std::string();
     }},
    {"frame-times", "FILE", "draw every frame and write its update and drawing times in ms to FILE",
     Scope::headless, D::no, nullptr,
     [](CommandLine& o, const std::string& v) { o.frameTimes = v; return std::string(); }},
    {"check-config", "[FILE]",
     "check the system-wide defaults file (or FILE): say line by line what applies and what is refused, "
     "then exit (0 when every line is good, 2 otherwise)",
     Scope::other, D::no, nullptr,
     [](CommandLine& o, const std::string& v) {
       // The flag is separate from the file name because an empty name is a valid request: it
       // means the system's own file.
       o.checkConfig = true;
       o.checkConfigFile = v;
       return std::string();
     },
     true},
    {"help", nullptr, "print this text", Scope::other, D::no, [](CommandLine& o, bool on) { o.help = on; }, nullptr},
    {"version", nullptr, "print the version", Scope::other, D::no, [](CommandLine& o, bool on) { o.version = on; },
     nullptr},
};

// The match is exact and case-sensitive, and an empty name, as from a bare "--", finds nothing.
// The pointer leads into the static table, so it stays valid.
const Option* findOption(std::string_view name) {
  for (const Option& opt : kOptions)
    if (name == opt.name) return &opt;
  return nullptr;
}

}  // namespace

std::string frameShapeError(int w, int h) {
  char buf[160];
  // The minimum is tested first, which also rules out zero and negative sides before the divisions
  // further down.
  if (w < kMinFrameSide || h < kMinFrameSide) {
    std::snprintf(buf, sizeof buf, "each side needs at least %d pixels", kMinFrameSide);
    return buf;
  }
  if (w > kMaxFrameSide || h > kMaxFrameSide) {
    std::snprintf(buf, sizeof buf, "each side may have at most %d pixels", kMaxFrameSide);
    return buf;
  }
  double longer = std::max(w, h), shorter = std::min(w, h);
  // A longer side of exactly four times the shorter passes: 2000 x 500 is allowed and 2001 x 500
  // is not.
  if (longer > kMaxAspect * shorter) {
    std::snprintf(buf, sizeof buf, "the longer side may be at most %g times the shorter", kMaxAspect);
    return buf;
  }
  // The picture of the visible area: the design's 1136 units across, or its 640 units high on a
  // frame wider than the design.
  bool wider = h <= w && static_cast<double>(w) * 640 > static_cast<double>(h) * 1136;
  // One side keeps the design's size and the other grows with the frame's shape, rounded up. At
  // 1280 x 720, 1280 * 640 = 819200 exceeds 720 * 1136 = 817920, so the frame counts as wider and
  // the picture is 1138 x 640.
  double shotW = wider ? std::ceil(640.0 * w / h) : 1136;
  double shotH = wider ? 640 : std::ceil(1136.0 * h / w);
  // This can refuse a tall frame that passed the aspect test: 500 x 2000 is exactly 1 to 4, but
  // its picture would be 1136 x 4544, over the limit of 4096. A wide frame at 4 to 1 needs only
  // 2560 x 640.
  if (shotW > kMaxShotSide || shotH > kMaxShotSide) {
    std::snprintf(buf, sizeof buf, "its picture would be %.0f x %.0f, more than %d on a side", shotW, shotH,
                  kMaxShotSide);
    return buf;
  }
  return {};
}

// This text is written by hand and not taken from the table, so a new option has to be added here
// too.
const char* usageSummary() {
  return "usage: garagepals [--window WxH] [--fullscreen] [--renderer gl|software] [--kiosk] [--mute]\n"
         "                  [--no-links] [--pictures DIR] [--no-pictures] [--easy-touch] [--data DIR]\n"
         "                  [--save-dir DIR] [--seed N] [--start NAME [--car N]]\n"
         "       garagepals --headless [--frame WxH] [--script FILE] [--until SECONDS] [--events FILE]\n"
         "                  [--record DIR --every N] [--frame-times FILE] [the options above]\n"
         "       garagepals --check-config [FILE] | --help | --version\n";
}

// The indent is the column where descriptions start, and the width is the longest line that
// wrapping allows, counted in chars.
constexpr std::size_t kHelpIndent = 22, kHelpWidth = 100;

// Words wrapped at kHelpWidth after `line` (already indented), each further line indented by `indent`.
void appendWrapped(std::string& out, std::string line, std::string_view words, std::size_t indent = kHelpIndent) {
  bool first = true;
  while (!words.empty()) {
    std::size_t space = words.find(' ');
    std::string_view word = words.substr(0, space);
    words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    // The 1 is the blank before the word. A line of 95 characters still takes a word of 4, which
    // makes exactly 100, but a word of 5 starts a new line. The first word of a line is placed
    // without this test, so an overlong word runs past the width instead of being split.
    if (!first && line.size() + 1 + word.size() > kHelpWidth) {
      out += line + "\n";
      line = std::string(indent, ' ');
      first = true;
    }
    line += (first ? "" : " ") + std::string(word);
    first = false;
  }
  // The last line is still pending when the words run out, and with no words at all the given line
  // is written as it is.
  out += line + "\n";
}

std::string usageText() {
  std::string out = usageSummary();
  out += "\n";
  const struct {
    Scope scope;
    const char* title;
  } groups[] = {{Scope::window, "In a window:"},
                {Scope::any, "In a window and without one:"},
                {Scope::headless, "With --headless:"},
                {Scope::other, "And:"}};
  // The table is walked once for each heading, so rows of one scope appear together wherever they
  // stand in it. An option whose scope has no heading here would be missing from the help.
  for (const auto& g : groups) {
    out += std::string(g.title) + "\n";
    for (const Option& opt : kOptions) {
      if (opt.scope != g.scope) continue;
      std::string line = std::string("  --") + opt.name + (opt.value ? std::string(" ") + opt.value : "");
      // A short label is padded so that its description starts on the same line. "  --frame-times
      // FILE" has 20 characters and gets two blanks, while "  --renderer gl|software" has 24 and
      // stands on a line of its own.
      if (line.size() < kHelpIndent) line.resize(kHelpIndent, ' ');
      else out += line + "\n", line = std::string(kHelpIndent, ' ');
      appendWrapped(out, line, opt.help);
    }
  }
  std::string keys;
  // The keys come from the table, so the help names exactly the options a defaults file may set.
  for (const std::string& key : defaultsFileKeys()) keys += (keys.empty() ? "" : ", ") + key;
  out += "\n";
  appendWrapped(out, "",
                "Every switch also takes =false (or =no, =off, =0) to turn it off for one run, such as one the "
                "defaults file turns on: --kiosk=false, --mute=false, --no-links=false.",
                0);
  out += "\n";
  appendWrapped(out, "",
                "A system-wide defaults file, garagepals/garagepals.conf in $XDG_CONFIG_DIRS (/etc/xdg), on "
                "Windows %PROGRAMDATA%\\GaragePals\\garagepals.conf, sets "
                "options for every player of the machine as \"key = value\" lines (kiosk = true, window = "
                "1280x720); its keys: " + keys + ". The command line overrides it, and --check-config checks it.",
                0);
  out += "\nExit status: 0 done, 1 the game failed, 2 a bad argument (with --check-config: a refused line).\n";
  return out;
}

const OptionInfo* findOptionInfo(std::string_view name) {
  // The list is built at the first call and does not change afterwards, so the returned pointers
  // stay valid. The names in it are views of the table's string literals.
  static const std::vector<OptionInfo> infos = [] {
    std::vector<OptionInfo> all;
    for (const Option& opt : kOptions) all.push_back({opt.name, opt.value != nullptr, opt.inDefaults});
    return all;
  }();
  for (const OptionInfo& info : infos)
    if (info.name == name) return &info;
  return nullptr;
}

std::vector<std::string> defaultsFileKeys() {
  std::vector<std::string> keys;
  for (const Option& opt : kOptions)
    if (opt.inDefaults != InDefaults::no) keys.emplace_back(opt.name);
  return keys;
}

int parseSwitchWord(std::string_view word) {
  std::string s(word);
  // The cast matters for characters outside ASCII: tolower is undefined for a negative char value
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "true" || s == "yes" || s == "on" || s == "1") return 1;
  if (s == "false" || s == "no" || s == "off" || s == "0") return 0;
  return -1;
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  auto& o = r.options;
  bool sawCar = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The short form is replaced before the lookup, so "-h" follows the same path as "--help". The
    // name is a view into the argument, which holds because args does not change during the loop.
    std::string_view name = a == "-h" ? std::string_view("--help") : std::string_view(a);
    std::optional<std::string> joined;  // the value after "=", when there is one
    const Option* opt = nullptr;
    if (name.substr(0, 2) == "--") {
      name.remove_prefix(2);
      // The split is at the first "=", so later ones belong to the value. "--kiosk=" yields an
      // empty value, which counts as neither true nor false and is refused below.
      if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
        joined = std::string(name.substr(eq + 1));
        name = name.substr(0, eq);
      }
      opt = findOption(name);
    }
    if (!opt) {
      r.error = "unknown argument \"" + a + "\"";
      return r;
    }
    const std::string dashed = "--" + std::string(name);
    if (!opt->value) {
      // "--mute off" would otherwise turn mute on and then complain about "off". This check
      // catches the words a switch knows and shows the right spelling, "--mute=off"; any other
      // following word is left for the next round of the loop.
      if (!joined && i + 1 < args.size() && parseSwitchWord(args[i + 1]) >= 0) {
        r.error = "argument " + dashed + " takes no value (\"" + args[i + 1] + "\"): write " + dashed + "=" + args[i + 1];
        return r;
      }
      int on = joined ? parseSwitchWord(*joined) : 1;
      if (on < 0) {
        r.error = "argument " + a + ": \"" + *joined + "\" is neither true nor false";
        return r;
      }
      opt->turn(o, on == 1);
      continue;
    }
    if (joined) {  // one spelling of each option: only a switch takes "=" (--kiosk=false)
      r.error = "unknown argument \"" + a + "\" (write " + dashed + " " + opt->value + ")";
      return r;
    }
    std::string v;
    // Only a leading "--" marks the next argument as an option, so a single "-" is still a value,
    // as --events needs for standard output. Taking the value moves the index on, so the loop does
    // not read it again as an option.
    if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      v = args[++i];
      // An empty value is a mistake (an unset variable in a script), never "the default": an
      // empty --save-dir would put a test run's files among the player's own.
      if (v.empty()) {
        r.error = "argument " + dashed + ": the value is empty";
        return r;
      }
    } else if (!opt->valueOptional) {
      r.error = "argument " + dashed + " needs a value";
      return r;
    }
    if (std::string why = opt->apply(o, v); !why.empty()) {
      r.error = "argument " + dashed + ": " + why;
      return r;
    }
    // The car number starts at 1, so "--car 1" cannot be told from no --car by its value; the flag
    // remembers that it was given.
    if (name == "car") sawCar = true;
  }
  // Only one message is reported, so the order sets the priority: first the pair --record and
  // --every, then --car without --start, and last the options that need --headless.
  if (!o.recordDir.empty() && o.every == 0) r.error = "argument --record needs --every N";
  else if (o.recordDir.empty() && o.every != 0) r.error = "argument --every needs --record DIR";
  else if (sawCar && o.start.empty()) r.error = "argument --car needs --start NAME";
  else if (!o.headless) {
    // These only make sense for a scripted run; --start and --car work in the window too.
    const std::pair<const char*, bool> headlessOnly[] = {
        {"--script", !o.script.empty()}, {"--events", !o.events.empty()}, {"--until", o.until.has_value()},
        {"--record", !o.recordDir.empty()}, {"--frame", o.frameWidth != 1136 || o.frameHeight != 640},
        {"--frame-times", !o.frameTimes.empty()}};
    // The first option in use is reported, in the order of the list and not of the command line.
    for (auto& [opt, used] : headlessOnly)
      if (used) {
        r.error = std::string("argument ") + opt + " needs --headless";
        break;
      }
  }
  return r;
}

}  // namespace game
