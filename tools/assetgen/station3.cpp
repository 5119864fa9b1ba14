// Station 3: the car part with its screws and marks, the picture the x-ray finds under it, the
// four tools, and the zoomed wiring puzzle.
#include <cmath>

#include "draw.hpp"
#include "gen.hpp"
#include "gamedata/tool_tables.h"

namespace ag {
namespace {

Picture wallBg() {
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  skyGradient(cr, kScreenH, hex(0xC8F0E0), hex(0x8ED8C0));
  for (int y = 0; y < kScreenH; y += 60)  // tiles
    for (double x = stageStart(120, (y / 60) % 2 * 60); x < kScreenRight; x += 120) {
      roundRect(cr, x + 4, y + 4, 112, 52, 8);
      setCol(cr, {1, 1, 1, 0.18});
      cairo_fill(cr);
    }
  double floorTop = rowFor(70);
  cairo_rectangle(cr, kScreenLeft, floorTop, kScreenW, kScreenH - floorTop);
  setPattern(cr, linear(0, floorTop, 0, kScreenH, {{0, hex(0x9AA5BA)}, {1, hex(0x6C7A93)}}));
  cairo_fill(cr);
  cairo_rectangle(cr, kScreenLeft - 5, floorTop - 4, kScreenW + 10, 8);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  // tool silhouettes on the wall at the sides
  for (int s = 0; s < 2; ++s) {
    double x = s ? 1230 : 60;
    roundRect(cr, x, 260, 110, 300, 14);
    fillInk(cr, hex(0xE8B97A), 5);
    for (int i = 0; i < 3; ++i) {
      roundRect(cr, x + 18 + i * 28, 290, 16, 90 + i * 20, 7);
      Col c[] = {pal::red, pal::blue, pal::sun};
      fillInk(cr, c[i], 3.5);
    }
    circle(cr, x + 55, 480, 30);
    fillInk(cr, pal::steel, 4);
  }
  return cv.finish();
}

Picture benchOverlay() {
  // a workbench top under the car part (drawn above the wall, below the part)
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  double top = rowFor(112);
  roundRect(cr, 90, top, kStageW - 180, 46, 12);
  fillInkShaded(cr, hex(0xD9A066), top, top + 46, kLine);
  for (double x : {160.0, double(kStageW - 200)}) {
    roundRect(cr, x, top + 44, 40, kScreenH - top, 8);
    fillInkShaded(cr, hex(0xB07A45), top + 44, kScreenH, kLine);
  }
  return cv.finish();
}

Picture lampOverlay() {
  // two lamps hanging at the sides and a shelf corner
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  for (double x : {90.0, double(kStageW - 90)}) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, 120);
    strokeInk(cr, 4);
    cairo_move_to(cr, x - 60, 180);
    cairo_curve_to(cr, x - 50, 120, x + 50, 120, x + 60, 180);
    cairo_close_path(cr);
    fillInkShaded(cr, pal::orange, 120, 180, kLine);
    ellipse(cr, x, 182, 30, 12);
    fillInk(cr, hex(0xFFF3A6), 4);
    ellipse(cr, x, 300, 140, 120);
    setPattern(cr, radial(x, 200, 10, 170, {{0, {1, 0.97, 0.7, 0.35}}, {1, {1, 0.97, 0.7, 0}}}));
    cairo_fill(cr);
  }
  return cv.finish();
}

// ---------------------------------------------------------------- the car part (y up)

// The car part: a car battery, its cover held by four screws. Both pictures share the rounded
// outline, since the x-ray view (the hidden part) shows through wherever the part is clear.
void batteryOutline(cairo_t* cr) { roundRect(cr, 8, 8, kPartW - 16, kPartH - 16, 48); }

// Needs a canvas with y up. The shaded fill takes the upper edge first, hence 370 before 330 here,
// but top before top + 46 in benchOverlay, where y runs down. The cap starts at 352, below the
// base's top at 370, so the two overlap.
void terminal(cairo_t* cr, double x, Col cap, bool plus) {
  roundRect(cr, x - 44, 330, 88, 40, 10);
  fillInkShaded(cr, hex(0x9AA6BC), 370, 330, 4);
  roundRect(cr, x - 30, 352, 60, 30, 12);
  fillInkPattern(cr, linear(0, 382, 0, 352, {{0, lighter(cap, 0.3)}, {1, cap}}), 4);
  cairo_move_to(cr, x - 10, 367);
  cairo_line_to(cr, x + 10, 367);
  // Both signs share the level bar; the plus only adds the upright to the same path, and the one
  // stroke below paints whatever is there.
  if (plus) {
    cairo_move_to(cr, x, 357);
    cairo_line_to(cr, x, 377);
  }
  strokeInk(cr, 5, pal::white);
}

