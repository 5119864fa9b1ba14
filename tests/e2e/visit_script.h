#pragma once
// Builds headless scripts that play the game the way a child does: from car selection through all
// five stations and back, for any car, with the tool drags worked out from the stations' own
// tables and the generated pictures' sizes.

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/car_assembly.h"
#include "app/game_state.h"
#include "engine/media/image_codec.h"
#include "stations/Level_2_tables.h"
#include "stations/Level_3_tables.h"
#include "stations/Level_4_tables.h"
#include "stations/station_buttons.h"

namespace e2e {

using eng::Vec2;

// Picture sizes the drags depend on, read from the generated assets.
struct Pictures {
  explicit Pictures(std::string dir) : dir_(std::move(dir)) {}
  eng::Size size(const std::string& file) const {
    auto img = eng::loadPng(dir_ + "/" + file);
    return img ? eng::Size(static_cast<float>(img->width), static_cast<float>(img->height)) : eng::Size();
  }
  std::string dir_;
};

// How the child plays: with drags (the default), or with taps alone (for a run with easy touch).
enum class Hands { drags, taps };

struct Choices {
  int paint = 1;    // colour number 1-10
  int sticker = 1;  // 1-10
  int rim = 1;      // 1-10
  Hands hands = Hands::drags;
};

class ScriptBuilder {
 public:
  std::string text() const { return out_.str(); }
  void comment(const std::string& c) { out_ << "# " << c << "\n"; }
  void wait(double s) { out_ << "wait " << num(s) << "\n"; }
  // One frame exactly (a wait of 0.016 s rounds up to the next frame).
  void frame() { out_ << "wait 0.016\n"; }
  void tap(Vec2 p) { out_ << "tap " << num(p.x) << " " << num(p.y) << "\n"; }
  void vtap(Vec2 p) { out_ << "vtap " << num(p.x) << " " << num(p.y) << "\n"; }
  void down(Vec2 p) { out_ << "down " << num(p.x) << " " << num(p.y) << "\n"; }
  void move(Vec2 p) { out_ << "move " << num(p.x) << " " << num(p.y) << "\n"; }
  void up(Vec2 p) { out_ << "up " << num(p.x) << " " << num(p.y) << "\n"; }
  void raw(const std::string& line) { out_ << line << "\n"; }
  // Screenshots for the documentation: written only when a folder is given.
  std::string shotDir;
  void shot(const std::string& name) {
    if (!shotDir.empty()) out_ << "shot " << shotDir << "/" << name << ".png\n";
  }
  // Rubs back and forth around p, one move a frame.
  void rub(Vec2 p, int moves) {
    for (int i = 0; i < moves; ++i) {
      move(p + Vec2(i % 2 ? 2.0f : -2.0f, 0));
      frame();
    }
  }
  // A straight stroke from a to b, one move a frame, `moves` moves.
  void stroke(Vec2 a, Vec2 b, int moves) {
    for (int i = 1; i <= moves; ++i) {
      move(a + (b - a) * (static_cast<float>(i) / moves));
      frame();
    }
  }

 private:
  static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
  }
  std::ostringstream out_;
};

// Splash screen to car selection; with shootAll, the splash and loading screens are shot too.
inline void startToCarSelection(ScriptBuilder& s, bool shootAll = false) {
  s.comment("splash, main menu (taps open 3.5 s after it is built), play, loading screen");
  if (shootAll) {
    s.raw("at 1");
    s.shot("splash");
  }
  s.raw("at 7");
  s.shot("main_menu");
  s.tap({771, 262});
  if (shootAll) {
    s.wait(2.0);  // the 0.5 s fade, then the loading screen's bar for 3 s
    s.shot("loading");
    s.wait(2.2);
  } else {
    s.wait(4.2);
  }
}

