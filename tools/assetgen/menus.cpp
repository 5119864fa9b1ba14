// Splash and loading screen, main menu, car selection, and the buttons every screen shares.
#include <cmath>
#include <cstdio>

#include "cars.hpp"
#include "draw.hpp"
#include "gen.hpp"

namespace ag {
namespace {

// ---------------------------------------------------------------- backgrounds (y down)

// Rolling hills from one edge of a full-screen picture to the other.
void hills(cairo_t* cr, double y, double amp, double period, double phase, Col c) {
  // The outline starts and ends beyond both screen edges and closes 2000 rows down, so the ink on
  // its sides and bottom stays out of view and only the crest line shows.
  double x0 = kScreenLeft - 10, x1 = kScreenRight + 10;
  cairo_move_to(cr, x0, y + 2000);
  // The sine is mapped to 0..1, so the ridge moves between y and y - amp: with y 640 and amp 60,
  // between rows 640 and 580. The period is the length of one wave, and the phase is a fraction of
  // a wave, so 0.1 shifts it by 36 degrees.
  for (double x = x0; x <= x1 + 10; x += 10) cairo_line_to(cr, x, y - amp * (0.5 + 0.5 * std::sin((x / period + phase) * 2 * M_PI)));
  cairo_line_to(cr, x1 + 10, y + 2000);
  cairo_close_path(cr);
  setPattern(cr, linear(0, y - amp, 0, y + 300, {{0, lighter(c, 0.15)}, {1, darker(c, 0.15)}}));
  cairo_fill_preserve(cr);
  strokeInk(cr, 5);
}

Picture splashBg() {
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  skyGradient(cr, kScreenH, hex(0x5EC8FF), hex(0xCFF1FF));
  sunburst(cr, 560, 330, 1100, 24, {1, 1, 1, 0.35}, {1, 1, 1, 0.0});
  cloud(cr, -40, 250, 50);
  cloud(cr, 200, 140, 70);
  cloud(cr, 760, 110, 55);
  cloud(cr, 1180, 200, 80);
  cloud(cr, 1460, 100, 55);
  // The far ridge goes first, on rows 580 to 640, and the near one covers its foot on rows 680 to
  // 720.
  hills(cr, 640, 60, 700, 0.1, pal::grass);
  hills(cr, 720, 40, 520, 0.6, pal::grassDeep);
  // a little garage on the hill
  roundRect(cr, 640, 520, 220, 150, 14);
  // The garage ends at row 670. Around x 750 the far ridge is near row 584 and the near one near
  // row 695, so the house stands on the far hill and is not cut by the near one. Moving a hill's
  // phase can break this.
  fillInkShaded(cr, hex(0xFFF4D6), 520, 670);
  cairo_move_to(cr, 620, 530);
  cairo_line_to(cr, 750, 450);
  cairo_line_to(cr, 880, 530);
  cairo_close_path(cr);
  fillInkShaded(cr, pal::red, 450, 530);
  roundRect(cr, 680, 580, 140, 90, 10);
  fillInk(cr, hex(0x8FA3C8));
  // Three slat lines at rows 602, 624 and 646, each ending 4 inside the door. They form one path
  // and are inked by the single stroke after the loop.
  for (int i = 1; i < 4; ++i) {
    cairo_move_to(cr, 684, 580 + i * 22);
    cairo_line_to(cr, 816, 580 + i * 22);
  }
  strokeInk(cr, 3);
  return cv.finish();
}

Picture menuBg() {
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  skyGradient(cr, kScreenH, hex(0x7AD3FF), hex(0xE6F8FF));
  cloud(cr, -60, 230, 50, 0.95);
  cloud(cr, 160, 170, 60, 0.95);
  cloud(cr, 1250, 120, 70, 0.95);
  cloud(cr, 980, 260, 45, 0.9);
  cloud(cr, 1520, 210, 50, 0.9);
  // soft town skyline, left to right; the houses past the stage's ends have numbers of their own
  Rng rng(7), sides(8);
  // The seeds are fixed, so every run, and the 1x and 2x drawings alike, get the same town. Houses
  // 0 to 15 use one stream and those outside it the other, so a change in the number of outer
  // houses leaves the middle of the town as it is.
  for (int i = -3; i < 19; ++i) {
    Rng& r = i >= 0 && i < 16 ? rng : sides;
    // Each house takes three numbers in a fixed order: width, height, colour. One more or one
    // fewer would change all later houses of that stream. The step of 92 is wider than the widest
    // house, 90, so the boxes do not overlap.
    double x = i * 92 - 20, bw = r.range(60, 90), bh = r.range(120, 260);
    roundRect(cr, x, 640 - bh, bw, bh + 40, 10);
    Col c = mix(hex(0xB9D9F5), hex(0xF5D0E6), r.uni());
    fillInk(cr, c, 4);
    // Window rows start 20 under the roof and repeat every 34 down to row 610. A house 120 high
    // has its roof at 520 and gets rows 540, 574 and 608; one 260 high gets seven.
    for (double wy = 660 - bh; wy < 610; wy += 34) {
      roundRect(cr, x + 14, wy, bw - 28, 16, 5);
      setCol(cr, {1, 1, 1, 0.7});
      cairo_fill(cr);
    }
  }
  // grass and the road the car drives on (the car's wheels stand near design y 20)
  cairo_rectangle(cr, kScreenLeft - 10, 620, kScreenW + 20, 60);
  // The houses reach down to row 680, so this strip has to come after them: it hides their lower
  // edges from row 620 on.
  fillInkShaded(cr, pal::grass, 620, 680, 5);
  cairo_rectangle(cr, kScreenLeft, 680, kScreenW, 200);
  setPattern(cr, linear(0, 680, 0, 860, {{0, hex(0x8A8F9E)}, {1, hex(0x5E6372)}}));
  cairo_fill(cr);
  // An ink band on rows 676 to 684 covers the seam at row 680 where grass and road meet.
  cairo_rectangle(cr, kScreenLeft, 676, kScreenW, 8);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  // Dashes of 80 on a step of 140 leave gaps of 60.
  for (double x = stageStart(140, 20); x < kScreenRight; x += 140) {
    roundRect(cr, x, 790, 80, 12, 6);
    setCol(cr, pal::white);
    cairo_fill(cr);
  }
  return cv.finish();
}

Picture showroomBg() {
  Canvas cv(kScreenW, kScreenH);
  cairo_t* cr = stage(cv);
  // wall with soft stripes
  setPattern(cr, linear(0, 0, 0, 600, {{0, hex(0xFFE9B8)}, {1, hex(0xFFD28A)}}));
  cairo_paint(cr);
  // The stripes are 60 wide on a step of 120. They run to row 640, past the wall's end at 600, and
  // the floor painted later hides the rest.
  for (double x = stageStart(120); x < kScreenRight; x += 120) {
    cairo_rectangle(cr, x, 0, 60, 640);
    setCol(cr, {1, 1, 1, 0.18});
    cairo_fill(cr);
  }
  // bunting, whole on every frame shape: below the top of a 16:9 frame (row 110)
  double line = rowFor(640) + 12;
  // The flags are 64 wide on a step of 82, which leaves 18 of bare string between two of them. The
  // first starts at x -164 and the last ends at 1704.
  for (int i = -2; i < 21; ++i) {
    double x = i * 82;
    cairo_move_to(cr, x, line);
    cairo_line_to(cr, x + 64, line);
    cairo_line_to(cr, x + 32, line + 50);
    cairo_close_path(cr);
    Col cs[] = {pal::red, pal::sun, pal::blue, pal::grass, pal::pink};
    // The 10 is added because i starts at -2 and the remainder of a negative number is negative in
    // C++, which would index before the array. For i = -2 the result is 8 % 5 = 3, the grass
    // colour.
    fillInk(cr, cs[(i + 10) % 5], 3.5);
  }
  // The string is drawn after the flags so that it lies over their upper edges.
  cairo_move_to(cr, kScreenLeft, line);
  cairo_line_to(cr, kScreenRight, line);
  strokeInk(cr, 4);
  // spotlight on the stage where the cars stand
  ellipse(cr, 700, 430, 520, 300);
  setPattern(cr, radial(700, 430, 20, 520, {{0, {1, 1, 1, 0.55}}, {1, {1, 1, 1, 0}}}));
  cairo_fill(cr);
  // floor: the cars stand at design y 100 (row 650 here), their wheels on the round stage
  cairo_rectangle(cr, kScreenLeft, 600, kScreenW, 260);
  setPattern(cr, linear(0, 600, 0, 860, {{0, hex(0xC9A27A)}, {1, hex(0x9C7450)}}));
  cairo_fill(cr);
  // Each floor line runs 220 to the left on its way down, from x + 100 to x - 120. The loop
  // therefore starts and ends 200 beyond the screen, so that both lower corners are covered too.
  for (double x = stageStart(110, -200); x < kScreenRight + 200; x += 110) {
    cairo_move_to(cr, x + 100, 600);
    cairo_line_to(cr, x - 120, 860);
  }
  strokeInk(cr, 2.5, {0.16, 0.12, 0.24, 0.25});
  // This band, on rows 596 to 604, hides the seam between wall and floor.
  cairo_rectangle(cr, kScreenLeft - 10, 596, kScreenW + 20, 8);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  // round stage under the car
  ellipse(cr, 700, 690, 430, 62);
  fillInkShaded(cr, hex(0xE1E7F0), 628, 752, 5);
  // The lighter top is smaller and sits 8 rows higher than the disc under it, which leaves a
  // thicker rim in front and makes the stage look raised.
  ellipse(cr, 700, 682, 390, 48);
  setCol(cr, {1, 1, 1, 0.5});
  cairo_fill(cr);
  return cv.finish();
}

// ---------------------------------------------------------------- titles

Picture title(int w, int h) {
  // Heights are shares of h while the side insets are fixed, so one drawing serves both title
  // sizes. At h = 230 the ribbon spans about rows 32 to 198, and its corner radius of 69 stays
  // under half of its height.
  Canvas cv(w, h);
  cairo_t* cr = cv.cr();
  // a ribbon badge behind the letters
  roundRect(cr, 18, h * 0.14, w - 36, h * 0.72, h * 0.3);
  fillInkPattern(cr, linear(0, h * 0.14, 0, h * 0.86, {{0, hex(0xFF7EB6)}, {1, hex(0xE8407F)}}), kLine);
  roundRect(cr, 30, h * 0.18, w - 60, h * 0.64, h * 0.26);
  cairo_set_line_width(cr, 3);
  const double dash[] = {10, 8};
  cairo_set_dash(cr, dash, 2, 0);
  setCol(cr, {1, 1, 1, 0.7});
  cairo_stroke(cr);
  // A dash pattern stays set in the cairo context. Without this reset, strokes made later for the
  // letters and stars could come out dashed.
  cairo_set_dash(cr, nullptr, 0, 0);
  titleText(cr, w / 2.0, h / 2.0, h * 0.3, w - 90);
  // Star positions are shares of the width and height, but sizes are shares of the height alone,
  // so the stars keep their shape at any proportion. Only the first entry spells out its type,
  // which the others take over.
  for (auto [x, y, s] : {std::tuple{0.06, 0.2, 0.09}, {0.93, 0.16, 0.08}, {0.95, 0.8, 0.06}, {0.04, 0.82, 0.06}}) {
    star(cr, w * x, h * y, 5, h * s, h * s * 0.45, -90, 0.12);
    fillInk(cr, pal::sun, 3.5);
  }
  return cv.finish();
}

// ---------------------------------------------------------------- loading screen character

Picture character(bool eyesClosedOnly) {
  // A cheerful little mechanic. In node coordinates the eyes sit at (208, 452).
  const Col skin = hex(0xFFD2A8), overall = hex(0x3A86FF), shirt = hex(0xFFD93B);
  // Both pictures are built from this one point, so the closed lids and the open eyes move
  // together. The body below uses fixed numbers and does not follow.
  const double ex = kCharEyes.x, ey = kCharEyes.y;
  if (eyesClosedOnly) {
    int W = 124, H = 60;
    Canvas cv(W, H, true);
    cairo_t* cr = cv.cr();
    // Puts the midpoint between the eyes at the centre of the small canvas. With the eyes at (208,
    // 452) the shift is (-146, -422), and the left eye at x 178 lands on 32, where its patch spans
    // 8 to 56.
    double ox = W / 2.0 - ex, oy = H / 2.0 - ey;  // character -> overlay
    cairo_translate(cr, ox, oy);
    for (double dx : {-30.0, 30.0}) {
      // The skin patch of 24 by 25 is laid over the white of the open eye, which is 20 by 24. A
      // larger eye in the full figure needs a larger patch here.
      ellipse(cr, ex + dx, ey, 24, 25);
      setCol(cr, skin);
      cairo_fill(cr);
      cairo_new_sub_path(cr);
      // y runs up on this canvas, so going the negative way from -0.3 passes -90 degrees, the
      // lowest point, and the lid hangs down in a curve. cairo_arc would take the long way over
      // the top.
      cairo_arc_negative(cr, ex + dx, ey + 4, 16, -0.3, -M_PI + 0.3);
      strokeInk(cr, 5);
    }
    return cv.finish();
  }
  int W = 440, H = 600;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  double fx = ex, fy = ey - 10;  // face centre
  // legs and boots
  for (double lx : {150.0, 262.0}) {
    roundRect(cr, lx - 40, 30, 80, 170, 30);
    // The two numbers are the top and bottom of the shaded span, top first. As y runs up here, the
    // larger one comes first, unlike in the backgrounds.
    fillInkShaded(cr, overall, 200, 30);
    ellipse(cr, lx + 8, 34, 58, 30);
    fillInkShaded(cr, hex(0x7A4A2A), 64, 4);
  }
  // body: shirt and overalls with a pocket
  roundRect(cr, 96, 150, 224, 210, 80);
  // The body starts at y 150 and the legs reach 200, so painting it after them hides where they
  // join.
  fillInkShaded(cr, shirt, 360, 150);
  roundRect(cr, 116, 150, 184, 150, 40);
  fillInkShaded(cr, overall, 300, 150);
  roundRect(cr, 176, 200, 64, 50, 12);
  fillInk(cr, lighter(overall, 0.2), 4);
  for (double bx : {140.0, 276.0}) {
    circle(cr, bx, 290, 10);
    fillInk(cr, pal::sun, 3);
  }
  // arm waving with a big wrench
  cairo_move_to(cr, 300, 320);
  cairo_curve_to(cr, 350, 330, 380, 380, 384, 430);
  // A limb is one curve stroked twice: 44 wide in ink, then 34 wide in the shirt's colour, which
  // leaves 5 of ink on each side. The preserving stroke keeps the path for the second pass. The
  // shirt already lies behind the start, and the hand painted later covers the end.
  cairo_set_line_width(cr, 44);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 34);
  setCol(cr, shirt);
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, 390, 470);
  // The wrench is drawn upright around its own origin and tilted as a whole; with y up, the
  // negative angle leans its head to the right.
  cairo_rotate(cr, -0.35);
  roundRect(cr, -13, -80, 26, 130, 12);
  fillInkShaded(cr, hex(0xD7E1EE), 50, -80);
  circle(cr, 0, 62, 30);
  fillInkShaded(cr, hex(0xD7E1EE), 90, 30);
  roundRect(cr, -11, 62, 22, 40, 6);
  // The jaw is cut by erasing to transparent. This removes whatever was painted at that place
  // before, so the wrench comes ahead of the hand and the head, and the operator must return to
  // OVER or the next fills would erase as well.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_restore(cr);
  circle(cr, 384, 430, 26);
  fillInk(cr, skin, 5);
  // other arm on the hip
  cairo_move_to(cr, 110, 320);
  cairo_curve_to(cr, 60, 300, 56, 250, 90, 220);
  cairo_set_line_width(cr, 44);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 34);
  setCol(cr, shirt);
  cairo_stroke(cr);
  circle(cr, 96, 218, 24);
  fillInk(cr, skin, 5);
  // head
  circle(cr, fx - 96, fy, 24);
  // The ears reach 120 from the face centre and the head has radius 100. Painted after them, the
  // head covers their inner part and leaves 20 showing on each side.
  fillInk(cr, skin, 5);
  circle(cr, fx + 96, fy, 24);
  fillInk(cr, skin, 5);
  circle(cr, fx, fy, 100);
  fillInkPattern(cr, radial(fx - 30, fy + 40, 10, 110, {{0, lighter(skin, 0.3)}, {1, darker(skin, 0.05)}}), kLine);
  // cap
  cairo_new_sub_path(cr);
  // With y up, the sweep from 0.05 to pi - 0.05 goes over the top. Closing the path draws the flat
  // lower edge, about 39 above the face centre, and the visor then covers its right part.
  cairo_arc(cr, fx, fy + 34, 104, 0.05, M_PI - 0.05);
  cairo_close_path(cr);
  fillInkShaded(cr, pal::red, fy + 140, fy + 34);
  roundRect(cr, fx - 10, fy + 24, 150, 26, 12);
  fillInk(cr, darker(pal::red, 0.15), 5);
  circle(cr, fx, fy + 100, 26);
  fillInk(cr, pal::white, 4);
  // A point at 90 degrees is upright here because y runs up; the stars on the y-down canvases use
  // -90 for the same look.
  star(cr, fx, fy + 100, 5, 16, 7, 90);
  fillInk(cr, pal::sun, 2.5);
  // hair tufts
  for (double hx : {-84.0, -60.0}) {
    ellipse(cr, fx + hx, fy + 24, 16, 12);
    fillInk(cr, hex(0x7A4A2A), 3.5);
  }
  // eyes (the closed-eyes overlay covers these)
  for (double dx : {-30.0, 30.0}) {
    ellipse(cr, ex + dx, ey, 20, 24);
    fillInk(cr, pal::white, 4.5);
    circle(cr, ex + dx + 3, ey - 2, 11);
    setCol(cr, pal::ink);
    cairo_fill(cr);
    circle(cr, ex + dx + 7, ey + 4, 4);
    setCol(cr, pal::white);
    cairo_fill(cr);
  }
  // nose, cheeks, smile
  ellipse(cr, fx, fy - 28, 12, 9);
  fillInk(cr, darker(skin, 0.12), 3);
  for (double dx : {-60.0, 60.0}) {
    ellipse(cr, fx + dx, fy - 40, 16, 10);
    setCol(cr, {1, 0.45, 0.5, 0.5});
    cairo_fill(cr);
  }
  cairo_new_sub_path(cr);
  // The arc passes through its lowest point at fy - 74, and closing it gives the mouth a flat
  // upper edge at about fy - 45. The tongue, centred at fy - 66 and 8 high each way, ends at that
  // lowest point.
  cairo_arc_negative(cr, fx, fy - 30, 44, -0.35, -M_PI + 0.35);
  cairo_close_path(cr);
  fillInk(cr, hex(0xB33A4A), 5);
  ellipse(cr, fx, fy - 66, 20, 8);
  setCol(cr, hex(0xFF8FA0));
  cairo_fill(cr);
  return cv.finish();
}