Picture carPart() {
  Canvas cv(kPartW, kPartH, true);
  cairo_t* cr = cv.cr();
  batteryOutline(cr);
  fillInkPattern(cr, linear(0, 0, 0, kPartH, {{0, hex(0x6F7E9E)}, {0.7, hex(0x8E9CBC)}, {1, hex(0xA3B0CE)}}), kLine);
  // the lid along the top with the two terminals
  cairo_save(cr);
  // The lid rectangle spans the full width and would stick out past the rounded corners, so it is
  // clipped to the outline. The restore afterwards lifts the clip, or it would also limit
  // everything drawn later.
  batteryOutline(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 318, kPartW, 80);
  fillInkShaded(cr, hex(0x4E5A7A), 398, 318, 4);
  cairo_restore(cr);
  // The centres 250 and 550 appear again in hiddenPart. Change them in both places, or the
  // terminals will not line up under the x-ray.
  terminal(cr, 250, pal::red, true);
  terminal(cr, 550, hex(0x2A2440), false);
  // ribs down the sides
  for (int i = 0; i < 4; ++i)
    for (double x : {40.0 + i * 18, kPartW - 52.0 - i * 18}) {
      // Four ribs on each side step inwards by 18: the left ones start at 40, 58, 76 and 94.
      roundRect(cr, x, 130, 8, 120, 4);
      setCol(cr, {1, 1, 1, 0.12});
      cairo_fill(cr);
    }
  // the label: a charge gauge and a lightning bolt
  roundRect(cr, 190, 110, 420, 150, 22);
  fillInkPattern(cr, linear(0, 260, 0, 110, {{0, hex(0xFFE45C)}, {1, hex(0xFFB627)}}), kLineMid);
  std::vector<Corner> bolt = {{420, 240, 3}, {366, 176, 3}, {398, 176, 2}, {380, 124, 3}, {440, 194, 3}, {406, 194, 2}};
  roundPoly(cr, bolt);
  fillInk(cr, pal::white, kLineMid);
  for (int i = 0; i < 4; ++i) {  // charge bars
    // The bars stand on y 150 and are 30, 48, 66 and 84 high, so the tallest ends at 234, inside
    // the label's top at 260. Three are green and the last is white, a gauge that is not quite
    // full.
    roundRect(cr, 470 + i * 30, 150, 20, 30 + i * 18, 6);
    fillInk(cr, i < 3 ? hex(0x4CD137) : hex(0xFFFFFF), 3);
  }
  circle(cr, 270, 185, 34);
  fillInk(cr, pal::red, 4);
  cairo_move_to(cr, 254, 185);
  cairo_line_to(cr, 286, 185);
  cairo_move_to(cr, 270, 169);
  cairo_line_to(cr, 270, 201);
  strokeInk(cr, 6, pal::white);
  gloss(cr, 300, 300, 200, 10, 0.3, -1);
  // washers where the screws sit
  for (auto& p : kScrews) {
    // The places come from the game's table by way of kScrews, so the washers follow when a screw
    // is moved there.
    circle(cr, p.x, p.y, 24);
    fillInk(cr, hex(0xC5CFDD), 3);
    // The hole's radius of 9 is less than the 15 of the head in screw(), so a screw centred here
    // covers it, while the washer still shows as a ring from 15 to 24.
    circle(cr, p.x, p.y, 9);
    setCol(cr, hex(0x2A2440));
    cairo_fill(cr);
  }
  return cv.finish();
}

// The x-ray view of the battery: its cells, the straps between them, and the junction box where a
// wire has come loose (under the x-ray target).
Picture hiddenPart() {
  // Same size and direction of y as carPart, so equal coordinates in the two functions mean the
  // same spot on the battery.
  Canvas cv(kPartW, kPartH, true);
  cairo_t* cr = cv.cr();
  const Col glow = hex(0x8FF3FF), dim = hex(0x4FB8E0);
  batteryOutline(cr);
  fillInkPattern(cr, linear(0, 0, 0, kPartH, {{0, hex(0x0E1838)}, {1, hex(0x1D2D63)}}), kLine);
  // Strokes the current path without an ink edge. The stroke also clears the path, so each shape
  // has to be built just before its call.
  auto ghost = [&](double w, Col c) {
    cairo_set_line_width(cr, w);
    setCol(cr, c);
    cairo_stroke(cr);
  };
  batteryOutline(cr);
  ghost(4, dim);
  // six cells with their plates
  for (int i = 0; i < 6; ++i) {
    // Cells are 76 wide and start every 92, from 200 to 660, which leaves gaps of 16.
    double x = 200 + i * 92;
    roundRect(cr, x, 60, 76, 230, 12);
    ghost(4, glow);
    // The six plates are gathered into one path and stroked together after the loop.
    for (int k = 0; k < 6; ++k) {
      cairo_move_to(cr, x + 12 + k * 10.5, 76);
      cairo_line_to(cr, x + 12 + k * 10.5, 274);
    }
    ghost(2, {dim.r, dim.g, dim.b, 0.8});
    if (i < 5) {  // straps over the top joining the cells
      // The strap runs from x + 50 to x + 118 and the next cell starts at x + 92, so it covers 26
      // of either cell. The last cell has no neighbour, so it gets none.
      roundRect(cr, x + 50, 296, 68, 16, 6);
      ghost(4, glow);
    }
  }
  // the terminals
  for (double x : {250.0, 550.0}) {
    roundRect(cr, x - 30, 330, 60, 40, 10);
    ghost(4, glow);
  }
  // wires from the junction box to the first cell, one of them loose
  Col wc[] = {hex(0xFF4D5E), hex(0xFFD93B), hex(0x7ED957)};
  for (int i = 0; i < 3; ++i) {
    // The wires leave the box close together, at y 136, 148 and 160, and fan out to 110, 170 and
    // 230. They end at x 206, just inside the first cell, which starts at 200.
    cairo_move_to(cr, 150, 136 + i * 12);
    cairo_curve_to(cr, 170, 130 + i * 12, 180, 120 + i * 40, 206, 110 + i * 60);
    cairo_set_line_width(cr, 11);
    setCol(cr, pal::ink);
    // Keeping the path lets the colour follow the very same line: 6 over 11 leaves 2.5 of ink on
    // either side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 6);
    setCol(cr, wc[i]);
    cairo_stroke(cr);
  }
  // Drawn after the three wires so that it hides their starts at x 150; the box reaches to 156.
  roundRect(cr, 70, 105, 86, 86, 14);
  fillInkShaded(cr, hex(0xFFF4D6), 191, 105);
  // the loose wire and its spark
  cairo_move_to(cr, 86, 120);
  // This wire is drawn after the box, so it is seen coming out over the front and ending in the
  // open at (46, 70).
  cairo_curve_to(cr, 60, 90, 40, 110, 46, 70);
  cairo_set_line_width(cr, 11);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 6);
  setCol(cr, hex(0x3A86FF));
  cairo_stroke(cr);
  // The spark sits in the middle of the box: 70 + 43 = 113 and 105 + 43 = 148. Move the two
  // together.
  circle(cr, 113, 148, 26);
  setPattern(cr, radial(113, 148, 2, 40, {{0, {1, 0.95, 0.4, 0.9}}, {1, {1, 0.5, 0.2, 0}}}));
  cairo_fill(cr);
  cairo_move_to(cr, 100, 136);
  cairo_line_to(cr, 108, 152);
  cairo_move_to(cr, 126, 160);
  cairo_line_to(cr, 118, 144);
  strokeInk(cr, 6);
  return cv.finish();
}

