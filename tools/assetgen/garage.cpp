// Station 2, the repair bay: the garage background (shared with the paint shop), the five tools,
// their panel icons, the gauges and the marks on the car.
#include <cmath>

#include "cars.hpp"
#include "draw.hpp"
#include "gen.hpp"
#include "gamedata/tool_tables.h"

namespace ag {
namespace {

// bottom is the line the stack stands on, y down. Tyres are 44 high but step by 40, so each
// overlaps the one below by 4 and is drawn over it. The first four centres lie 22, 62, 102 and 142
// above the line.
void tyreStack(cairo_t* cr, double x, double bottom, int n) {
  for (int i = 0; i < n; ++i) {
    double y = bottom - 22 - i * 40;
    ellipse(cr, x, y, 64, 22);
    fillInk(cr, hex(0x2E2A3A), 4.5);
    ellipse(cr, x, y - 4, 34, 10);
    fillInk(cr, hex(0x55506A), 3);
  }
}

// Painted from back to front in stage units, y down: wall, top band, door, window, pegboard,
// tyres, floor and lift. Later parts cover the edges of earlier ones, so the order matters.
Picture garageBg() {
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  double floorTop = rowFor(190);
  // back wall
  cairo_rectangle(cr, kScreenLeft, 0, kScreenW, floorTop);
  setPattern(cr, linear(0, 0, 0, floorTop, {{0, hex(0xBFE3F8)}, {1, hex(0xE4F3FC)}}));
  cairo_fill(cr);
  // Starts at or left of the picture's edge rather than exactly on it, so the wall lines keep
  // their stage positions whatever the picture's width.
  for (double x = stageStart(100); x < kScreenRight; x += 100) {
    cairo_rectangle(cr, x, 0, 4, floorTop);
    setCol(cr, {0.16, 0.12, 0.24, 0.08});
    cairo_fill(cr);
  }
  // a wide band along the top where the tool panel slides in
  cairo_rectangle(cr, kScreenLeft, 0, kScreenW, 150);
  setPattern(cr, linear(0, 0, 0, 150, {{0, hex(0xFFD36B)}, {1, hex(0xFFC23D)}}));
  cairo_fill(cr);
  // Each slanted stripe is 30 wide and leans 30 to the right, so it spans the full period of 60.
  // Starting at most one period left of the edge therefore leaves no gap there. The stripes gather
  // in one path and are filled together.
  for (double x = stageStart(60, -40); x < kScreenRight; x += 60) {
    cairo_move_to(cr, x, 150);
    cairo_line_to(cr, x + 30, 150);
    cairo_line_to(cr, x + 60, 120);
    cairo_line_to(cr, x + 30, 120);
    cairo_close_path(cr);
  }
  setCol(cr, hex(0x3B3355));
  cairo_fill(cr);
  // Reaches 5 units past both sides, which puts the frame's vertical lines outside the picture and
  // leaves just the two long ones.
  cairo_rectangle(cr, kScreenLeft - 5, 118, kScreenW + 10, 34);
  strokeInk(cr, 4);
  // roll-up door on the left and a window with sky on the right
  roundRect(cr, 120, 210, 330, 300, 14);
  fillInk(cr, hex(0xA9B8D3), 5);
  // Seven slats, 37 apart, from y = 247 to 469. They stop 6 short of the door's sides to stay
  // clear of its outline.
  for (int i = 1; i < 8; ++i) {
    cairo_move_to(cr, 126, 210 + i * 37);
    cairo_line_to(cr, 444, 210 + i * 37);
  }
  strokeInk(cr, 3, {0.16, 0.12, 0.24, 0.5});
  roundRect(cr, 900, 200, 300, 190, 16);
  fillInkPattern(cr, linear(0, 200, 0, 390, {{0, hex(0x6FCBFF)}, {1, hex(0xD6F3FF)}}), 5);
  // At size 34 the cloud, outline included, ends near x = 1040, so it stays in the left half and
  // clear of the bar at 1050.
  cloud(cr, 1000, 280, 34);
  cairo_move_to(cr, 1050, 200);
  cairo_line_to(cr, 1050, 390);
  cairo_move_to(cr, 900, 295);
  cairo_line_to(cr, 1200, 295);
  strokeInk(cr, 6, hex(0xFFFFFF));
  // The frame is stroked a second time because the white bars run right up to it and would
  // otherwise lie over its ink.
  roundRect(cr, 900, 200, 300, 190, 16);
  strokeInk(cr, 5);
  // pegboard with tools
  roundRect(cr, 500, 200, 340, 200, 12);
  fillInk(cr, hex(0xE8B97A), 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) {
      circle(cr, 522 + x * 33, 220 + y * 40, 3);
      setCol(cr, {0.16, 0.12, 0.24, 0.4});
      cairo_fill(cr);
    }
  // The save and restore keep the tilt to this one tool; the ones after it hang straight.
  cairo_save(cr);
  cairo_translate(cr, 570, 300);
  cairo_rotate(cr, 0.4);
  roundRect(cr, -8, -60, 16, 110, 7);
  fillInk(cr, pal::red, 4);
  cairo_restore(cr);
  roundRect(cr, 640, 240, 26, 120, 10);
  fillInk(cr, pal::blue, 4);
  circle(cr, 720, 300, 40);
  fillInk(cr, hex(0xFFD93B), 4.5);
  // Uses the pegboard's own colour, so the disc reads as a ring with the board showing through.
  circle(cr, 720, 300, 18);
  fillInk(cr, hex(0xE8B97A), 4);
  roundRect(cr, 780, 230, 30, 130, 8);
  fillInk(cr, pal::grass, 4);
  // shelf with tyres
  tyreStack(cr, 1290, floorTop, 4);
  tyreStack(cr, 60, floorTop, 3);
  // floor with a lift platform under the car
  cairo_rectangle(cr, kScreenLeft, floorTop, kScreenW, kScreenH - floorTop);
  setPattern(cr, linear(0, floorTop, 0, kScreenH, {{0, hex(0xA7B0C2)}, {1, hex(0x737D93)}}));
  cairo_fill(cr);
  // Floor lines run towards x = 700: a line with its foot at x = 0 meets the wall at 700 - 315 =
  // 385. The loop goes 400 past the right edge because lines with their foot outside still enter
  // the picture higher up.
  for (double x = stageStart(140, -400); x < kScreenRight + 400; x += 140) {
    cairo_move_to(cr, 700 + (x - 700) * 0.45, floorTop);
    cairo_line_to(cr, x, kScreenH);
  }
  cairo_move_to(cr, kScreenLeft, floorTop + 80);
  cairo_line_to(cr, kScreenRight, floorTop + 80);
  strokeInk(cr, 2.5, {0.16, 0.12, 0.24, 0.25});
  // The bar straddles floorTop and hides the upper ends of the floor lines.
  cairo_rectangle(cr, kScreenLeft - 5, floorTop - 4, kScreenW + 10, 8);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  double lift = rowFor(100);
  roundRect(cr, 250, lift - 10, 900, 40, 12);
  cairo_save(cr);
  // The clip keeps the path, so the same rounded shape can be filled next. The stripes overshoot
  // it by 2 units above and below and past both ends, and are trimmed to the rounded corners.
  cairo_clip_preserve(cr);
  setCol(cr, pal::sun);
  cairo_fill(cr);
  for (int x = 240; x < 1160; x += 50) {
    cairo_move_to(cr, x, lift + 32);
    cairo_line_to(cr, x + 24, lift + 32);
    cairo_line_to(cr, x + 52, lift - 12);
    cairo_line_to(cr, x + 28, lift - 12);
    cairo_close_path(cr);
  }
  setCol(cr, hex(0x2E2A3A));
  cairo_fill(cr);
  cairo_restore(cr);
  // The fill used up the path, so it is built again. Stroking after the restore matters: under the
  // clip the outer half of the outline would be cut off.
  roundRect(cr, 250, lift - 10, 900, 40, 12);
  strokeInk(cr, 5);
  return cv.finish();
}

// ---------------------------------------------------------------- tools (node coordinates, y up)

void hammerShape(cairo_t* cr, double gx, double gy, double hx, double hy, double scale) {
  double a = std::atan2(hy - gy, hx - gx);
  cairo_save(cr);
  cairo_translate(cr, gx, gy);
  cairo_rotate(cr, a);
  double len = std::hypot(hx - gx, hy - gy);
  roundRect(cr, -6 * scale, -10 * scale, len + 6 * scale, 20 * scale, 10 * scale);
  fillInkPattern(cr, linear(0, 10 * scale, 0, -10 * scale, {{0, hex(0xE8A25A)}, {1, hex(0xB06A30)}}), kLineMid);
  roundRect(cr, -10 * scale, -13 * scale, 58 * scale, 26 * scale, 12 * scale);
  fillInkPattern(cr, linear(0, 13 * scale, 0, -13 * scale, {{0, hex(0xFF7A7F)}, {1, hex(0xD9343C)}}), kLineMid);
  // Moves on to the far end of the handle, still rotated, so the head is centred there and stands
  // across it.
  cairo_translate(cr, len, 0);
  roundRect(cr, -20 * scale, -46 * scale, 40 * scale, 92 * scale, 12 * scale);
  fillInkPattern(cr, linear(-20 * scale, 0, 20 * scale, 0, {{0, hex(0xF2F6FB)}, {1, hex(0x8E99AE)}}), kLine);
  gloss(cr, -6 * scale, 0, 6 * scale, 34 * scale, 0.7);
  cairo_restore(cr);
}

Picture hammer() {
  // anchor (0.92, 0) is the grip; the head's face sits 135 left and 135 up from it
  int W = 200, H = 190;
  Canvas cv(W, H, true);
  double gx = 0.92 * W, gy = 0;
  // With the anchor at x = 184, the handle starts at (178, 10) and the head is centred on (49,
  // 135), a handle of about 180 units.
  hammerShape(cv.cr(), gx - 6, gy + 10, gx - 135, gy + 135, 1.0);
  return cv.finish();
}

void spongeShape(cairo_t* cr, double cx, double cy, double w, double h) {
  roundRect(cr, cx - w / 2, cy - h / 2, w, h, h * 0.28);
  fillInkPattern(cr, linear(0, cy + h / 2, 0, cy - h / 2, {{0, hex(0xFFEE7A)}, {1, hex(0xF5B82E)}}), kLine);
  // On a y-up canvas cy - h / 2 is the lower edge, so this green layer covers the bottom 30
  // percent.
  roundRect(cr, cx - w / 2, cy - h / 2, w, h * 0.3, h * 0.15);
  fillInk(cr, hex(0x5CC94A), kLineMid);
  // The fixed seed gives the tool and its panel icon the same holes. Their positions and sizes
  // follow w and h, and their centres stay above the green layer, whose top is at -0.2 h.
  Rng rng(5);
  for (int i = 0; i < 9; ++i) {
    ellipse(cr, cx + rng.range(-0.4, 0.4) * w, cy + rng.range(-0.02, 0.38) * h, rng.range(4, 8) * w / 120, rng.range(3, 6) * w / 120);
    setCol(cr, hex(0xD99A1E));
    cairo_fill(cr);
  }
}

Picture sponge() {
  int W = 140, H = 120;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  // The body spans y = 12 to 92, which leaves room above for the bubbles; the highest one ends
  // just under the picture's top at 120.
  spongeShape(cr, W / 2.0, H / 2.0 - 8, 120, 80);
  for (auto [x, y, r] : {std::tuple{24.0, 100.0, 12.0}, {48.0, 110.0, 8.0}, {110.0, 104.0, 10.0}}) {
    circle(cr, x, y, r);
    fillInk(cr, {0.85, 0.95, 1, 0.85}, 2.5);
    gloss(cr, x - r * 0.3, y + r * 0.3, r * 0.35, r * 0.2, 0.9);
  }
  return cv.finish();
}

// The parts have fixed coordinates in a 200 x 120 frame and the whole frame is scaled, so outlines
// shrink along with it, unlike in hammerShape. ox and oy are applied before the scale and stay in
// the caller's units.
void torchShape(cairo_t* cr, double s, double ox, double oy) {
  cairo_save(cr);
  cairo_translate(cr, ox, oy);
  cairo_scale(cr, s, s);
  // hose to the right
  cairo_move_to(cr, 190, 40);
  cairo_curve_to(cr, 200, 20, 196, 6, 186, 2);
  // A tube is one path stroked twice: 14 wide in ink, then 8 wide in colour, which leaves 3 units
  // of outline on each side. The hose comes first so that the handle covers its start.
  cairo_set_line_width(cr, 14);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 8);
  setCol(cr, hex(0x3A86FF));
  cairo_stroke(cr);
  // handle
  roundRect(cr, 110, 38, 84, 40, 18);
  fillInkPattern(cr, linear(0, 78, 0, 38, {{0, hex(0x5C6B8A)}, {1, hex(0x2E3550)}}), kLine);
  for (int i = 0; i < 3; ++i) {
    roundRect(cr, 124 + i * 20, 42, 10, 32, 5);
    setCol(cr, hex(0x7A88A8));
    cairo_fill(cr);
  }
  // valve knob and neck
  circle(cr, 118, 88, 14);
  fillInk(cr, pal::red, kLineMid);
  roundRect(cr, 58, 54, 60, 22, 10);
  fillInkPattern(cr, linear(0, 76, 0, 54, {{0, hex(0xF2F6FB)}, {1, hex(0xA0ABBE)}}), kLineMid);
  // nozzle pointing left, its tip at (60, 66)
  std::vector<Corner> noz = {{60, 56, 3}, {76, 52, 4}, {76, 80, 4}, {60, 76, 3}};
  roundPoly(cr, noz);
  fillInk(cr, hex(0xFFB347), kLineMid);
  cairo_restore(cr);
}

Picture torch() {
  Canvas cv(200, 120, true);
  torchShape(cv.cr(), 1.0, 0, 0);
  return cv.finish();
}

Picture flame(int f) {
  // centred on the torch tip at (41, 66); it points left
  int W = 64, H = 48;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  // The root sits 19 right of the picture's centre. Centred on x = 41 of the torch picture, it
  // falls on 41 + 19 = 60, where the nozzle ends.
  double tipX = W / 2.0 + 19, cy = H / 2.0;
  double len = f ? 50 : 44, wob = f ? 3 : -3;
  for (int layer = 0; layer < 3; ++layer) {
    // Inner layers keep the same root but shrink: for frame 1 the lengths are 50, 36 and 22. Only
    // the outermost gets an outline, so the colours blend into one flame.
    double l = len * (1 - layer * 0.28), hh = 13 * (1 - layer * 0.3);
    cairo_move_to(cr, tipX, cy - hh);
    cairo_curve_to(cr, tipX - l * 0.5, cy - hh + wob, tipX - l * 0.8, cy - 2, tipX - l, cy + wob * 0.5);
    cairo_curve_to(cr, tipX - l * 0.8, cy + 2, tipX - l * 0.5, cy + hh + wob, tipX, cy + hh);
    cairo_close_path(cr);
    Col c = layer == 0 ? hex(0xFF8A1F) : layer == 1 ? hex(0xFFE45C) : hex(0xBFF3FF);
    if (layer == 0) fillInk(cr, c, 3);
    else {
      setCol(cr, c);
      cairo_fill(cr);
    }
  }
  for (int i = 0; i < 4; ++i) {
    // Sparks alternate above and below the flame and swap sides between frames, which makes them
    // flicker.
    star(cr, 8 + i * 9 + f * 4, cy + ((i + f) % 2 ? 12 : -12), 4, 4, 1.5, 0);
    setCol(cr, pal::sun);
    cairo_fill(cr);
  }
  return cv.finish();
}

// The tools are drawn so that their working end lies where the game's probe tests for targets:
// the anchor (under the finger) plus the probe's offset from the tool, both from the shared tool
// table.
Pt workingEnd(const gamedata::ToolReach& r, int w, int h) {
  return {r.anchor.x * w + r.probeOffset.x - r.handOffset.x, r.anchor.y * h + r.probeOffset.y - r.handOffset.y};
}

constexpr int kPumpW = 220, kPumpH = 400;
Picture airPump() {
  Canvas cv(kPumpW, kPumpH, true);
  cairo_t* cr = cv.cr();
  const auto& reach = gamedata::kStation2Tools[gamedata::kPump];
  double ax = reach.anchor.x * kPumpW, ay = reach.anchor.y * kPumpH;
  // The hose's connector ends on the working point, which the child puts on the valve.
  Pt end = workingEnd(reach, kPumpW, kPumpH);
  // The connector's lower edge is placed 2 units below the working point; the hose, connector and
  // collar all hang from nx and ny and move with the tool table.
  double nx = end.x, ny = end.y - 2;
  cairo_move_to(cr, nx, ny + 40);
  // Leaves the top of the connector, swings below the handle and rises into the tank. Its round
  // end reaches ay + 19, just far enough to meet the outline of the tank, whose edge is at ay +
  // 20.
  cairo_curve_to(cr, nx - 6, ny + 110, ax + 90, ay - 60, ax + 100, ay + 10);
  cairo_set_line_width(cr, 18);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 11);
  setCol(cr, hex(0x2E2A3A));
  cairo_stroke(cr);
  roundRect(cr, nx - 9, ny, 18, 40, 7);
  fillInk(cr, hex(0xD7E1EE), kLineMid);
  roundRect(cr, nx - 12, ny + 26, 24, 22, 7);
  fillInk(cr, pal::red, kLineMid);
  // the pump: a round tank with a gauge, held by the handle at the anchor
  double cx = ax + 100, cy = ay + 100;
  roundRect(cr, ax - 14, ay - 16, 70, 32, 16);
  // The larger y goes first because this canvas is y-up and the light end belongs on top.
  fillInkShaded(cr, hex(0x2E3550), ay + 16, ay - 16, kLineMid);
  roundRect(cr, ax + 30, ay - 8, 40, 60, 10);
  fillInk(cr, hex(0x5C6B8A), kLineMid);
  circle(cr, cx, cy, 80);
  fillInkPattern(cr, radial(cx - 24, cy + 30, 8, 84, {{0, hex(0xFF9AA0)}, {1, hex(0xE33A44)}}), kLine);
  circle(cr, cx, cy + 6, 38);
  fillInk(cr, pal::white, kLineMid);
  cairo_move_to(cr, cx, cy + 6);
  cairo_line_to(cr, cx + 20, cy + 32);
  strokeInk(cr, 5);
  for (int i = 0; i < 5; ++i) {
    // Five marks at 162, 126, 90, 54 and 18 degrees, from left to right over the top, around the
    // same raised centre as the white dial.
    double a = M_PI * (0.9 - i * 0.2);
    cairo_move_to(cr, cx + 28 * std::cos(a), cy + 6 + 28 * std::sin(a));
    cairo_line_to(cr, cx + 34 * std::cos(a), cy + 6 + 34 * std::sin(a));
  }
  strokeInk(cr, 3);
  gloss(cr, cx - 30, cy + 46, 26, 10, 0.5, 30);
  return cv.finish();
}

