// The scrolling road tiles of stations 1 and 5. Each pair is cut from one strip twice a tile wide
// whose scenery repeats around the strip, so both joins (1 to 2 and 2 to 1) are seamless.
#include <cmath>

#include "draw.hpp"
#include "gen.hpp"

namespace ag {
namespace {

constexpr int kStripW = 2 * kRoadTileW, kH = kRoadTileH;
// Screen rows (from the top) of the road's edges, from the game-layer heights.
double rowOf(double gameY) { return kH - tileYFromGame(gameY); }

void tree(cairo_t* cr, double x, double ground, double s, Col leaf) {
  roundRect(cr, x - 0.12 * s, ground - 0.9 * s, 0.24 * s, 0.9 * s, 0.08 * s);
  fillInk(cr, pal::brown, 4);
  blob(cr, x, ground - 1.25 * s, 0.62 * s, 0.12, 8, uint64_t(x * 13 + s));
  fillInkShaded(cr, leaf, ground - 1.9 * s, ground - 0.7 * s, 5);
  gloss(cr, x - 0.2 * s, ground - 1.55 * s, 0.25 * s, 0.12 * s, 0.35, -20);
}

void building(cairo_t* cr, double x, double ground, double w, double h, Col c, uint64_t seed) {
  Rng rng(seed);
  roundRect(cr, x, ground - h, w, h + 20, 12);
  fillInkShaded(cr, c, ground - h, ground, 5);
  roundRect(cr, x - 8, ground - h - 14, w + 16, 22, 8);
  fillInk(cr, darker(c, 0.2), 4);
  for (double wy = ground - h + 26; wy < ground - 60; wy += 56)
    for (double wx = x + 18; wx < x + w - 40; wx += 48) {
      roundRect(cr, wx, wy, 30, 34, 6);
      fillInk(cr, rng.uni() < 0.3 ? hex(0xFFE9A0) : hex(0xBFE8FF), 3);
    }
  roundRect(cr, x + w / 2 - 24, ground - 62, 48, 62, 10);
  fillInk(cr, hex(0x8A5A3A), 4);
}

void balloon(cairo_t* cr, double x, double y, Col c) {
  cairo_move_to(cr, x, y + 46);
  cairo_curve_to(cr, x - 10, y + 80, x + 10, y + 100, x, y + 130);
  strokeInk(cr, 2.5);
  ellipse(cr, x, y, 34, 44);
  fillInkPattern(cr, radial(x - 10, y - 14, 4, 46, {{0, lighter(c, 0.5)}, {1, c}}), 4.5);
  cairo_move_to(cr, x - 7, y + 44);
  cairo_line_to(cr, x + 7, y + 44);
  cairo_line_to(cr, x, y + 52);
  cairo_close_path(cr);
  fillInk(cr, c, 3);
}

// The road surface, kerbs and verge: the same in both scenes.
void road(cairo_t* cr, Col verge) {
  double top = rowOf(kRoadTop + 6), bottom = rowOf(kRoadBottom - 10);
  cairo_rectangle(cr, 0, top - 30, kStripW, 30);
  fillInkShaded(cr, hex(0xD8DCE6), top - 30, top, 0);
  cairo_rectangle(cr, 0, top, kStripW, bottom - top);
  setPattern(cr, linear(0, top, 0, bottom, {{0, hex(0x777C8C)}, {1, hex(0x5A5F6E)}}));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, top - 3, kStripW, 6);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  // a dashed centre line and soft tyre tracks
  double mid = rowOf(185);
  for (int x = 0; x < kStripW; x += 200) {
    roundRect(cr, x + 40, mid - 6, 110, 12, 6);
    setCol(cr, pal::white);
    cairo_fill(cr);
  }
  for (double r : {rowOf(160), rowOf(222)}) {
    cairo_rectangle(cr, 0, r - 3, kStripW, 6);
    setCol(cr, {0, 0, 0, 0.05});
    cairo_fill(cr);
  }
  // front kerb and verge
  cairo_rectangle(cr, 0, bottom, kStripW, 26);
  fillInkShaded(cr, hex(0xE6E9F0), bottom, bottom + 26, 0);
  for (int x = 0; x < kStripW; x += 140) {
    cairo_rectangle(cr, x, bottom, 70, 26);
    setCol(cr, hex(0xFF6B6B));
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 0, bottom - 3, kStripW, 6);
  cairo_rectangle(cr, 0, bottom + 24, kStripW, 5);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, bottom + 29, kStripW, kH - bottom);
  setPattern(cr, linear(0, bottom + 29, 0, kH, {{0, verge}, {1, darker(verge, 0.25)}}));
  cairo_fill(cr);
}