// ---------------------------------------------------------------- tools (y up, anchor at the centre)

void screwdriverShape(cairo_t* cr, double tipX, double tipY, double s) {
  cairo_save(cr);
  // Moving the origin to the tip first makes the turn and the scale pivot there, so the tip stays
  // at (tipX, tipY) for any s. In another order the tip would drift.
  cairo_translate(cr, tipX, tipY);
  // With y up, a negative angle turns clockwise, so the handle leans to the right of the tip.
  cairo_rotate(cr, -0.25);
  cairo_scale(cr, s, s);
  roundRect(cr, -5, 0, 10, 56, 4);
  fillInkPattern(cr, linear(-5, 0, 5, 0, {{0, hex(0xF2F6FB)}, {1, hex(0x8E99AE)}}), kLineMid);
  // The handle starts at 52, while the shaft ends at 56, so it covers the joint.
  roundRect(cr, -17, 52, 34, 60, 14);
  fillInkPattern(cr, linear(-17, 0, 17, 0, {{0, hex(0xFFE45C)}, {1, hex(0xFF9F1C)}}), kLine);
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, i * 8, 64);
    cairo_line_to(cr, i * 8, 100);
  }
  strokeInk(cr, 3, {0.16, 0.12, 0.24, 0.5});
  cairo_restore(cr);
}

Picture screwdriver() {
  int W = 90, H = 120;
  Canvas cv(W, H, true);
  // The tip lands at (30, 10), which is 15 left of and 50 below the picture's centre. The centre
  // is the anchor, so changing these offsets changes where the tool seems to touch.
  screwdriverShape(cv.cr(), W / 2.0 - 15, H / 2.0 - 50, 1.0);
  return cv.finish();
}

// Here (x, y) is the lower left corner of the drawing's frame, not its centre or the nozzle.
// Unscaled, the can covers x 20 to 116 and y 10 to 232.
void sprayCanShape(cairo_t* cr, double x, double y, double s) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  roundRect(cr, 20, 10, 96, 180, 22);
  fillInkPattern(cr, linear(20, 0, 116, 0, {{0, hex(0xFF7EB6)}, {0.4, hex(0xFFB3D4)}, {1, hex(0xD9407F)}}), kLine);
  roundRect(cr, 20, 80, 96, 40, 6);
  fillInk(cr, pal::white, kLineMid);
  star(cr, 68, 100, 5, 15, 7, 90, 0.1);
  fillInk(cr, pal::sun, 3);
  // Collar and button each start 4 below the top of the piece under them, so no gap shows between
  // the parts.
  roundRect(cr, 40, 186, 56, 24, 8);
  fillInk(cr, hex(0xC5CFDD), kLineMid);
  roundRect(cr, 28, 206, 44, 26, 8);  // button with the nozzle facing left
  fillInk(cr, hex(0xFF4D5E), kLineMid);
  circle(cr, 30, 219, 4);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  cairo_restore(cr);
}