// The nozzle is held by its grip; its spout points down-left and ends on the working point.
constexpr int kNozzleW = 200, kNozzleH = 220;
// tip moves the spout and the lower corners of the body, while handle, trigger and hose have fixed
// places in the 200 x 220 frame. The body stretches between the two, so tip has to stay to the
// lower left of the handle.
void nozzleShape(cairo_t* cr, Pt tip) {
  auto tube = [&](double x0, double y0, double x1, double y1, double w, Col c) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, w + 8);
    setCol(cr, pal::ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, w);
    setCol(cr, c);
    cairo_stroke(cr);
    // Leaves butt caps set after the first call. The hose and spout are stroked earlier and still
    // have the canvas's round ends; a caller that draws on afterwards should save and restore the
    // context.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  };
  // hose off to the top right
  cairo_move_to(cr, 176, 176);
  cairo_curve_to(cr, 186, 196, 192, 206, 198, 220);
  cairo_set_line_width(cr, 22);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 14);
  setCol(cr, hex(0x2E2A3A));
  cairo_stroke(cr);
  // the spout, straight down-left to its end
  cairo_move_to(cr, tip.x + 50, tip.y + 50);
  cairo_line_to(cr, tip.x, tip.y);
  cairo_set_line_width(cr, 18);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 10);
  setCol(cr, hex(0xC5CFDD));
  cairo_stroke(cr);
  // the trigger guard and trigger under the handle
  cairo_move_to(cr, 104, 128);
  cairo_curve_to(cr, 112, 96, 156, 100, 172, 150);
  cairo_set_line_width(cr, 8);
  setCol(cr, pal::ink);
  cairo_stroke(cr);
  tube(122, 140, 140, 116, 8, hex(0xFF4D5E));
  // the body, with the spout's collar
  std::vector<Corner> body = {{tip.x + 30, tip.y + 46, 12}, {tip.x + 70, tip.y + 36, 14}, {116, 124, 16},
                              {96, 150, 16}, {tip.x + 34, tip.y + 92, 14}};
  roundPoly(cr, body);
  fillInkPattern(cr, linear(0, 150, 0, tip.y + 36, {{0, hex(0x6FE06A)}, {1, hex(0x2E9E2A)}}), kLine);
  gloss(cr, tip.x + 60, tip.y + 88, 16, 6, 0.55, 50);
  // the handle, held where the finger is
  tube(96, 138, 176, 176, 24, hex(0x3A4566));
  gloss(cr, 130, 162, 24, 4, 0.4, 25);
}