// Draws the empty trough or the filled bar. Both use the same size and outline, so the filled one
// fits exactly over the trough.
Picture loadingBar(bool fill) {
  int W = 440, H = 54;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // The radius is half of the inner height, 23 of 46, which makes the ends full half circles.
  roundRect(cr, 4, 4, W - 8, H - 8, (H - 8) / 2.0);
  if (!fill) {
    fillInkPattern(cr, linear(0, 4, 0, H - 4, {{0, hex(0x2B2F4A)}, {1, hex(0x4A5274)}}), kLine);
    return cv.finish();
  }
  cairo_save(cr);
  // The clip keeps the stripes and the gloss within the round ends, and the preserved path is used
  // again by the fill below.
  cairo_clip_preserve(cr);
  setPattern(cr, linear(0, 4, 0, H - 4, {{0, hex(0xB8F56A)}, {0.5, hex(0x5CD23A)}, {1, hex(0x2E9E2A)}}));
  cairo_fill(cr);
  // Slanted stripes, 18 wide on a step of 36, that lean 30 to the right towards the top. The first
  // starts at -40, so its upper end still enters the bar from the left. They are gathered in one
  // path and filled once.
  for (int x = -40; x < W; x += 36) {
    cairo_move_to(cr, x, H);
    cairo_line_to(cr, x + 18, H);
    cairo_line_to(cr, x + 48, 0);
    cairo_line_to(cr, x + 30, 0);
    cairo_close_path(cr);
  }
  setCol(cr, {1, 1, 1, 0.25});
  cairo_fill(cr);
  gloss(cr, W / 2.0, 15, W / 2.0 - 24, 6, 0.55);
  cairo_restore(cr);
  // The outline is drawn after the clip is lifted; inside it, the outer half of the line would be
  // cut off.
  roundRect(cr, 4, 4, W - 8, H - 8, (H - 8) / 2.0);
  strokeInk(cr, kLine);
  return cv.finish();
}