Picture sprayCan() {
  // the spray comes out at the top left: the cloud hangs at (-32, 213) next to the picture
  Canvas cv(136, 246, true);
  // At full scale the nozzle is at (30, 219), level with the cloud's place at y 213 and just right
  // of it. Shifting the can here would part the two.
  sprayCanShape(cv.cr(), 0, 0, 1.0);
  return cv.finish();
}

Picture sprayCloud(int f) {
  int W = 110, H = 90;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  // Each frame has its own fixed seed, so the two clouds differ from each other but come out alike
  // on every run.
  Rng rng(20 + f);
  for (int i = 0; i < 7; ++i) {
    // The three values are drawn in this order, one declarator after the other, so reordering them
    // changes the cloud. Frame 0 shrinks the puffs to 0.95 and any other frame swells them to 1.1,
    // which makes the cloud pulse.
    double x = rng.range(20, 90), y = rng.range(24, 66), r = rng.range(12, 22) * (f ? 1.1 : 0.95);
    circle(cr, x, y, r);
    setCol(cr, {1, 1, 1, 0.85});
    cairo_fill_preserve(cr);
    strokeInk(cr, 2.5, {0.6, 0.7, 0.9, 0.9});
  }
  for (int i = 0; i < 8; ++i) {
    circle(cr, rng.range(8, 102), rng.range(8, 82), 3);
    setCol(cr, hex(0xFF7EB6));
    cairo_fill(cr);
  }
  return cv.finish();
}

// A folded cloth, striped like a towel, centred at (cx, cy) and turned a little.
void clothShape(cairo_t* cr, double cx, double cy, double s) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, 0.25);
  cairo_scale(cr, s, s);
  roundRect(cr, -40, -32, 80, 64, 14);
  fillInkShaded(cr, hex(0x7FE3FF), 32, -32, kLineMid);
  // The inner save holds only the clip, which keeps the stripes inside the rounded corners. It is
  // undone before the fold is drawn, while the turn and scale last until the outer restore.
  cairo_save(cr);
  roundRect(cr, -40, -32, 80, 64, 14);
  cairo_clip(cr);
  for (double x : {-26.0, -16.0, 18.0, 28.0}) {
    cairo_rectangle(cr, x, -32, 5, 64);
    setCol(cr, {1, 1, 1, 0.85});
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_move_to(cr, -40, 6);  // the fold
  cairo_curve_to(cr, -10, 12, 10, 0, 40, 8);
  strokeInk(cr, 3, {0.16, 0.12, 0.24, 0.55});
  cairo_restore(cr);
}

// A cloth on a short handle; the cloth lies on the point where the wiper works.
Picture wiper() {
  const int W = 200, H = 150;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  eng::Vec2 at = gamedata::kStation3Probes[gamedata::kWiper].offset - gamedata::kStation3ToolOffset;
  double px = W / 2.0 + at.x, py = H / 2.0 + at.y;
  // handle from the pad to the lower right, where the hand holds it
  cairo_move_to(cr, px + 20, py - 18);
  cairo_line_to(cr, px + 120, py - 70);
  cairo_set_line_width(cr, 24);
  setCol(cr, pal::ink);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 16);
  setCol(cr, hex(0x3A86FF));
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  clothShape(cr, px, py, 1.0);
  return cv.finish();
}

Picture xrayTool() {
  // a round scanner lens; its whole picture cuts the hole the child looks through
  int S = 200;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  cairo_save(cr);
  cairo_translate(cr, c, c);
  // The grip is drawn straight below the centre and this turn swings it to the lower left. It lies
  // 60 to 100 from the centre, so the ring, drawn later, crosses over it.
  cairo_rotate(cr, -M_PI / 4);
  roundRect(cr, -14, -100, 28, 40, 10);
  fillInkShaded(cr, hex(0x9B6DFF), -60, -100, kLine);
  cairo_restore(cr);
  circle(cr, c, c, 74);
  setCol(cr, {0.55, 0.95, 1.0, 0.2});
  cairo_fill(cr);
  circle(cr, c, c, 74);
  // A stroke of 16 on radius 74 fills the band from 66 to 82; the two ink circles below trace
  // exactly those edges.
  cairo_set_line_width(cr, 16);
  setCol(cr, hex(0x9B6DFF));
  cairo_stroke_preserve(cr);
  strokeInk(cr, 3.5);
  circle(cr, c, c, 82);
  strokeInk(cr, 4);
  circle(cr, c, c, 66);
  strokeInk(cr, 3);
  // Starts the arc afresh, since cairo_arc would otherwise join it with a line to any current
  // point. With y up, the angles from 99 to 153 degrees put the glint at the upper left.
  cairo_new_sub_path(cr);
  cairo_arc(cr, c, c, 52, M_PI * 0.55, M_PI * 0.85);
  cairo_set_line_width(cr, 7);
  setCol(cr, {1, 1, 1, 0.75});
  cairo_stroke(cr);
  return cv.finish();
}