Picture fuelNozzle() {
  Canvas cv(kNozzleW, kNozzleH, true);
  // The size given to workingEnd must match the canvas, because the anchor is a fraction of it.
  nozzleShape(cv.cr(), workingEnd(gamedata::kStation2Tools[gamedata::kNozzle], kNozzleW, kNozzleH));
  return cv.finish();
}

// The fuel flow hangs at kFuelFlowAt of the nozzle, behind it, and pours from the spout's end
// down into the tank cap under it.
Picture fuelFlow(int f) {
  const int W = 100, H = 100;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  Pt tip = workingEnd(gamedata::kStation2Tools[gamedata::kNozzle], kNozzleW, kNozzleH);
  // Converts the spout's end from the nozzle picture to this one, whose centre lies on
  // kFuelFlowAt: an end 10 units right of that point comes out at x = 60.
  double sx = tip.x - gamedata::kFuelFlowAt.x + W / 2.0, sy = tip.y - gamedata::kFuelFlowAt.y + H / 2.0;
  double ex = sx - 16, ey = sy - 18;
  cairo_move_to(cr, sx, sy);
  cairo_curve_to(cr, sx - 8, sy - 10, ex + 2, ey + 16, ex, ey);
  cairo_set_line_width(cr, 14);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 9);
  setCol(cr, hex(0xFFC533));
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {  // drops running down the stream
    // Frame 0 puts the drops at 0, 1/3 and 2/3 of the way, frame 1 at 1/9, 4/9 and 7/9. A fourth
    // step would put each drop where the next one began, so three frames loop smoothly.
    double t = (i + f / 3.0) / 3.0;
    circle(cr, sx + (ex - sx) * t - 2 * std::sin(t * M_PI), sy + (ey - sy) * t, 2.5);
    setCol(cr, hex(0xFFF3A6));
    cairo_fill(cr);
  }
  for (int i = 0; i < 5; ++i) {  // splash at the cap
    // The angles stay between 0.1 and 0.98 of a half turn over the three frames, so the splash is
    // always on the upper side of the landing point.
    double a = M_PI * (0.1 + i * 0.2 + f * 0.04);
    ellipse(cr, ex + 12 * std::cos(a), ey + 2 + 8 * std::sin(a), 4, 5);
    fillInk(cr, hex(0xFFD54A), 2);
  }
  return cv.finish();
}