// Station 2 by taps alone (with easy touch): a tap on a disc picks its tool up, a tap on a
// target sends it there. The sponge and the torch rub each mark by themselves; after each mark a
// tap on an empty spot puts the tool back, so the next mark starts from the disc whether or not
// this one's rubbing already took it away.
inline void tapStation2(ScriptBuilder& s, int n, const Pictures& pics) {
  using namespace level2;
  eng::Size body = pics.size(game::bodyImage(n));
  Vec2 origin = kCarTargets[n] - Vec2(body.width / 2, body.height / 2);
  auto onBody = [&](Vec2 p) { return origin + p; };
  const auto& marks = kMarkTable[n];
  const Vec2 nowhere{1000, 500};  // above the car's right end: no disc, no target within reach
  auto pick = [&](int tool) {
    s.tap(kPanelSlots[tool - 1]);
    s.wait(0.3);
  };
  pick(kHammer);
  for (Vec2 dent : marks.dents) {
    s.tap(onBody(dent));
    s.wait(2.6);  // the glide, the four blows, the touch gate
  }
  auto rubEach = [&](int tool, auto const& list) {
    for (Vec2 m : list) {
      pick(tool);
      s.tap(onBody(m));
      s.wait(1.4);  // the glide and 52 rubs
      s.tap(nowhere);
    }
  };
  rubEach(kSponge, marks.dirt);
  rubEach(kTorch, marks.welds);
  s.shot("station2");
  eng::Size wheel = pics.size(game::kWheelImage);
  Vec2 valveInWheel = Vec2(85, 18) - Vec2(wheel.width / 2, wheel.height / 2);
  for (Vec2 wheelAt : {Car_Front_Wheel[n], Car_Back_Wheel[n]}) {
    pick(kPump);
    s.tap(onBody(wheelAt + valveInWheel));
    s.wait(3.6);
  }
  pick(kNozzle);
  s.tap(onBody(marks.fuelCap));
  s.wait(3.6);
}

// Station 3 and its wire puzzle by taps alone (with easy touch).
inline void tapStation3(ScriptBuilder& s) {
  using namespace level3;
  Vec2 part = kCarPartPos - Vec2(400, 197);  // the 800 x 394 part's bottom-left corner
  const Vec2 nowhere{1060, 430};  // right of the part, below the panel
  auto pick = [&](int tool) {
    s.tap(kPanelSlots[tool - 1]);
    s.wait(0.3);
  };
  for (Vec2 screw : kScrews) {
    pick(kScrewTool);
    s.tap(part + screw);
    s.wait(2.6);  // the glide, the turn, the touch gate
  }
  auto rubEach = [&](int tool, auto const& list) {
    for (Vec2 m : list) {
      pick(tool);
      s.tap(part + m);
      s.wait(1.4);
      s.tap(nowhere);
    }
  };
  rubEach(kSpray, kSprayMarks);
  rubEach(kWiper, kWipeMarks);
  pick(kXray);
  s.tap(kXrayTargetPos);
  s.wait(0.5);
  s.shot("station3");
  s.wait(1.2);  // the puzzle opens a second after the find
  s.shot("station3_wires");
  for (int i = 0; i < 3; ++i) {
    s.tap(kWireLeft[i]);
    s.wait(0.1);
    s.tap(kWireRight[i]);
    s.wait(0.6);
  }
}