Picture xrayTarget() {
  int S = 70;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  circle(cr, c, c, 30);
  // The glow is nearly clear at the circle's radius of 30, as the gradient reaches zero at 32, so
  // hardly any rim shows.
  setPattern(cr, radial(c, c, 2, 32, {{0, {1, 1, 0.6, 1}}, {0.6, {1, 0.6, 0.2, 0.8}}, {1, {1, 0.3, 0.2, 0}}}));
  cairo_fill(cr);
  bool dummy = false;
  (void)dummy;
  std::vector<Corner> b = {{c + 6, c + 26, 2}, {c - 12, c + 2, 2}, {c - 1, c + 2, 1}, {c - 7, c - 26, 2}, {c + 12, c - 2, 2}, {c + 1, c - 2, 1}};
  roundPoly(cr, b);
  fillInk(cr, pal::sun, 3.5);
  return cv.finish();
}

// Cases 1 and 2 shrink the full-size tool shapes, so a change to those shapes shows up here too.
// Any other number than 1 to 3 gives the x-ray lens, which is how tool 4 is reached.
Picture panelIcon(int k) {
  int S = 92;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  switch (k) {
    case 1: screwdriverShape(cr, 38, 10, 0.62); break;
    // At 0.36 the can's top of 232 comes to about 84, plus 4, which fits the 92 square.
    case 2: sprayCanShape(cr, 18, 4, 0.36); break;
    case 3: {  // the cloth on its handle, wiping a shiny clean streak
      cairo_new_sub_path(cr);
      cairo_arc(cr, 46, 40, 36, M_PI * 0.55, M_PI * 0.95);
      cairo_set_line_width(cr, 12);
      setCol(cr, {1, 1, 1, 0.9});
      cairo_stroke(cr);
      cairo_move_to(cr, 44, 46);
      cairo_line_to(cr, 80, 16);
      cairo_set_line_width(cr, 14);
      setCol(cr, pal::ink);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, 8);
      setCol(cr, hex(0x3A86FF));
      cairo_stroke(cr);
      // Covers the start of the handle at (44, 46), so it has to come after the handle's strokes.
      clothShape(cr, 36, 54, 0.55);
      star(cr, 14, 22, 4, 9, 3, 0);
      fillInk(cr, pal::sun, 2);
      star(cr, 70, 74, 4, 7, 2.5, 0);
      fillInk(cr, pal::sun, 2);
      break;
    }
    default: {
      cairo_save(cr);
      cairo_translate(cr, 46, 46);
      cairo_rotate(cr, -M_PI / 4);
      roundRect(cr, -7, -44, 14, 22, 5);
      fillInk(cr, hex(0x9B6DFF), 3.5);
      cairo_restore(cr);
      circle(cr, 42, 50, 28);
      setCol(cr, {0.55, 0.95, 1.0, 0.6});
      // The circle is kept through the fill and the coloured stroke, so glass, ring and ink line
      // all share one path.
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 8);
      setCol(cr, hex(0x9B6DFF));
      cairo_stroke_preserve(cr);
      strokeInk(cr, 2.5);
      cairo_move_to(cr, 30, 50);
      cairo_line_to(cr, 38, 50);
      cairo_line_to(cr, 42, 60);
      cairo_line_to(cr, 46, 40);
      cairo_line_to(cr, 50, 50);
      cairo_line_to(cr, 56, 50);
      strokeInk(cr, 3, hex(0xFF4D5E));
      break;
    }
  }
  return cv.finish();
}

// The head sits at (c, c), so c should be half the side of a square canvas. With y up, the shadow
// slips right and down as lift grows; at lift 0 it still shows as a rim of 2.
void screwHead(cairo_t* cr, double c, double r, double turn, double lift) {
  circle(cr, c + lift * 0.4, c - lift, r + 2);
  setCol(cr, {0.1, 0.05, 0.2, 0.25});
  cairo_fill(cr);
  circle(cr, c, c, r);
  fillInkPattern(cr, radial(c - r * 0.3, c + r * 0.3, 1, r, {{0, hex(0xFFFFFF)}, {1, hex(0xA0ABBE)}}), 3.5);
  for (int i = 0; i < 2; ++i) {
    // Two bars a quarter turn apart make the cross, each reaching 0.6 of the radius to both sides
    // of the centre.
    double a = turn + i * M_PI / 2;
    cairo_move_to(cr, c - std::cos(a) * r * 0.6, c - std::sin(a) * r * 0.6);
    cairo_line_to(cr, c + std::cos(a) * r * 0.6, c + std::sin(a) * r * 0.6);
  }
  strokeInk(cr, 4.5);
}

Picture screw() {
  Canvas cv(40, 40, true);
  screwHead(cv.cr(), 20, 15, 0.3, 0);
  return cv.finish();
}

Picture screwFrame(int f) {
  Canvas cv(48, 48, true);
  screwHead(cv.cr(), 24, 15 + f * 0.4, 0.3 + f * M_PI / 6, f * 0.8);
  return cv.finish();
}