// Gauges: dial, needle, and the fuel gauge's face.
void dialArc(cairo_t* cr, double cx, double cy, double r, double fromDeg, double toDeg) {
  // degrees clockwise from "up", y up
  int n = 24;
  for (int i = 0; i < n; ++i) {
    double t0 = fromDeg + (toDeg - fromDeg) * i / n, t1 = fromDeg + (toDeg - fromDeg) * (i + 1) / n;
    cairo_new_sub_path(cr);
    // Cairo counts from the x axis, anticlockwise when y is up, so -90 on the dial becomes 180,
    // pointing left. The angles fall along the sweep, hence the negative arc; fromDeg must be
    // below toDeg or each piece would run almost all the way round.
    cairo_arc_negative(cr, cx, cy, r, (90 - t0) * M_PI / 180, (90 - t1) * M_PI / 180);
    double t = double(i) / n;
    // A piece takes its colour from where it starts: of the 24 pieces, 8 are red, 7 yellow and 9
    // green.
    Col c = t < 0.3 ? hex(0xFF4D5E) : t < 0.6 ? hex(0xFFC533) : hex(0x4CD137);
    cairo_set_line_width(cr, 16);
    setCol(cr, c);
    cairo_stroke(cr);
  }
}

Picture airMeter() {
  int W = 190, H = 180;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  double cx = 95, cy = 86;
  roundRect(cr, cx - 12, cy + 76, 24, 18, 5);
  fillInk(cr, hex(0xC5CFDD), kLineMid);
  circle(cr, cx, cy, 82);
  fillInkPattern(cr, radial(cx - 20, cy + 30, 6, 86, {{0, hex(0xEAF2FF)}, {1, hex(0x9FB3D1)}}), kLine);
  circle(cr, cx, cy, 68);
  fillInk(cr, pal::white, 3.5);
  // The dial turns around (95, 82), 4 below the middle of the case. The marks below use the same
  // centre.
  dialArc(cr, cx, cy - 4, 52, -122, 123);
  for (int i = 0; i <= 10; ++i) {
    // Eleven marks from -122 to -122 + 245 = 123 degrees, matching the ends of the arc. Sine gives
    // x and cosine y because the angle is measured clockwise from up. They end at radius 40,
    // inside the band's inner edge at 44.
    double t = (-122 + 24.5 * i) * M_PI / 180;
    cairo_move_to(cr, cx + 40 * std::sin(t), cy - 4 + 40 * std::cos(t));
    cairo_line_to(cr, cx + 32 * std::sin(t), cy - 4 + 32 * std::cos(t));
  }
  strokeInk(cr, 3);
  gloss(cr, cx - 20, cy + 40, 34, 12, 0.5, 20);
  return cv.finish();
}