// The bounce lifts only the body and the lamp. The wheels stay at y + 4, so the car rocks on its
// springs while touching the road.
void miniCar(cairo_t* cr, double x, double y, double turn, double bounce) {
  // a tiny cartoon car, y down
  double by = y - bounce;
  roundRect(cr, x - 80, by - 40, 160, 44, 18);
  fillInkShaded(cr, pal::orange, by - 40, by + 4, 5);
  cairo_move_to(cr, x - 50, by - 38);
  cairo_curve_to(cr, x - 40, by - 80, x + 30, by - 80, x + 44, by - 38);
  cairo_close_path(cr);
  fillInkShaded(cr, pal::orange, by - 80, by - 38, 5);
  cairo_move_to(cr, x - 34, by - 42);
  cairo_curve_to(cr, x - 26, by - 68, x + 20, by - 68, x + 30, by - 42);
  cairo_close_path(cr);
  fillInk(cr, hex(0x9FE3FF), 3.5);
  circle(cr, x + 72, by - 22, 7);
  fillInk(cr, hex(0xFFF3A6), 3);
  for (double wx : {x - 46, x + 46}) {
    circle(cr, wx, y + 4, 20);
    fillInk(cr, hex(0x2A2634), 4.5);
    circle(cr, wx, y + 4, 9);
    fillInk(cr, pal::steel, 3);
    cairo_move_to(cr, wx, y + 4);
    // One spoke shows the turn. With y down, a growing angle turns clockwise, which is rolling
    // forward for a car that faces right.
    cairo_line_to(cr, wx + 15 * std::cos(turn), y + 4 + 15 * std::sin(turn));
    strokeInk(cr, 3.5);
  }
}