// Station 2 with drags, as a child who can drag plays it.
inline void dragStation2(ScriptBuilder& s, int n, const Pictures& pics) {
  using namespace level2;
  eng::Size body = pics.size(game::bodyImage(n));
  Vec2 origin = kCarTargets[n] - Vec2(body.width / 2, body.height / 2);
  auto onBody = [&](Vec2 p) { return origin + p; };
  const auto& marks = kMarkTable[n];
  auto fingerFor = [](int tool, Vec2 target) {
    const auto& r = kToolReach[tool];
    return target + r.targetOffset - r.probeOffset;
  };
  // Hammer: the finger is lifted while touch is off after the first strike, which the screen
  // does not see, so the hammer stays in hand and the next drag carries it on to the second dent.
  s.down(kPanelSlots[kHammer - 1]);
  s.frame();
  Vec2 firstDent = fingerFor(kHammer, onBody(marks.dents[0]));
  Vec2 secondDent = fingerFor(kHammer, onBody(marks.dents[1]));
  s.move(firstDent);
  s.frame();
  s.up(firstDent);
  s.wait(2.2);
  s.down(firstDent);
  s.frame();
  s.move(secondDent);
  s.frame();
  s.up(secondDent);
  s.wait(2.2);
  // Sponge and torch rub each mark until it is gone.
  for (int tool : {kSponge, kTorch}) {
    s.down(kPanelSlots[tool - 1]);
    s.frame();
    if (tool == kSponge)
      for (auto m : marks.dirt) s.rub(fingerFor(tool, onBody(m)), 58);
    else
      for (auto m : marks.welds) s.rub(fingerFor(tool, onBody(m)), 58);
    s.up({568, 40});
    s.frame();
  }
  s.shot("station2");
  // Pump: the front tyre, then the pump again for the back one.
  eng::Size wheel = pics.size(game::kWheelImage);
  Vec2 valveInWheel = Vec2(85, 18) - Vec2(wheel.width / 2, wheel.height / 2);
  for (Vec2 wheelAt : {Car_Front_Wheel[n], Car_Back_Wheel[n]}) {
    s.down(kPanelSlots[kPump - 1]);
    s.frame();
    Vec2 f = fingerFor(kPump, onBody(wheelAt + valveInWheel));
    s.move(f);
    s.frame();
    s.wait(3.2);
    s.up(f);
    s.frame();
  }
  // Nozzle at the fuel cap.
  s.down(kPanelSlots[kNozzle - 1]);
  s.frame();
  Vec2 nozzle = fingerFor(kNozzle, onBody(marks.fuelCap));
  s.move(nozzle);
  s.frame();
  s.wait(3.2);
  s.up(nozzle);
  s.wait(0.2);
}

// Station 3 and its wire puzzle with drags.
inline void dragStation3(ScriptBuilder& s, const Pictures& pics) {
  Vec2 part = level3::kCarPartPos - Vec2(400, 197);  // the 800 x 394 part's bottom-left corner
  for (auto screw : level3::kScrews) {
    s.down(level3::kPanelSlots[level3::kScrewTool - 1]);
    s.frame();
    s.move(part + screw + Vec2(15, 0));
    s.frame();
    s.wait(2.2);
    s.up(part + screw + Vec2(15, 0));
    s.frame();
  }
  s.down(level3::kPanelSlots[level3::kSpray - 1]);
  s.frame();
  for (auto m : level3::kSprayMarks) s.rub(part + m + Vec2(100, -140), 58);
  s.up({568, 40});
  s.frame();
  s.down(level3::kPanelSlots[level3::kWiper - 1]);
  s.frame();
  for (auto m : level3::kWipeMarks) s.rub(part + m + Vec2(50, -75), 58);
  s.up({568, 40});
  s.frame();
  s.down(level3::kPanelSlots[level3::kXray - 1]);
  s.frame();
  s.move(level3::kXrayTargetPos - Vec2(0, 50));
  s.frame();
  s.shot("station3");
  s.wait(1.2);
  s.up(level3::kXrayTargetPos - Vec2(0, 50));
  s.wait(0.3);
  s.shot("station3_wires");
  for (int i = 0; i < 3; ++i) {
    // Grab each left end at a point that lies on it and on no other end.
    eng::Size ends[3];
    for (int k = 0; k < 3; ++k) ends[k] = pics.size("View_3_Zoom_Wire_Left_" + std::to_string(k + 1) + ".png");
    // Inside with a margin, since a touch comes back from view pixels a fraction off.
    auto inside = [&](int k, Vec2 p, float margin) {
      Vec2 c = level3::kWireLeft[k];
      return std::abs(p.x - c.x) <= ends[k].width / 2 - margin && std::abs(p.y - c.y) <= ends[k].height / 2 - margin;
    };
    Vec2 grab = level3::kWireLeft[i];
    bool found = false;
    // From the end's centre outwards, the first point on it and well clear of the other two.
    for (float r = 0; r <= ends[i].width / 2 && !found; r += 2)
      for (float dx : {r, -r})
        for (float dy = 0; dy <= ends[i].height / 2 && !found; dy += 2)
          for (float sgn : {1.0f, -1.0f}) {
            Vec2 p = level3::kWireLeft[i] + Vec2(dx, sgn * dy);
            if (!found && inside(i, p, 3) && !inside((i + 1) % 3, p, -3) && !inside((i + 2) % 3, p, -3)) {
              grab = p;
              found = true;
            }
          }
    s.down(grab);
    s.frame();
    s.stroke(grab, level3::kWireRight[i], 20);
    s.up(level3::kWireRight[i]);
    s.frame();
  }
}