Picture needle(int W, int H, double ax, double ay, double len) {
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  double px = ax * W, py = ay * H;
  cairo_move_to(cr, px - 6, py);
  cairo_line_to(cr, px, py + len);
  cairo_line_to(cr, px + 6, py);
  cairo_close_path(cr);
  fillInk(cr, hex(0xFF3B4E), 3);
  circle(cr, px, py, 6);
  fillInk(cr, pal::ink, 2);
  return cv.finish();
}

constexpr int kFuelW = 234, kFuelH = 230;  // needle pivot at (117, 125)
Picture fuelMeter() {
  Canvas cv(kFuelW, kFuelH, true);
  cairo_t* cr = cv.cr();
  double cx = 117, cy = 125;
  roundRect(cr, 12, 10, kFuelW - 24, kFuelH - 20, 40);
  fillInkPattern(cr, linear(0, kFuelH, 0, 0, {{0, hex(0x9FE37A)}, {1, hex(0x2E9E2A)}}), kLine);
  cairo_new_sub_path(cr);
  // With y up, 0 to pi is the upper half. Closing the path adds the flat edge through the pivot.
  cairo_arc(cr, cx, cy, 92, 0, M_PI);
  cairo_close_path(cr);
  fillInk(cr, pal::white, kLineMid);
  return cv.finish();
}