Picture loadingFrame(int f) {
  int W = 240, H = 140;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // One height for each frame, so f must lie between 0 and 3.
  double bounce[] = {0, 5, 8, 4};
  // exhaust puffs growing and fading behind the car
  for (int i = 0; i < 3; ++i) {
    // Each puff goes through four stages, with radii 8, 13, 18 and 23 and opacities from 0.9 down
    // to 0.3. The remainder sends it back to the first stage: in frame 3 puff 0 is at its largest
    // and puff 1 is small again.
    double s = 8 + ((i + f) % 4) * 5;
    circle(cr, 32 - i * 12 - f * 2, 100 - i * 10 - f * 2, s);
    setCol(cr, {1, 1, 1, 0.9 - 0.2 * ((i + f) % 4)});
    cairo_fill_preserve(cr);
    strokeInk(cr, 3, {0.16, 0.12, 0.24, 0.6});
  }
  // A quarter turn per frame brings the wheel back to its start after four frames, so the loop
  // closes without a jump.
  miniCar(cr, 140, 112, f * M_PI / 2, bounce[f]);
  return cv.finish();
}

// ---------------------------------------------------------------- main menu car

constexpr int kMenuCarW = 660, kMenuCarH = 440;
// The top of the door in the car's coordinates: the boy shows above it.
double doorTop(double x) { return 228 + 0.0 * x; }

// Only lays down the path, front to the right and y up; the caller fills, clips or strokes it.
// menuCar uses it for all of these, so the paint, the stripes and the outline keep the same edge.
void menuCarBody(cairo_t* cr) {
  std::vector<Corner> body = {{30, 40, 20}, {18, 150, 30}, {40, 270, 40}, {150, 282, 30}, {240, 236, 24}, {470, 236, 20},
                              {600, 212, 50}, {646, 150, 30}, {642, 40, 20}};
  roundPoly(cr, body);
}

Picture menuCar() {
  Canvas cv(kMenuCarW, kMenuCarH, true);
  cairo_t* cr = cv.cr();
  // The arches are 9 wider than the wheel, which leaves a gap around the separate wheel picture.
  double R = kMenuWheelRadius + 9;
  // seat back behind the boy
  roundRect(cr, 236, 220, 70, 120, 26);
  fillInkShaded(cr, hex(0x5E3A8A), 340, 220);
  // steering column
  cairo_move_to(cr, 400, 230);
  cairo_line_to(cr, 430, 300);
  strokeInk(cr, 9);
  // The body is painted on a layer of its own because the wheel arches are erased with CLEAR. Done
  // directly on the canvas, that would erase the seat and the steering column too wherever they
  // crossed an arch.
  cairo_push_group(cr);
  menuCarBody(cr);
  setPattern(cr, linear(0, 40, 0, 282, {{0, hex(0xC22A3A)}, {0.5, hex(0xFF4D5E)}, {1, hex(0xFF8A94)}}));
  cairo_fill(cr);
  cairo_save(cr);
  menuCarBody(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 140, kMenuCarW, 26);
  setCol(cr, pal::white);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 134, kMenuCarW, 5);
  setCol(cr, pal::sun);
  cairo_fill(cr);
  gloss(cr, 360, 215, 200, 10, 0.5);
  cairo_restore(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  circle(cr, kMenuWheelFront.x, kMenuWheelFront.y, R);
  circle(cr, kMenuWheelBack.x, kMenuWheelBack.y, R);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_save(cr);
  // Under the even-odd rule a point inside a circle is enclosed twice and so falls outside the
  // clip. The body outline is thus inked everywhere except across the wheel openings. The restore
  // afterwards also brings back the fill rule.
  cairo_rectangle(cr, -10, -10, kMenuCarW + 20, kMenuCarH + 20);
  circle(cr, kMenuWheelFront.x, kMenuWheelFront.y, R);
  circle(cr, kMenuWheelBack.x, kMenuWheelBack.y, R);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  menuCarBody(cr);
  strokeInk(cr, kLine);
  cairo_restore(cr);
  // Clipping to the body keeps just the part of each wheel circle that cuts into it, so the arch
  // gets its edge and no ink hangs below the car.
  cairo_save(cr);
  menuCarBody(cr);
  cairo_clip(cr);
  for (Pt w : {kMenuWheelFront, kMenuWheelBack}) {
    circle(cr, w.x, w.y, R);
    strokeInk(cr, kLine);
  }
  // door and handle
  roundRect(cr, 250, 50, 170, 180, 20);
  strokeInk(cr, 3.5);
  roundRect(cr, 270, 196, 36, 12, 6);
  fillInk(cr, pal::steel, 2.5);
  cairo_restore(cr);
  // lights and bumpers
  ellipse(cr, 632, 170, 14, 20);
  fillInk(cr, hex(0xFFF3A6), kLineMid);
  roundRect(cr, 16, 200, 16, 40, 7);
  fillInk(cr, hex(0xFF9AA4), kLineMid);
  roundRect(cr, 6, 30, 56, 30, 14);
  fillInkShaded(cr, pal::steel, 60, 30, kLineMid);
  roundRect(cr, 596, 30, 60, 30, 14);
  fillInkShaded(cr, pal::steel, 60, 30, kLineMid);
  return cv.finish();
}