Picture sprayMark(int k) {
  int W = 86, H = 72;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  Col cs[] = {hex(0xFF4D5E), hex(0x7ED957), hex(0xFFC533), hex(0x9B6DFF)};
  // k counts from 1; 0 would give index -1. Above 4 the colours repeat, so 5 is red again.
  Col c = cs[(k - 1) % 4];
  blob(cr, W / 2.0, H / 2.0, 24, 0.35, 12, 500 + k);
  fillInk(cr, c, 3);
  Rng rng(600 + k);
  for (int i = 0; i < 7; ++i) {
    double a = rng.range(0, 2 * M_PI), d = rng.range(28, 36);
    // Droplets scatter on a ring wider than it is high, to suit the 86 by 72 picture. The largest
    // reach is 36 * 0.85 + 5 = 35.6 upwards, just under the half height of 36.
    circle(cr, W / 2.0 + d * std::cos(a) * 1.1, H / 2.0 + d * std::sin(a) * 0.85, rng.range(2.5, 5));
    fillInk(cr, c, 2);
  }
  return cv.finish();
}

Picture wipeMark(int k) {
  int W = 104, H = 70;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  Rng rng(700 + k);
  for (int i = 0; i < 4; ++i) {
    // Streaks are about 11 apart and 12 thick, so neighbours tend to overlap, and being half clear
    // they darken where they do.
    double y = 18 + i * 11 + rng.range(-3, 3);
    cairo_move_to(cr, 14 + rng.range(0, 10), y);
    cairo_curve_to(cr, 40, y + 8, 64, y - 8, 90 - rng.range(0, 10), y + 2);
    cairo_set_line_width(cr, 12);
    setCol(cr, {0.35, 0.28, 0.22, 0.55});
    cairo_stroke(cr);
  }
  blob(cr, W / 2.0, H / 2.0, 22, 0.2, 8, 800 + k);
  setCol(cr, {0.3, 0.24, 0.18, 0.45});
  cairo_fill(cr);
  return cv.finish();
}

// ---------------------------------------------------------------- wiring puzzle (zoom layer)

constexpr double kBoxW = 110, kBoxH = 270;

Picture wireBox(bool front) {
  // drawn as the right-hand box; the left one is the same picture mirrored
  int W = int(kBoxW) + 20, H = int(kBoxH) + 20;
  // The margin of 10 on each side of the front gives the back plate room to stand out. Both
  // pictures have the same size, so they line up when placed on the same point.
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  if (!front) {
    roundRect(cr, 2, 2, W - 4, H - 4, 20);
    fillInk(cr, hex(0x2A2440), kLineMid);
    // Only the first entry names std::pair; the loop takes its element type from it and the others
    // convert. The .0 keeps them all double.
    for (auto [x, y] : {std::pair{16.0, 16.0}, {W - 16.0, 16.0}, {16.0, H - 16.0}, {W - 16.0, H - 16.0}}) {
      circle(cr, x, y, 6);
      fillInk(cr, pal::steel, 2.5);
    }
    return cv.finish();
  }
  double x0 = 10, y0 = 10;
  roundRect(cr, x0, y0, kBoxW, kBoxH, 18);
  fillInkPattern(cr, linear(x0, 0, x0 + kBoxW, 0, {{0, hex(0xFFD93B)}, {1, hex(0xF5A623)}}), kLine);
  for (int i = 0; i < 3; ++i) {
    roundRect(cr, x0 + 22, y0 + 40 + i * 70, kBoxW - 44, 40, 10);
    fillInk(cr, hex(0xFFF4D6), 3.5);
  }
  // a lightning sign
  std::vector<Corner> b = {{x0 + 62, y0 + kBoxH - 20, 2}, {x0 + 40, y0 + kBoxH - 52, 2}, {x0 + 54, y0 + kBoxH - 52, 1},
                           {x0 + 46, y0 + kBoxH - 82, 2}, {x0 + 70, y0 + kBoxH - 46, 2}, {x0 + 56, y0 + kBoxH - 46, 1}};
  // Drawn after the slots because it overlaps the top one: the sign starts at y 198 and that slot
  // ends at 230.
  roundPoly(cr, b);
  fillInk(cr, hex(0xFF4D5E), 3);
  return cv.finish();
}

// The three wires differ by colour, by the pattern along the cable (plain, bands, dots) and by the
// shape of the tag on each end (circle, square, triangle), so a child who cannot tell red from
// green still pairs the ends.
const Col kWireCol[3] = {hex(0xFF4D5E), hex(0x3A86FF), hex(0x7ED957)};

// Strokes the path the caller has just built and always uses it up. For the plain wire the path is
// dropped, so that it cannot leak into the next shape.
void cablePattern(cairo_t* cr, int wire) {
  if (wire == 1) {  // white bands
    double dash[] = {6, 10};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 13);
    // Square ends keep each band 6 long. Round ends would add 6.5 at both ends, 19 in a period of
    // 16, and the gaps would close.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  } else if (wire == 2) {  // white dots
    // A dash of no length with round caps paints a dot as wide as the line: 7 across, one every
    // 14. With butt caps nothing would appear.
    double dash[] = {0, 14};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  } else {
    cairo_new_path(cr);
    return;
  }
  setCol(cr, {1, 1, 1, 0.9});
  cairo_stroke(cr);
  // The dash stays set on the context until it is cleared, and would break up the strokes that
  // follow.
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