Picture fuelFace() {
  // the same size as the gauge, laid on its centre: the dial and a fuel-drop sign
  Canvas cv(kFuelW, kFuelH, true);
  cairo_t* cr = cv.cr();
  double cx = 117, cy = 125;
  // The band covers radius 64 to 80 and so stays within the white half disc of radius 92 that
  // fuelMeter draws at the same pivot. The rest of this picture stays transparent apart from the
  // marks and the drop.
  dialArc(cr, cx, cy, 72, -86, 84);
  for (int i = 0; i <= 6; ++i) {
    // Seven marks spread over the arc's 170 degrees, the last at -86 + 170 = 84, so a change to
    // the arc has to be made here too.
    double t = (-86 + 170.0 * i / 6) * M_PI / 180;
    cairo_move_to(cr, cx + 60 * std::sin(t), cy + 60 * std::cos(t));
    cairo_line_to(cr, cx + 50 * std::sin(t), cy + 50 * std::cos(t));
  }
  strokeInk(cr, 3);
  // a drop below the pivot
  cairo_move_to(cr, cx, 98);
  cairo_curve_to(cr, cx + 6, 86, cx + 22, 70, cx + 22, 58);
  cairo_curve_to(cr, cx + 22, 40, cx - 22, 40, cx - 22, 58);
  cairo_curve_to(cr, cx - 22, 70, cx - 6, 86, cx, 98);
  cairo_close_path(cr);
  fillInk(cr, hex(0xFFC533), kLineMid);
  gloss(cr, cx - 8, 62, 5, 9, 0.7);
  return cv.finish();
}

// ---------------------------------------------------------------- panel icons