// The boy and the windscreen are separate pictures placed on the car; they are drawn here in the
// car's coordinates and cut out around their own centres, so they line up by construction.
Picture menuBoy() {
  int W = 200, H = 210;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  cairo_translate(cr, W / 2.0 - kMenuBoy.x, H / 2.0 - kMenuBoy.y);
  // Nothing below the top of the door, 228, is painted, so the boy seems to sit inside the car
  // although his picture is a separate one. The shift above has put kMenuBoy at the centre of this
  // canvas.
  cairo_rectangle(cr, 0, doorTop(0), kMenuCarW, 400);
  cairo_clip(cr);
  double hx = kMenuBoy.x, hy = kMenuBoy.y + 38;
  ellipse(cr, hx - 8, hy - 80, 46, 50);
  fillInkShaded(cr, hex(0x2EC4B6), hy - 30, hy - 130);
  // arms to the wheel
  cairo_move_to(cr, hx + 10, hy - 70);
  cairo_line_to(cr, hx + 70, hy - 40);
  cairo_set_line_width(cr, 22);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 14);
  setCol(cr, hex(0x2EC4B6));
  cairo_stroke(cr);
  drawFace(cr, hx, hy, 40, hex(0xFFD2A8), hex(0x7A4A2A), Hat::cap, true);
  // steering wheel in front of him
  cairo_save(cr);
  // The steering wheel is seen nearly from the side, hence the narrow ellipse of 9 by 30. The hand
  // comes after it and so appears to grip the rim.
  cairo_translate(cr, hx + 78, hy - 40);
  cairo_rotate(cr, -0.4);
  ellipse(cr, 0, 0, 9, 30);
  strokeInk(cr, 10, hex(0x1E1A2A));
  cairo_restore(cr);
  circle(cr, hx + 74, hy - 38, 9);
  fillInk(cr, hex(0xFFD2A8), 3);
  return cv.finish();
}

Picture menuGlass() {
  int W = 280, H = 190;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  cairo_translate(cr, W / 2.0 - kMenuGlass.x, H / 2.0 - kMenuGlass.y);
  // a raked windscreen in front of the boy, on the bonnet
  std::vector<Corner> g = {{450, 236, 6}, {404, 352, 14}, {426, 360, 10}, {478, 238, 6}};
  roundPoly(cr, g);
  setPattern(cr, linear(404, 0, 478, 0, {{0, {0.7, 0.92, 1, 0.55}}, {1, {0.4, 0.75, 1, 0.45}}}));
  // The fill is about half transparent, so what lies behind the glass shows through. Its lower
  // corners at y 236 and 238 meet the body's upper edge at 236.
  cairo_fill_preserve(cr);
  strokeInk(cr, 5);
  cairo_move_to(cr, 420, 330);
  cairo_line_to(cr, 448, 262);
  setCol(cr, {1, 1, 1, 0.8});
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  return cv.finish();
}

Picture menuWheel() {
  Canvas cv(kMenuWheelSize, kMenuWheelSize, true);
  cairo_t* cr = cv.cr();
  double c = kMenuWheelSize / 2.0, R = kMenuWheelRadius;
  circle(cr, c, c, R - 2);
  fillInkPattern(cr, radial(c, c, R * 0.5, R, {{0, hex(0x3A3547)}, {1, hex(0x1C1924)}}), 4);
  circle(cr, c, c, 44);
  fillInkPattern(cr, radial(c - 10, c + 12, 4, 46, {{0, pal::white}, {1, hex(0xFFD93B)}}), kLineMid);
  // Six spokes, 60 degrees apart, from radius 12 to 40 within the hub of 44. The red cap of radius
  // 13 is painted last and hides their inner ends.
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3;
    cairo_move_to(cr, c + 12 * std::cos(a), c + 12 * std::sin(a));
    cairo_line_to(cr, c + 40 * std::cos(a), c + 40 * std::sin(a));
  }
  strokeInk(cr, 5, hex(0xE09A1A));
  circle(cr, c, c, 13);
  fillInk(cr, pal::red, 3.5);
  return cv.finish();
}

// The rays turn behind the play button and are drawn over the mascot; they shine just around the
// button, faint where they cross his overalls, and are gone before they reach his face or his
// arm, so he is never washed out whatever their turn.
Picture rays() {
  // The canvas is twice the reach plus 8, so a small margin is left around the rays at any turn.
  const int S = int(2 * kMenuRaysReach) + 8;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  // Twenty wedges of 9 degrees with gaps of 9 degrees, so the picture repeats after a turn of 18
  // degrees.
  for (int i = 0; i < 20; ++i) {
    double a0 = 2 * M_PI * i / 20, a1 = 2 * M_PI * (i + 0.5) / 20;
    cairo_move_to(cr, c, c);
    cairo_arc(cr, c, c, kMenuRaysReach, a0, a1);
    cairo_close_path(cr);
  }
  // The opacity falls from 0.75 at the centre to 0.45 at 60 percent of the reach and to 0 at the
  // rim, so the wedges have no visible outer edge.
  setPattern(cr, radial(c, c, 0, kMenuRaysReach, {{0, {1, 0.95, 0.6, 0.75}}, {0.6, {1, 0.95, 0.6, 0.45}}, {1, {1, 0.95, 0.6, 0.0}}}));
  cairo_fill(cr);
  return cv.finish();
}

Picture playButton() {
  return drawRoundButton(240, hex(0x4CD137), [](cairo_t* cr, double cx, double cy, double r) {
    // The triangle reaches 0.5 r to the right but only 0.3 r to the left, which brings its centre
    // of area to within about 0.03 r of the button's centre. A triangle with equal reach would
    // look shifted to the left.
    std::vector<Corner> tri = {{cx - r * 0.3, cy - r * 0.45, 10}, {cx + r * 0.5, cy, 10}, {cx - r * 0.3, cy + r * 0.45, 10}};
    roundPoly(cr, tri);
    fillInk(cr, pal::white, kLine);
  });
}