// Wire 0 gets a circle, 1 a square of 25.5 and anything else a triangle, but the colour lookup
// allows only 0 to 2.
void wireTag(cairo_t* cr, int wire, double x, double y) {
  const double r = 15;
  if (wire == 0) circle(cr, x, y, r);
  else if (wire == 1) roundRect(cr, x - r * 0.85, y - r * 0.85, r * 1.7, r * 1.7, 3);
  else {
    std::vector<Corner> tri = {{x, y + r * 1.05, 2}, {x + r, y - r * 0.75, 2}, {x - r, y - r * 0.75, 2}};
    roundPoly(cr, tri);
  }
  fillInk(cr, kWireCol[wire], 4);
}

// Four points make a curve; any other number draws a straight line between the first two, so at
// least two are needed. The layers go from wide to narrow: 20 of ink, 13 of colour, 4 of shine,
// then the pattern, whose bands match the 13.
void cable(cairo_t* cr, const std::vector<Pt>& pts, Col c, int wire) {
  auto path = [&] {
    cairo_move_to(cr, pts[0].x, pts[0].y);
    if (pts.size() == 4) cairo_curve_to(cr, pts[1].x, pts[1].y, pts[2].x, pts[2].y, pts[3].x, pts[3].y);
    else cairo_line_to(cr, pts[1].x, pts[1].y);
  };
  path();
  cairo_move_to(cr, pts[0].x, pts[0].y);
  if (pts.size() == 4) cairo_curve_to(cr, pts[1].x, pts[1].y, pts[2].x, pts[2].y, pts[3].x, pts[3].y);
  else cairo_line_to(cr, pts[1].x, pts[1].y);
  cairo_set_line_width(cr, 20);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 13);
  setCol(cr, c);
  cairo_stroke_preserve(cr);
  cairo_new_path(cr);
  path();
  cairo_set_line_width(cr, 4);
  setCol(cr, lighter(c, 0.5));
  cairo_translate(cr, 0, 3);
  cairo_stroke(cr);
  cairo_translate(cr, 0, -3);
  // the pattern over the shine, so nothing hides it
  path();
  cablePattern(cr, wire);
}

void copperTip(cairo_t* cr, double x, double y, bool pointsRight) {
  // The sign mirrors the strands for the other side. They fan from 4 to 7 off the middle, and the
  // middle one is longest, 22 against 16.
  double k = pointsRight ? 1 : -1;
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, x, y - 4 + i * 4);
    cairo_line_to(cr, x + k * (16 + (i % 2) * 6), y - 7 + i * 7);
  }
  cairo_set_line_width(cr, 4);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 2.5);
  setCol(cr, hex(0xF5A623));
  cairo_stroke(cr);
}

// Wire pictures are drawn in zoom-layer coordinates inside a window centred on their place.
// An end runs from the box's outer side to its copper tip, 24 units in from the picture's edge,
// with its tag 30 units back from the tip. The tag is what the child pairs the ends by, so it
// keeps clear of the box's front, which is drawn over the ends: an end placed close to its box
// gets a wider picture and a longer cable out of the box.
Picture wireEnd(int i, bool left) {
  constexpr double kEdgeToTip = 24, kTipToTag = 30, kTagHalf = 17, kTagGap = 10;
  Pt at = left ? kWireLeft[i] : kWireRight[i];
  double outer = left ? kBoxLeft.x - kBoxW / 2 : kBoxRight.x + kBoxW / 2;
  double inner = left ? kBoxLeft.x + kBoxW / 2 + kLine / 2 : kBoxRight.x - kBoxW / 2 - kLine / 2;
  double clearOfBox = kEdgeToTip + kTipToTag + kTagHalf + kTagGap + (left ? inner - at.x : at.x - inner);
  double halfW = std::max(std::abs(at.x - outer), clearOfBox), halfH = 22;
  int W = int(std::ceil(2 * halfW)), H = int(2 * halfH);
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  cairo_translate(cr, W / 2.0 - at.x, H / 2.0 - at.y);
  double tip = left ? at.x + halfW - kEdgeToTip : at.x - halfW + kEdgeToTip;
  // nothing past the box's outer side, where the cable's round end would show
  cairo_rectangle(cr, left ? outer : outer - 2 * halfW, at.y - halfH, 2 * halfW, 2 * halfH);
  cairo_clip(cr);
  cable(cr, {{outer, at.y}, {tip, at.y}}, kWireCol[i], i);
  copperTip(cr, tip, at.y, left);
  wireTag(cr, i, left ? tip - kTipToTag : tip + kTipToTag, at.y);
  return cv.finish();
}