// Extra play inserted where a station takes no touch but its back button's (station 1 while the
// car drives, station 5): it must last at most half a second.
using Interlude = std::function<void(ScriptBuilder&)>;

// Car selection to car selection again: one whole visit of car n.
inline void visit(ScriptBuilder& s, int n, const Pictures& pics, const Choices& choice,
                  const Interlude& interlude = {}) {
  auto pause = [&](double before, double after) {
    s.wait(before);
    if (interlude) interlude(s);
    s.wait(after);
  };
  using namespace level2;
  if (Car_Front_Wheel[1].x == 0) game::fillCarTables();  // the wheel table the game fills at start-up
  s.comment("car selection: page to car " + std::to_string(n) + " and choose it");
  s.wait(0.2);
  for (int i = 1; i < n; ++i) {
    s.tap({1059, 306});
    s.wait(2.1);
  }
  s.shot("car_selection");
  s.tap({568, 220});
  s.wait(1.0);

  s.comment("station 1: the drive and the crash; the next button shows at 9.5 s");
  pause(1.0, 7.6);
  s.shot("station1");
  s.wait(1.1);
  s.vtap({1080, 594});
  s.wait(1.2);

  s.comment("station 2: hammer, sponge, torch, pump, nozzle");
  s.wait(2.7);
  if (choice.hands == Hands::taps) tapStation2(s, n, pics);
  else dragStation2(s, n, pics);
  s.vtap({1080, 594});
  s.wait(1.2);

  s.comment("station 3: screws, spray, wiper, x-ray and the wires");
  s.wait(2.1);
  if (choice.hands == Hands::taps) tapStation3(s);
  else dragStation3(s, pics);
  s.wait(2.7);
  s.vtap({1080, 594});
  s.wait(1.2);

  s.comment("station 4: a colour, a stroke across the body, a sticker, a rim colour, the photo");
  s.wait(0.3);
  const auto& pop = level4::kPopupLayout;
  s.tap(level4::kPanelPositions[0]);
  s.wait(1.3);
  s.tap(pop.choices[choice.paint - 1]);
  s.wait(0.5);
  eng::Size b4 = pics.size(game::bodyImage(n));
  Vec2 centre = level4::kBodyPosition[n];
  // Across the lower body (the doors), from outside the car on the left to outside on the right.
  Vec2 from = centre + Vec2(-b4.width / 2 - 40, -b4.height * 0.18f);
  Vec2 to = centre + Vec2(b4.width / 2 + 40, -b4.height * 0.18f);
  if (choice.hands == Hands::taps) {
    // A dab a tap, close enough together to make a line.
    for (Vec2 p = from + Vec2(40, 0); p.x <= to.x - 40; p = p + Vec2(12, 0)) s.tap(p);
  } else {
    s.down(from);
    s.frame();
    s.stroke(from, to, 90);
    s.up(to);
    s.frame();
  }
  s.tap(level4::kPanelPositions[1]);
  s.wait(1.3);
  s.tap(pop.choices[choice.sticker - 1]);
  s.wait(0.5);
  s.tap(level4::kPanelPositions[2]);
  s.wait(1.3);
  s.shot("station4_rims");
  s.tap(pop.choices[choice.rim - 1]);
  s.wait(0.5);
  s.shot("station4");
  s.vtap(game::kNextButtonView);
  s.wait(1.2);

  s.comment("station 5, then the loading screen back to car selection");
  pause(1.0, 3.0);
  s.shot("station5");
  s.wait(4.0 + 0.6 + 3.2);
}

}  // namespace e2e