// Scenery in [0, kStripW); drawn three times, shifted by a strip width, so it wraps around.
void townScenery(cairo_t* cr) {
  double ground = rowOf(kRoadTop + 6) - 30;
  Col cs[] = {hex(0xFFB3C7), hex(0xB8E0FF), hex(0xFFE08A), hex(0xC8F0B0), hex(0xE0C8FF), hex(0xFFCFA0)};
  Rng rng(3);
  for (int i = 0; i < 12; ++i) {
    double x = i * 233 + rng.range(0, 40), w = rng.range(150, 200), h = rng.range(200, 330);
    building(cr, x, ground, w, h, cs[i % 6], 100 + i);
  }
  for (int i = 0; i < 14; ++i) tree(cr, 110 + i * 200 + (i % 3) * 17, ground + 4, 70 + (i % 3) * 12, i % 2 ? pal::grass : pal::grassDeep);
  for (int i = 0; i < 7; ++i) {  // street lamps
    double x = 60 + i * 400;
    roundRect(cr, x - 5, ground - 190, 10, 194, 4);
    fillInk(cr, hex(0x4A5274), 3.5);
    circle(cr, x, ground - 196, 16);
    fillInk(cr, hex(0xFFF3A6), 4);
  }
}

void partyScenery(cairo_t* cr) {
  double ground = rowOf(kRoadTop + 6) - 30;
  for (int k = 0; k < 2; ++k) {  // rolling hills with a period that divides the strip
    double base = ground - 60 + k * 50, amp = 70 - k * 30, period = k ? 700 : 1400;
    auto crest = [&](double from, double to) {
      for (double x = from; x <= to; x += 10) cairo_line_to(cr, x, base - amp * (0.5 + 0.5 * std::sin(x / period * 2 * M_PI)));
    };
    // The hill is filled without an outline and only its crest is inked, so no edge of the
    // strip's copies shows as a line where two tiles meet.
    cairo_move_to(cr, 0, kH);
    crest(0, kStripW);
    cairo_line_to(cr, kStripW, kH);
    cairo_close_path(cr);
    fillInkShaded(cr, k ? pal::grass : hex(0xA8E07A), base - amp, ground + 40, 0);
    cairo_new_path(cr);
    cairo_move_to(cr, -10, base - amp * (0.5 + 0.5 * std::sin(-10 / period * 2 * M_PI)));
    crest(-10, kStripW + 10);
    strokeInk(cr, 5);
  }
  for (int i = 0; i < 10; ++i) tree(cr, 140 + i * 280, ground + 6 - (i % 2) * 30, 64 + (i % 3) * 14, i % 2 ? hex(0x45B03A) : hex(0x5CC94A));
  Col bc[] = {pal::red, pal::sun, pal::blue, pal::pink, pal::purple, pal::teal, pal::orange};
  for (int i = 0; i < 14; ++i) balloon(cr, 90 + i * 200, 150 + (i % 3) * 60, bc[i % 7]);
  // bunting between poles
  for (int p = 0; p < 7; ++p) {
    double x0 = 20 + p * 400, x1 = x0 + 400;
    roundRect(cr, x0 - 6, ground - 260, 12, 264, 5);
    fillInk(cr, hex(0xFFF4D6), 3.5);
    cairo_move_to(cr, x0, ground - 250);
    cairo_curve_to(cr, x0 + 130, ground - 200, x1 - 130, ground - 200, x1, ground - 250);
    strokeInk(cr, 3);
    for (int f = 1; f < 10; ++f) {
      double t = f / 10.0, x = x0 + (x1 - x0) * t;
      double y = ground - 250 + 50 * 4 * t * (1 - t) * 0.75;
      cairo_move_to(cr, x - 14, y);
      cairo_line_to(cr, x + 14, y);
      cairo_line_to(cr, x, y + 34);
      cairo_close_path(cr);
      fillInk(cr, bc[(f + p) % 7], 3);
    }
  }
}