Picture panelIcon(int k) {
  int S = 92;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  switch (k) {
    // The end points are given at icon size and only the thickness is halved, so the outlines stay
    // as bold as on the tool.
    case 1: hammerShape(cr, 76, 14, 30, 64, 0.5); break;
    case 2:
      spongeShape(cr, 46, 44, 76, 52);
      break;
    case 3: {  // the torch pointing up-left with a big flame and sparks
      cairo_move_to(cr, 80, 12);
      cairo_curve_to(cr, 90, 20, 88, 30, 78, 32);
      cairo_set_line_width(cr, 8);
      setCol(cr, pal::ink);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, 4);
      setCol(cr, hex(0x3A86FF));
      cairo_stroke(cr);
      cairo_save(cr);
      cairo_translate(cr, 58, 38);
      // About 140 degrees: the local x axis now points up and to the left, so handle, neck and
      // flame can be laid out along one line.
      cairo_rotate(cr, M_PI * 0.78);
      roundRect(cr, -26, -9, 30, 18, 8);  // handle
      fillInkShaded(cr, hex(0x5C6B8A), 9, -9, 3);
      roundRect(cr, 2, -5, 22, 10, 4);  // brass neck
      fillInk(cr, hex(0xFFB347), 2.5);
      // a big flame out of the tip, along the torch
      circle(cr, 40, 0, 20);
      setPattern(cr, radial(40, 0, 2, 20, {{0, {1, 0.95, 0.5, 0.9}}, {1, {1, 0.6, 0.1, 0}}}));
      cairo_fill(cr);
      cairo_move_to(cr, 24, -11);
      cairo_curve_to(cr, 38, -16, 50, -6, 60, 0);
      cairo_curve_to(cr, 50, 6, 38, 16, 24, 11);
      cairo_close_path(cr);
      fillInk(cr, hex(0xFF8A1F), 2.5);
      cairo_move_to(cr, 25, -7);
      cairo_curve_to(cr, 34, -9, 42, -4, 50, 0);
      cairo_curve_to(cr, 42, 4, 34, 9, 25, 7);
      cairo_close_path(cr);
      setCol(cr, hex(0xFFE45C));
      cairo_fill(cr);
      cairo_move_to(cr, 26, -3);
      cairo_curve_to(cr, 32, -4, 36, -2, 40, 0);
      cairo_curve_to(cr, 36, 2, 32, 4, 26, 3);
      cairo_close_path(cr);
      setCol(cr, hex(0xBFF3FF));
      cairo_fill(cr);
      // Back to icon coordinates before the sparks, which are placed by the picture's own corners.
      // All three share one path and one fill.
      cairo_restore(cr);
      star(cr, 20, 84, 4, 6, 2, 0);
      star(cr, 8, 66, 4, 5, 1.8, 0);
      star(cr, 30, 88, 4, 4, 1.5, 0);
      setCol(cr, pal::sun);
      cairo_fill(cr);
      break;
    }
    case 4: {  // a floor pump: T-handle, barrel with a gauge, hose to the nozzle, a puff of air
      roundRect(cr, 18, 6, 44, 10, 5);  // the foot
      fillInk(cr, hex(0x2E3550), 3);
      cairo_move_to(cr, 40, 74);
      cairo_line_to(cr, 40, 82);
      strokeInk(cr, 5);
      roundRect(cr, 22, 78, 36, 10, 5);  // T-handle
      fillInk(cr, hex(0x2E3550), 3);
      roundRect(cr, 31, 14, 18, 62, 7);  // barrel
      // The gradient runs across the barrel instead of down it, which makes it look round.
      fillInkPattern(cr, linear(31, 0, 49, 0, {{0, hex(0xFF9AA0)}, {1, hex(0xE33A44)}}), 3.5);
      circle(cr, 40, 34, 9);
      fillInk(cr, pal::white, 2.5);
      cairo_move_to(cr, 40, 34);
      cairo_line_to(cr, 45, 38);
      strokeInk(cr, 2);
      cairo_move_to(cr, 49, 20);
      cairo_curve_to(cr, 66, 16, 74, 28, 74, 44);
      cairo_set_line_width(cr, 8);
      setCol(cr, pal::ink);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, 4);
      setCol(cr, hex(0x2E2A3A));
      cairo_stroke(cr);
      roundRect(cr, 69, 42, 10, 16, 3);  // nozzle
      fillInk(cr, hex(0xD7E1EE), 2.5);
      for (auto [x, y, r] : {std::tuple{74.0, 66.0, 4.5}, {80.0, 76.0, 3.5}, {70.0, 80.0, 3.0}}) {
        circle(cr, x, y, r);
        fillInk(cr, {0.85, 0.95, 1, 1}, 2);
      }
      break;
    }
    default:  // the fuel nozzle
      cairo_save(cr);
      cairo_translate(cr, 8, 2);
      // At 0.4 the 200 x 220 frame becomes 80 x 88 and, with the shift, fits the 92 units. Line
      // widths shrink as well, and the restore also brings back the line caps that nozzleShape
      // changes.
      cairo_scale(cr, 0.4, 0.4);
      nozzleShape(cr, {14, 16});
      cairo_restore(cr);
      break;
  }
  return cv.finish();
}

// ---------------------------------------------------------------- marks on the car

Picture dent(int k) {
  int S = 36;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  // k picks the seed, so each dent has its own outline and keeps it on every run. The wobble lets
  // the lobe points reach 14 x 1.18 = 16.5 from the centre, which just fits the half width of 18
  // with the outline.
  blob(cr, c, c, 14, 0.18, 9, 40 + k);
  // Both stops are translucent, so whatever lies under the mark shows through. The outline is
  // slightly translucent too, which is why strokeInk is called directly with its own colour.
  setPattern(cr, radial(c + 3, c - 3, 2, 16, {{0, {0.12, 0.08, 0.2, 0.55}}, {1, {0.12, 0.08, 0.2, 0.15}}}));
  cairo_fill_preserve(cr);
  strokeInk(cr, 2.5, {0.16, 0.12, 0.24, 0.9});
  cairo_new_sub_path(cr);
  // Runs from 99 to 189 degrees, a highlight along the upper left of the dent.
  cairo_arc(cr, c - 2, c + 2, 9, M_PI * 0.55, M_PI * 1.05);
  cairo_set_line_width(cr, 3);
  setCol(cr, {1, 1, 1, 0.85});
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {
    // Three creases 120 degrees apart, turned by 40 degrees per k. The outer end is 0.3 radians
    // further round than the inner, which makes them slant.
    double a = (k * 40 + i * 120) * M_PI / 180;
    cairo_move_to(cr, c + 6 * std::cos(a), c + 6 * std::sin(a));
    cairo_line_to(cr, c + 12 * std::cos(a + 0.3), c + 12 * std::sin(a + 0.3));
  }
  strokeInk(cr, 2);
  return cv.finish();
}

Picture dirt(int k) {
  int W = 68, H = 56;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  Rng rng(900 + k);
  blob(cr, W / 2.0, H / 2.0, 18, 0.3, 11, 70 + k);
  fillInkPattern(cr, radial(W / 2.0 - 6, H / 2.0 + 6, 2, 26, {{0, hex(0xA0714A)}, {1, hex(0x6E4A2C)}}), 3);
  for (int i = 0; i < 6; ++i) {
    // Splashes start at distance 22, about where the blob's largest lobes end. The factors 1.1 and
    // 0.8 flatten the ring to suit the 68 x 56 picture. Adding a draw before this point would
    // change all the splashes and specks after it.
    double a = rng.range(0, 2 * M_PI), d = rng.range(22, 26);
    circle(cr, W / 2.0 + d * std::cos(a) * 1.1, H / 2.0 + d * std::sin(a) * 0.8, rng.range(3, 5));
    fillInk(cr, hex(0x7A5232), 2);
  }
  for (int i = 0; i < 3; ++i) {
    ellipse(cr, W / 2.0 + rng.range(-10, 10), H / 2.0 + rng.range(-8, 8), rng.range(3, 6), rng.range(2, 4));
    setCol(cr, hex(0x4A2E1A));
    cairo_fill(cr);
  }
  return cv.finish();
}