Picture soundButton(bool on) {
  return drawRoundButton(124, hex(0x3A86FF), [on](cairo_t* cr, double cx, double cy, double r) {
    std::vector<Corner> spk = {{cx - r * 0.55, cy - r * 0.2, 4}, {cx - r * 0.3, cy - r * 0.2, 2}, {cx, cy - r * 0.5, 4},
                               {cx, cy + r * 0.5, 4},           {cx - r * 0.3, cy + r * 0.2, 2}, {cx - r * 0.55, cy + r * 0.2, 4}};
    roundPoly(cr, spk);
    fillInk(cr, pal::white, 4);
    if (on) {
      for (int i = 1; i <= 2; ++i) {
        cairo_new_sub_path(cr);
        // Two waves with radii 0.25 r + 4 and 0.5 r + 4, each open about 46 degrees up and down.
        // The new sub-path keeps the arc from being joined to an earlier point by a line.
        cairo_arc(cr, cx + r * 0.05, cy, r * 0.25 * i + 4, -0.8, 0.8);
        cairo_set_line_width(cr, 11);
        setCol(cr, pal::ink);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 5);
        setCol(cr, pal::white);
        cairo_stroke(cr);
      }
    } else {
      // Both bars of the cross are inked first and coloured in the second pass. Finishing one bar
      // before the other would leave ink running across the middle. A stroke uses up the path, so
      // it is built again each time.
      for (int s = 0; s < 2; ++s) {
        cairo_move_to(cr, cx + r * 0.2, cy - r * 0.25);
        cairo_line_to(cr, cx + r * 0.65, cy + r * 0.25);
        cairo_move_to(cr, cx + r * 0.65, cy - r * 0.25);
        cairo_line_to(cr, cx + r * 0.2, cy + r * 0.25);
        cairo_set_line_width(cr, s ? 6 : 13);
        setCol(cr, s ? hex(0xFF5A5F) : pal::ink);
        cairo_stroke(cr);
      }
    }
  });
}

// ---------------------------------------------------------------- more apps

Picture moreAppFrame() {
  int W = 180, H = 190;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // the icon sits behind at (0.51 W, 0.57 H) in node coordinates: a window there
  double wx = 0.51 * W, wy = H - 0.57 * H;
  roundRect(cr, 6, 16, W - 12, H - 22, 34);
  roundRect(cr, wx - 62, wy - 62, 124, 124, 26);
  // With the even-odd rule the inner rectangle becomes a see-through window, and the stroke
  // outlines both edges. The rule goes back to winding for the shapes that follow.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  setPattern(cr, linear(0, 16, 0, H, {{0, hex(0xFFE45C)}, {1, hex(0xFF9F1C)}}));
  cairo_fill_preserve(cr);
  strokeInk(cr, kLine);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // a gift bow on top: more to discover
  for (int s : {-1, 1}) {
    ellipse(cr, W / 2.0 + s * 22, 18, 22, 13);
    fillInk(cr, hex(0xFF4F8B), 4.5);
  }
  circle(cr, W / 2.0, 18, 11);
  fillInk(cr, hex(0xFF2E63), 4);
  for (int i = 0; i < 3; ++i) {
    circle(cr, W / 2.0 - 22 + i * 22, H - 16, 6);
    fillInk(cr, pal::white, 3);
  }
  return cv.finish();
}