std::pair<Picture, Picture> tiles(bool party) {
  Canvas cv(kStripW, kH);
  cairo_t* cr = cv.cr();
  skyGradient(cr, kH, party ? hex(0x6FCBFF) : hex(0x8FD8FF), party ? hex(0xFFF1C9) : hex(0xE8F7FF));
  for (int k = -1; k <= 1; ++k) {
    cairo_save(cr);
    cairo_translate(cr, k * kStripW, 0);
    for (int i = 0; i < 7; ++i) cloud(cr, 120 + i * 400, 90 + (i % 3) * 55, 50 + (i % 2) * 20, 0.95);
    if (party) partyScenery(cr); else townScenery(cr);
    cairo_restore(cr);
  }
  road(cr, party ? hex(0x7ED957) : hex(0x8FD866));
  // Bushes on the verge below the game area (seen on taller frames only), and flowers in front of
  // the road that every frame shape shows whole (game heights 20 to 60).
  for (int k = -1; k <= 1; ++k)
    for (int i = 0; i < 8; ++i) {
      double x = k * kStripW + 80 + i * 350;
      double bush = rowOf(-58), y = rowOf(44) + (i % 2) * 10;  // a bush from game height -18 to -98
      for (int b = 0; b < 3; ++b) {
        circle(cr, x + 30 + b * 30, bush + (b == 1 ? -8 : 6), b == 1 ? 32 : 26);
        fillInkShaded(cr, pal::grassDeep, bush - 40, bush + 36, 4);
      }
      for (int j = 0; j < 3; ++j) {
        Col petals[] = {pal::pink, pal::white, pal::sun};
        for (int p = 0; p < 5; ++p) {
          double a = p * 2 * M_PI / 5;
          circle(cr, x + j * 40 + 9 * std::cos(a), y + (j % 2) * 16 + 9 * std::sin(a), 7);
          fillInk(cr, petals[(i + j) % 3], 2.5);
        }
        circle(cr, x + j * 40, y + (j % 2) * 16, 6);
        fillInk(cr, pal::orange, 2.5);
      }
    }
  Picture strip = cv.finish();
  auto cut = [&](int x0) {
    Canvas t(kRoadTileW, kH);
    cairo_set_source_surface(t.cr(), strip.surface(), -x0, 0);
    cairo_paint(t.cr());
    return t.finish();
  };
  return {cut(0), cut(kRoadTileW)};
}

Picture boom() {
  // a comic crash burst: jagged star, puffs and sparks, no letters
  int W = 340, H = 300;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  double cx = W / 2.0, cy = H / 2.0;
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3 + 0.3;
    circle(cr, cx + 120 * std::cos(a), cy + 100 * std::sin(a), 26);
    fillInk(cr, hex(0xE6E9F0), 4);
  }
  star(cr, cx, cy, 12, 140, 90, -90, 0.05);
  fillInkPattern(cr, radial(cx, cy, 10, 140, {{0, hex(0xFFF3A6)}, {0.6, hex(0xFFB400)}, {1, hex(0xFF5A1F)}}), kLine);
  star(cr, cx, cy, 10, 92, 60, -75, 0.05);
  fillInkPattern(cr, radial(cx, cy, 5, 92, {{0, pal::white}, {1, hex(0xFFE45C)}}), kLineMid);
  star(cr, cx, cy, 5, 40, 18, -90, 0.1);
  fillInk(cr, hex(0xFF4D5E), kLineMid);
  for (int i = 0; i < 5; ++i) {
    double a = i * 2 * M_PI / 5 + 0.6;
    star(cr, cx + 60 * std::cos(a), cy + 50 * std::sin(a), 4, 10, 3, 0);
    setCol(cr, pal::white);
    cairo_fill(cr);
  }
  return cv.finish();
}

}  // namespace

void roadJobs(Jobs& jobs) {
  jobs.push_back({"roads.station1", [](Output& out) {
                    auto [a, b] = tiles(false);
                    out.picture("Level_1_Bg_1.png", a);
                    out.picture("Level_1_Bg_2.png", b);
                    out.picture("Level_1_Boom.png", boom());
                  },
                  8});
  jobs.push_back({"roads.station5", [](Output& out) {
                    auto [a, b] = tiles(true);
                    out.picture("View_5_bg_1.png", a);
                    out.picture("View_5_bg_2.png", b);
                  },
                  8});
}

}  // namespace ag