Picture weldSpot(int k) {
  int S = 40;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  blob(cr, c, c, 15, 0.22, 8, 300 + k);
  setPattern(cr, radial(c, c, 2, 16, {{0, {0.55, 0.25, 0.08, 0.85}}, {1, {0.85, 0.45, 0.12, 0.35}}}));
  cairo_fill(cr);
  // a zigzag crack
  Rng rng(50 + k);
  // Half a turn is enough, since a crack looks much the same from either end.
  double a = rng.range(0, M_PI);
  std::vector<Pt> pts;
  for (int i = 0; i <= 5; ++i) {
    // Six points from -13 to 13 along the crack, alternately 4 to either side of it. The farthest
    // lies 13.6 from the centre, so the 5.5 wide stroke stays inside the half width of 20.
    double t = -13 + i * 5.2, off = (i % 2 ? 4 : -4);
    pts.push_back({c + t * std::cos(a) - off * std::sin(a), c + t * std::sin(a) + off * std::cos(a)});
  }
  polyline(cr, pts);
  // One path stroked twice: the wide ink leaves a dark edge of 1.75 on each side of the narrow
  // orange core.
  cairo_set_line_width(cr, 5.5);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 2);
  setCol(cr, hex(0xFF8A1F));
  cairo_stroke(cr);
  return cv.finish();
}

Picture fuelCap() {
  int S = 46;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  circle(cr, c, c, 19);
  fillInkPattern(cr, radial(c - 5, c + 6, 2, 20, {{0, hex(0xF4F7FB)}, {1, hex(0x9AA6BC)}}), kLineMid);
  circle(cr, c, c, 11);
  fillInk(cr, hex(0xC5CFDD), 3);
  roundRect(cr, c - 9, c - 3, 18, 6, 3);
  fillInk(cr, hex(0x6C7A93), 2);
  return cv.finish();
}

}  // namespace

// Adds three jobs that draw nothing until they are run. The lambdas capture nothing and each
// picture has its own canvas, so the jobs do not depend on one another's order. The draw scale is
// per thread and has to be set on the one that runs the job.
void garageJobs(Jobs& jobs) {
  jobs.push_back({"garage.bg", [](Output& out) { out.picture("View_4_Bg.png", garageBg()); }, 4});
  jobs.push_back({"garage.tools", [](Output& out) {
                    out.picture("View_2_Move_obj_1.png", hammer());
                    out.picture("View_2_Move_obj_2.png", sponge());
                    out.picture("View_2_Move_obj_3.png", torch());
                    out.picture("View_2_Move_obj_4.png", airPump());
                    out.picture("View_2_Move_obj_5.png", fuelNozzle());
                    // The frame argument counts from 0 but the file names count from 1; the fuel
                    // flow below follows the same pattern.
                    out.picture("View_2_Move_obj_3_Ani_1.png", flame(0));
                    out.picture("View_2_Move_obj_3_Ani_2.png", flame(1));
                    for (int f = 0; f < 3; ++f) out.picture("View_2_Move_obj_5_Ani_" + std::to_string(f + 1) + ".png", fuelFlow(f));
                    out.picture("View_2_Move_obj_4_Air_meter.png", airMeter());
                    out.picture("View_2_Move_obj_4_Air_meter_Fork.png", needle(24, 96, 0.58, 0.07, 80));
                    out.picture("View_2_Move_obj_5_Meter.png", fuelMeter());
                    out.picture("View_2_Move_obj_5_Meter_Ani_1.png", fuelFace());
                    out.picture("View_2_Move_obj_5_Meter_Fork.png", needle(26, 100, 0.55, 0.1, 78));
                    // The counts come from the shared game tables, so raising one adds files
                    // without a change here. A sixth tool, however, would get the nozzle icon
                    // until panelIcon has a case for it.
                    for (int k = 1; k <= gamedata::kStation2ToolCount; ++k)
                      out.picture("View_2_Panel_Obj_" + std::to_string(k) + ".png", panelIcon(k));
                  }});
  jobs.push_back({"garage.marks", [](Output& out) {
                    // k serves as both the file number and the seed offset, so an existing mark
                    // keeps its shape when the count grows.
                    for (int k = 1; k <= gamedata::kDentCount; ++k)
                      out.picture("View_2_Hummer_Obj_" + std::to_string(k) + ".png", dent(k));
                    for (int k = 1; k <= gamedata::kDirtCount; ++k)
                      out.picture("View_2_Sponge_Dart_" + std::to_string(k) + ".png", dirt(k));
                    for (int k = 1; k <= gamedata::kWeldCount; ++k)
                      out.picture("View_2_Welding_Obj_" + std::to_string(k) + ".png", weldSpot(k));
                    out.picture("View_2_Fuel_obj.png", fuelCap());
                  }});
}

}  // namespace ag