Picture appIcon(int k) {
  int S = 160;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  Col bgs[] = {hex(0x4FB3F6), hex(0x7ED957), hex(0x9B6DFF), hex(0xFFD93B), hex(0xFF7EB6), hex(0x2EC4B6), hex(0xFF9F43)};
  // k counts from 1, so 1 takes the first colour and 7 the last; from 8 on the colours repeat. A k
  // of 0 would give index -1.
  Col bg = bgs[(k - 1) % 7];
  roundRect(cr, 4, 4, S - 8, S - 8, 34);
  fillInkPattern(cr, linear(0, 0, 0, S, {{0, lighter(bg, 0.3)}, {1, darker(bg, 0.1)}}), kLineMid);
  double c = S / 2.0;
  switch (k) {
    case 1: {  // puzzle piece
      roundRect(cr, c - 36, c - 30, 72, 66, 12);
      circle(cr, c, c - 34, 16);
      circle(cr, c + 38, c + 4, 16);
      setCol(cr, pal::sun);
      cairo_fill(cr);
      // Each part is outlined in full, which leaves ink where the knobs meet the body. The shapes
      // are then filled again about 3 smaller, which wipes those inner lines and keeps one outline
      // around the whole piece.
      roundRect(cr, c - 36, c - 30, 72, 66, 12);
      strokeInk(cr, 4.5);
      circle(cr, c, c - 34, 16);
      strokeInk(cr, 4.5);
      circle(cr, c + 38, c + 4, 16);
      strokeInk(cr, 4.5);
      roundRect(cr, c - 33, c - 27, 66, 60, 10);
      setCol(cr, pal::sun);
      cairo_fill(cr);
      circle(cr, c, c - 31, 13);
      cairo_fill(cr);
      circle(cr, c + 35, c + 4, 13);
      cairo_fill(cr);
      break;
    }
    case 2: {  // little dinosaur
      ellipse(cr, c, c + 12, 44, 30);
      fillInk(cr, hex(0x45B03A), 4.5);
      cairo_move_to(cr, c + 30, c + 4);
      cairo_curve_to(cr, c + 40, c - 30, c + 34, c - 44, c + 50, c - 44);
      // Ink of 30 under green of 21 leaves 4.5 on each side, the same outline as the body's.
      cairo_set_line_width(cr, 30);
      setCol(cr, pal::ink);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, 21);
      setCol(cr, hex(0x45B03A));
      cairo_stroke(cr);
      circle(cr, c + 52, c - 44, 4);
      setCol(cr, pal::ink);
      cairo_fill(cr);
      for (int i = 0; i < 4; ++i) {
        // Three-pointed stars serve as back spikes. The term with abs lowers them by 4.5, 1.5, 1.5
        // and 4.5, so the row follows the curve of the back.
        star(cr, c - 30 + i * 18, c - 16 + std::abs(i - 1.5) * 3, 3, 11, 5, -90);
        fillInk(cr, pal::orange, 3);
      }
      for (double lx : {c - 26, c + 18}) {
        roundRect(cr, lx, c + 30, 16, 22, 6);
        fillInk(cr, hex(0x45B03A), 4);
      }
      break;
    }
    case 3: {  // rocket
      cairo_save(cr);
      cairo_translate(cr, c, c);
      // The rocket is drawn upright around the icon's centre and turned by about 34 degrees, so
      // both fins can use mirrored numbers.
      cairo_rotate(cr, 0.6);
      ellipse(cr, 0, 0, 24, 52);
      fillInk(cr, pal::white, 4.5);
      circle(cr, 0, -12, 11);
      fillInk(cr, hex(0x4FB3F6), 4);
      cairo_move_to(cr, -22, 22);
      cairo_line_to(cr, -40, 50);
      cairo_line_to(cr, -14, 44);
      cairo_close_path(cr);
      fillInk(cr, pal::red, 4);
      cairo_move_to(cr, 22, 22);
      cairo_line_to(cr, 40, 50);
      cairo_line_to(cr, 14, 44);
      cairo_close_path(cr);
      fillInk(cr, pal::red, 4);
      ellipse(cr, 0, 62, 12, 16);
      fillInk(cr, pal::orange, 3.5);
      cairo_restore(cr);
      for (auto [x, y] : {std::pair{30.0, 34.0}, {124.0, 110.0}, {40.0, 120.0}}) {
        star(cr, x, y, 4, 9, 3, -90);
        setCol(cr, pal::white);
        cairo_fill(cr);
      }
      break;
    }
    case 4: {  // paint palette
      blob(cr, c, c + 4, 52, 0.08, 9, 11);
      fillInk(cr, hex(0xF2D2A9), 4.5);
      circle(cr, c + 22, c + 24, 12);
      // The thumb hole is painted in nearly the background's colour, not cut out, so it has to
      // follow bg.
      setCol(cr, darker(bg, 0.05));
      cairo_fill_preserve(cr);
      strokeInk(cr, 3.5);
      Col dots[] = {pal::red, pal::blue, pal::grass, pal::purple};
      for (int i = 0; i < 4; ++i) {
        // The four paint dots sit at about 189, 247, 304 and 362 degrees, which on a y-down canvas
        // is an arc over the upper half of the palette.
        double a = M_PI * (1.05 + i * 0.32);
        circle(cr, c + 30 * std::cos(a), c + 4 + 28 * std::sin(a), 10);
        fillInk(cr, dots[i], 3);
      }
      break;
    }
    case 5: {  // drum
      ellipse(cr, c, c + 20, 46, 18);
      cairo_rectangle(cr, c - 46, c - 14, 92, 34);
      setCol(cr, pal::red);
      cairo_fill(cr);
      ellipse(cr, c, c + 20, 46, 18);
      strokeInk(cr, 4.5);
      // The sides are two separate lines, as an outlined rectangle would put flat edges across the
      // round ends. The skin is painted afterwards and covers their upper ends.
      cairo_move_to(cr, c - 46, c - 14);
      cairo_line_to(cr, c - 46, c + 20);
      cairo_move_to(cr, c + 46, c - 14);
      cairo_line_to(cr, c + 46, c + 20);
      strokeInk(cr, 4.5);
      ellipse(cr, c, c - 14, 46, 18);
      fillInk(cr, hex(0xFFF4D6), 4.5);
      for (int s : {-1, 1}) {
        cairo_move_to(cr, c + s * 14, c - 20);
        cairo_line_to(cr, c + s * 44, c - 56);
        strokeInk(cr, 7, hex(0x8A5A3A));
        circle(cr, c + s * 44, c - 56, 7);
        fillInk(cr, pal::white, 3);
      }
      break;
    }
    case 6: {  // fish
      ellipse(cr, c - 6, c, 44, 30);
      fillInk(cr, pal::orange, 4.5);
      cairo_move_to(cr, c + 34, c);
      cairo_line_to(cr, c + 60, c - 22);
      cairo_line_to(cr, c + 60, c + 22);
      cairo_close_path(cr);
      fillInk(cr, pal::orange, 4.5);
      circle(cr, c - 28, c - 6, 7);
      fillInk(cr, pal::white, 2.5);
      circle(cr, c - 27, c - 6, 3);
      setCol(cr, pal::ink);
      cairo_fill(cr);
      for (int i = 0; i < 3; ++i) {
        // The bubbles grow from 5 to 9 as they rise.
        circle(cr, c - 50 + i * 8, c - 40 - i * 14, 5 + i * 2);
        fillInk(cr, {1, 1, 1, 0.8}, 2.5);
      }
      break;
    }
    default: {  // tractor
      roundRect(cr, c - 40, c - 12, 70, 34, 8);
      fillInk(cr, pal::red, 4.5);
      roundRect(cr, c - 20, c - 44, 34, 34, 6);
      fillInk(cr, pal::red, 4.5);
      roundRect(cr, c - 14, c - 38, 22, 20, 4);
      fillInk(cr, hex(0x9FE3FF), 3);
      circle(cr, c - 26, c + 26, 24);
      fillInk(cr, hex(0x2A2634), 4.5);
      circle(cr, c - 26, c + 26, 9);
      fillInk(cr, pal::sun, 3);
      // The front wheel is smaller but set 8 lower, so both wheels end at nearly the same row, c +
      // 50 and c + 49.
      circle(cr, c + 30, c + 34, 15);
      fillInk(cr, hex(0x2A2634), 4.5);
      circle(cr, c + 30, c + 34, 6);
      fillInk(cr, pal::sun, 3);
      break;
    }
  }
  // Shared by all the icons and painted last, so the shine lies over the motif as well as the
  // background.
  gloss(cr, c - 20, 26, 46, 12, 0.45);
  return cv.finish();
}

// ---------------------------------------------------------------- buttons and small shared pictures

Picture homeButton() {
  return drawRoundButton(100, hex(0xFF9F43), [](cairo_t* cr, double cx, double cy, double r) {
    std::vector<Corner> h = {{cx - r * 0.42, cy + r * 0.45, 4}, {cx - r * 0.42, cy - r * 0.05, 2}, {cx - r * 0.6, cy - r * 0.05, 4},
                             {cx, cy - r * 0.6, 5},             {cx + r * 0.6, cy - r * 0.05, 4}, {cx + r * 0.42, cy - r * 0.05, 2},
                             {cx + r * 0.42, cy + r * 0.45, 4}};
    roundPoly(cr, h);
    fillInk(cr, pal::white, 4.5);
    roundRect(cr, cx - r * 0.12, cy + r * 0.1, r * 0.24, r * 0.35, 3);
    // The door has the button's own base colour and so reads as an opening; the two values must
    // change together.
    fillInk(cr, hex(0xFF9F43), 3);
  });
}

Picture arrowButton(bool right, Col base, int size) {
  return drawRoundButton(size, base, [right](cairo_t* cr, double cx, double cy, double r) {
    // The arrow is moved by 0.06 r away from its tip, to the left for a right arrow, which
    // balances its heavier head within the round button.
    arrowShape(cr, cx + (right ? -r * 0.06 : r * 0.06), cy, r * 1.0, right);
    fillInk(cr, pal::white, 4.5);
  });
}

Picture closeButton() {
  return drawRoundButton(84, hex(0xFF4D5E), [](cairo_t* cr, double cx, double cy, double r) {
    // Ink for both bars first, then white for both, so the crossing stays free of ink.
    for (int s = 0; s < 2; ++s) {
      cairo_move_to(cr, cx - r * 0.35, cy - r * 0.35);
      cairo_line_to(cr, cx + r * 0.35, cy + r * 0.35);
      cairo_move_to(cr, cx + r * 0.35, cy - r * 0.35);
      cairo_line_to(cr, cx - r * 0.35, cy + r * 0.35);
      cairo_set_line_width(cr, s ? 8 : 16);
      setCol(cr, s ? pal::white : pal::ink);
      cairo_stroke(cr);
    }
  });
}