Picture wireFull(int i) {
  // The cable runs between the box centres, l and r give the heights of its ends, and c is the
  // point the picture must be centred on.
  Pt l = kWireLeft[i], r = kWireRight[i], c = kWireFull[i];
  double x0 = kBoxLeft.x, x1 = kBoxRight.x;
  // a gentle curve; the third wire sags so its picture's centre sits lower
  double sag = i == 2 ? -70 : 0;
  // Takes the farthest of both ends and the lowest point of the sag. With both control points
  // moved by sag, the middle of the curve moves by 0.75 of it: -70 gives -52.5. The extra 14
  // covers half the cable's thickness of 20.
  double halfH = std::max({std::abs(l.y - c.y), std::abs(r.y - c.y), std::abs(c.y - (std::min(l.y, r.y) + sag * 0.75))}) + 14;
  // Doubling the longer side keeps c in the middle even when it is not halfway between the boxes.
  int W = int(2 * std::max(c.x - x0, x1 - c.x)) + 2, H = int(2 * halfH);
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  cairo_translate(cr, W / 2.0 - c.x, H / 2.0 - c.y);
  // Each control point lies 220 in from its end, at that end's height plus the sag, so without sag
  // the cable leaves both boxes level.
  cable(cr, {{x0, l.y}, {x0 + 220, l.y + sag}, {x1 - 220, r.y + sag}, {x1, r.y}}, kWireCol[i], i);
  // a little glow to say "fixed"
  for (int s = 0; s < 3; ++s) {
    double t = 0.3 + s * 0.2;
    // The stars follow the straight line between the ends, lowered by 0.6 of the sag and then
    // raised by 22 to clear the cable.
    double x = x0 + (x1 - x0) * t, y = l.y + (r.y - l.y) * t + sag * 0.6 + 22;
    star(cr, x, y, 4, 9, 3, 0);
    setCol(cr, pal::sun);
    cairo_fill(cr);
  }
  return cv.finish();
}

Picture zoomPanel() {
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  setPattern(cr, radial(700, 430, 50, 900, {{0, hex(0x3A4A8A)}, {1, hex(0x151A38)}}));
  cairo_paint(cr);
  for (double x = stageStart(50); x < kScreenRight; x += 50) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, kScreenH);
  }
  for (int y = 0; y < kScreenH; y += 50) {
    cairo_move_to(cr, kScreenLeft, y);
    cairo_line_to(cr, kScreenRight, y);
  }
  cairo_set_line_width(cr, 1.5);
  setCol(cr, {0.6, 0.8, 1, 0.12});
  cairo_stroke(cr);
  // the board behind the boxes (design rectangle centred)
  double bx = 700 - 460, by = 430 - 230;
  roundRect(cr, bx, by, 920, 460, 40);
  fillInkPattern(cr, linear(0, by, 0, by + 460, {{0, hex(0x5A6AA8)}, {1, hex(0x3B477E)}}), kLine);
  for (auto [x, y] : {std::pair{bx + 30, by + 30}, {bx + 890, by + 30}, {bx + 30, by + 430}, {bx + 890, by + 430}}) {
    circle(cr, x, y, 10);
    fillInk(cr, pal::steel, 3);
  }
  return cv.finish();
}

}  // namespace

void station3Jobs(Jobs& jobs) {
  jobs.push_back({"station3.bg", [](Output& out) {
                    out.picture("View_3_bg_1.png", benchOverlay());
                    out.picture("View_3_bg_2.png", wallBg());
                    out.picture("View_3_bg_3.png", lampOverlay());
                    out.picture("View_3_Zoom_Panel.png", zoomPanel());
                  },
                  5});
  jobs.push_back({"station3.part", [](Output& out) {
                    out.picture("View_3_Car_Engage.png", carPart());
                    out.picture("View_3_Car_Engage_2.png", hiddenPart());
                    out.picture("View_3_Screw_Main.png", screw());
                    for (int f = 1; f <= 6; ++f) out.picture("View_3_Screw_Ani_" + std::to_string(f) + ".png", screwFrame(f - 1));
                    for (int k = 1; k <= gamedata::kSprayMarkCount; ++k)
                      out.picture("View_3_Spray_Dart_" + std::to_string(k) + ".png", sprayMark(k));
                    for (int k = 1; k <= gamedata::kWipeMarkCount; ++k)
                      out.picture("View_3_Zadu_Dart_" + std::to_string(k) + ".png", wipeMark(k));
                  }});
  jobs.push_back({"station3.tools", [](Output& out) {
                    out.picture("View_3_Move_Obj_1.png", screwdriver());
                    out.picture("View_3_Move_Obj_2.png", sprayCan());
                    out.picture("View_3_Move_Obj_3.png", wiper());
                    out.picture("View_3_Move_Obj_4.png", xrayTool());
                    out.picture("View_3_Move_Obj_2_1.png", sprayCloud(0));
                    out.picture("View_3_Move_Obj_2_2.png", sprayCloud(1));
                    out.picture("View_3_Move_Obj_4_1.png", xrayTarget());
                    for (int k = 1; k <= gamedata::kStation3ToolCount; ++k)
                      out.picture("View_3_Panel_Obj_" + std::to_string(k) + ".png", panelIcon(k));
                  }});
  jobs.push_back({"station3.wires", [](Output& out) {
                    out.picture("View_3_Wire_Box_Back.png", wireBox(false));
                    out.picture("View_3_Wire_Box_Front.png", wireBox(true));
                    for (int i = 0; i < 3; ++i) {
                      std::string k = std::to_string(i + 1);
                      out.picture("View_3_Zoom_Wire_Left_" + k + ".png", wireEnd(i, true));
                      out.picture("View_3_Zoom_Wire_Right_" + k + ".png", wireEnd(i, false));
                      out.picture("View_3_Zoom_Wire_Full_" + k + ".png", wireFull(i));
                    }
                  }});
}

}  // namespace ag