Picture bigArrow(bool right) {
  int W = 120, H = 130;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // The shape is passed as a function and drawn again below, so the shadow and the arrow share one
  // outline and the arrow lies on top.
  softShadow(cr, [&] { arrowShape(cr, W / 2.0, H / 2.0, 62, right); }, 0, 6, 4);
  arrowShape(cr, W / 2.0, H / 2.0, 62, right);
  fillInkPattern(cr, linear(0, 20, 0, 110, {{0, hex(0xFFF07A)}, {1, hex(0xFFB400)}}), kLine);
  // The highlight is shifted 6 away from the tip on either side, which keeps the two arrows mirror
  // images.
  gloss(cr, W / 2.0 - (right ? 6 : -6), H / 2.0 - 8, 30, 7, 0.55);
  return cv.finish();
}

Picture panelDisc() {
  int S = 128;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  double c = S / 2.0;
  circle(cr, c, c + 4, c - 6);
  // The shadow is a disc of the same radius, 58, set 4 lower. It ends at row 126, just inside the
  // 128 of the canvas.
  setCol(cr, {0.16, 0.12, 0.24, 0.35});
  cairo_fill(cr);
  circle(cr, c, c, c - 6);
  fillInkPattern(cr, radial(c - 16, c - 20, 6, c, {{0, hex(0xFFFFFF)}, {0.7, hex(0xE9F4FF)}, {1, hex(0xB8D8F5)}}), kLine);
  circle(cr, c, c, c - 16);
  cairo_set_line_width(cr, 4);
  setCol(cr, {0.23, 0.53, 1, 0.5});
  cairo_stroke(cr);
  return cv.finish();
}

Picture hintHand() {
  // Node coordinates: the fingertip is at (0.1 W, 0.9 H), the hand points up and to the left.
  int W = 160, H = 160;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  double tx = 0.1 * W, ty = 0.9 * H;
  cairo_save(cr);
  cairo_translate(cr, tx, ty);
  // After this turn the hand can be drawn upright, with all its parts measured from the fingertip
  // at the origin.
  cairo_rotate(cr, M_PI / 4);  // finger axis from the tip down-right
  // index finger along -y from the tip
  roundRect(cr, -11, -70, 22, 74, 11);
  fillInk(cr, pal::white, 5);
  // fist
  roundRect(cr, -20, -130, 64, 70, 24);
  fillInkShaded(cr, pal::white, -60, -130, 5);
  for (int i = 0; i < 3; ++i) {
    // Three folded fingers, each 18 high, stacked at -70, -88 and -106 along the fist.
    roundRect(cr, 8, -70 - i * 18, 36, 18, 9);
    fillInk(cr, pal::white, 4);
  }
  // White without an outline, laid over the place where the finger enters the fist. It removes the
  // fist's ink there, so the two read as one hand.
  roundRect(cr, -11, -70, 22, 50, 11);
  setCol(cr, pal::white);
  cairo_fill(cr);
  ellipse(cr, 0, -6, 6, 4);
  setCol(cr, hex(0xFFC9D6));
  cairo_fill(cr);
  cairo_restore(cr);
  return cv.finish();
}

Picture dot() {
  int S = 32;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  circle(cr, S / 2.0, S / 2.0, S / 2.0);
  // Fully white out to 35 percent of the radius, then fading to nothing at the rim, so the circle
  // has no hard edge.
  setPattern(cr, radial(S / 2.0, S / 2.0, 0, S / 2.0, {{0, {1, 1, 1, 1}}, {0.35, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}}));
  cairo_fill(cr);
  return cv.finish();
}

Picture blackBg() {
  Canvas cv(kScreenW, kScreenH);
  // Covers the whole canvas with a dark tint at 72 percent, so 28 percent of what lies behind it
  // still shows through.
  cairo_set_source_rgba(cv.cr(), 0.05, 0.03, 0.12, 0.72);
  cairo_paint(cv.cr());
  return cv.finish();
}

}  // namespace

// Registers the pictures in four groups, each of which runs as one job on one worker, possibly at
// the same time as the others. Every drawing function makes its own canvas, so the groups do not
// depend on each other's order. The labels are what --only is compared with.
void menuJobs(Jobs& jobs) {
  jobs.push_back({"menus.backgrounds", [](Output& out) {
                    out.picture("Sp_Bg.png", splashBg());
                    out.picture("MS_Bg.png", menuBg());
                    out.picture("Level_Bg.png", showroomBg());
                    out.picture("Black_Bg.png", blackBg());
                  },
                  4});
  jobs.push_back({"menus.splash", [](Output& out) {
                    out.picture("Sp_Title.png", title(480, 230));
                    out.picture("MS_Title.png", title(500, 240));
                    out.picture("Sp_Char.png", character(false));
                    out.picture("Sp_Char_EB.png", character(true));
                    out.picture("SP_Loading_Back.png", loadingBar(false));
                    out.picture("SP_Loading_Progress.png", loadingBar(true));
                    // Frames are drawn as 0 to 3 but named 1 to 4.
                    for (int f = 0; f < 4; ++f) out.picture("Sp_Loading_" + std::to_string(f + 1) + ".png", loadingFrame(f));
                  }});
  jobs.push_back({"menus.main", [](Output& out) {
                    out.picture("MS_Car.png", menuCar());
                    out.picture("MS_Car_Boy.png", menuBoy());
                    out.picture("MS_Car_Glass.png", menuGlass());
                    out.picture("MS_Car_Wheel.png", menuWheel());
                    out.picture("MS_Rays.png", rays());
                    out.picture("MS_Sound_on.png", soundButton(true));
                    out.picture("MS_Sound_off.png", soundButton(false));
                    out.picture("Main_Scrren_Play_1.png", playButton());
                    out.picture("More_App_Icon_0.png", moreAppFrame());
                    for (int k = 1; k <= 7; ++k) out.picture("More_App_Icon_" + std::to_string(k) + ".png", appIcon(k));
                  }});
  jobs.push_back({"menus.buttons", [](Output& out) {
                    out.picture("setting_2.png", arrowButton(false, hex(0xFF9F43), 100));
                    out.picture("setting_Home.png", homeButton());
                    out.picture("setting_Next.png", arrowButton(true, hex(0x4CD137), 100));
                    out.picture("Shop_Close.png", closeButton());
                    out.picture("Level_Next.png", bigArrow(true));
                    out.picture("Level_Previous.png", bigArrow(false));
                    out.picture("Panel_Round_Common.png", panelDisc());
                    out.picture("hand_indigation.png", hintHand());
                    out.picture("DOT.png", dot());
                  }});
}

}  // namespace ag
