/*
 * Provides the drawing kit that picture code builds on: palette, canvas, seeded random numbers,
 * cairo path builders, and fill, outline and scenery helpers on top of them. A Canvas reads the
 * thread's draw scale once, when it is made, so setDrawScale has to come first. Shapes are added
 * to the context's current path and used up by a fill or stroke, and finish hands over the
 * picture. The gradient makers return a reference that setPattern or fillInkPattern takes over.
 */
#include "draw.hpp"

#include <algorithm>
#include <cmath>

namespace ag {

// Unpacks 0xRRGGBB into channels from 0 to 1: 0xFF9F43 gives 1.0, 159/255 = 0.62 and 67/255 =
// 0.26.
Col hex(uint32_t rgb, double a) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
Col mix(Col a, Col b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The white target borrows c's own alpha, so the mix changes the colour and leaves the
// transparency alone. darker does the same with black.
Col lighter(Col c, double t) { return mix(c, {1, 1, 1, c.a}, t); }
Col darker(Col c, double t) { return mix(c, {0, 0, 0, c.a}, t); }

namespace pal {
// Filled by calls to hex at program start, so a global initialiser in another source file must not
// rely on these being ready.
const Col sky = hex(0x8FD8FF), skyDeep = hex(0x4FB3F6), grass = hex(0x7ED957), grassDeep = hex(0x45B03A),
          sun = hex(0xFFD93B), orange = hex(0xFF9F43), red = hex(0xFF5A5F), pink = hex(0xFF7EB6),
          purple = hex(0x9B6DFF), teal = hex(0x2EC4B6), blue = hex(0x3A86FF), navy = hex(0x2D3A6B),
          brown = hex(0xA86B45), wood = hex(0xD9A066), cream = hex(0xFFF4D6), grey = hex(0xB8C4D6),
          greyDark = hex(0x6C7A93), steel = hex(0xD7E1EE), white = hex(0xFFFFFF);
}

namespace {
// Each thread has its own copy, starting at 1, so a worker thread must set its scale itself.
thread_local int tDrawScale = 1;
}
void setDrawScale(int pixelsPerUnit) { tDrawScale = pixelsPerUnit; }
int drawScale() { return tDrawScale; }

// A device scale on the surface keeps user space in design units, also where one canvas's
// picture is painted into another.
Canvas::Canvas(int w, int h, bool yUp) : pic_(w * tDrawScale, h * tDrawScale), w_(w), h_(h) {
  if (pic_.valid()) cairo_surface_set_device_scale(pic_.surface(), tDrawScale, tDrawScale);
  cr_ = cairo_create(pic_.surface());
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  // Moves the origin to the bottom edge first and flips afterwards: on a canvas 190 high, y = 0
  // lands on row 190 and y = 190 on row 0.
  if (yUp) {
    cairo_translate(cr_, 0, h);
    cairo_scale(cr_, 1, -1);
  }
}
Canvas::~Canvas() { cairo_destroy(cr_); }
Picture Canvas::finish() {
  // Completes any drawing cairo still holds back, so the pixels are ready for whoever reads the
  // picture.
  cairo_surface_flush(pic_.surface());
  return pic_;
}

// Call this once per canvas, because each call shifts the context again. The returned context
// still belongs to the canvas.
cairo_t* stage(Canvas& cv) {
  cairo_translate(cv.cr(), -kScreenLeft, 0);
  return cv.cr();
}

// Rounds down to a whole number of periods from phase. With a left edge at -130, a period of 60
// and a phase of -40, floor(-1.5) = -2 gives -160. The period must be positive.
double stageStart(double period, double phase) { return phase + std::floor((kScreenLeft - phase) / period) * period; }

// SplitMix64: the state steps by a fixed odd number and a copy of it is scrambled. The unsigned
// arithmetic relies on wrapping at 64 bits.
uint64_t Rng::next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the largest
// result stays just below 1.
double Rng::uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
uint64_t hashName(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

void setCol(cairo_t* cr, Col c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::initializer_list<std::pair<double, Col>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (auto& [o, c] : stops) cairo_pattern_add_color_stop_rgba(p, o, c.r, c.g, c.b, c.a);
  return p;
}
// Both circles share a centre. Inside r0 cairo continues the first stop's colour, and beyond r1
// the last one's.
cairo_pattern_t* radial(double cx, double cy, double r0, double r1, std::initializer_list<std::pair<double, Col>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  for (auto& [o, c] : stops) cairo_pattern_add_color_stop_rgba(p, o, c.r, c.g, c.b, c.a);
  return p;
}
void setPattern(cairo_t* cr, cairo_pattern_t* p) {
  // The context takes its own reference here, so the caller's can be dropped right after. p must
  // not be used again.
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, so opposite corners cannot overlap: a 10 x 4 box
  // asked for 5 gets 2. The straight sides are the lines cairo_arc adds from the previous arc's
  // end.
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}
// The scale applies only while the path is built. Restoring it before the caller strokes keeps the
// outline equally thick all round. Neither radius may be zero, as cairo rejects a zero scale.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}
void star(cairo_t* cr, double cx, double cy, int n, double ro, double ri, double rotDeg, double round) {
  std::vector<Corner> pts;
  // Even points lie on the outer radius and odd ones on the inner, 180/n degrees apart, so four
  // points step by 45 degrees.
  for (int i = 0; i < 2 * n; ++i) {
    double a = (rotDeg + i * 180.0 / n) * M_PI / 180;
    double r = (i % 2 == 0) ? ro : ri;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), round * r});
  }
  if (round > 0) {
    roundPoly(cr, pts);
  } else {
    cairo_new_sub_path(cr);
    for (auto& p : pts) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
  }
}
void heart(cairo_t* cr, double cx, double cy, double s, bool yUp) {
  double k = yUp ? -1 : 1;  // heart tip points down on screen
  cairo_new_sub_path(cr);
  cairo_move_to(cr, cx, cy + k * 0.9 * s);
  cairo_curve_to(cr, cx - 1.3 * s, cy + k * 0.1 * s, cx - 1.0 * s, cy - k * 1.0 * s, cx, cy - k * 0.45 * s);
  cairo_curve_to(cr, cx + 1.0 * s, cy - k * 1.0 * s, cx + 1.3 * s, cy + k * 0.1 * s, cx, cy + k * 0.9 * s);
  cairo_close_path(cr);
}

// Each corner is cut off at distance r along both edges and bridged by a curve; 0.5523 makes that
// a near quarter circle at a right angle. Neighbouring corners must differ, since the edge length
// is a divisor.
void roundPoly(cairo_t* cr, const std::vector<Corner>& p) {
  size_t n = p.size();
  if (n < 3) return;
  cairo_new_sub_path(cr);
  const double k = 0.5523;
  for (size_t i = 0; i < n; ++i) {
    const Corner& v = p[i];
    const Corner& a = p[(i + n - 1) % n];
    const Corner& b = p[(i + 1) % n];
    double la = std::hypot(a.x - v.x, a.y - v.y), lb = std::hypot(b.x - v.x, b.y - v.y);
    // A cut takes at most half an edge, so the cuts from its two ends cannot cross: on an edge of
    // 10, a radius of 8 becomes 5.
    double d = std::min({v.r, la * 0.5, lb * 0.5});
    double p1x = v.x + (a.x - v.x) / la * d, p1y = v.y + (a.y - v.y) / la * d;
    double p2x = v.x + (b.x - v.x) / lb * d, p2y = v.y + (b.y - v.y) / lb * d;
    if (i == 0) cairo_move_to(cr, p1x, p1y); else cairo_line_to(cr, p1x, p1y);
    if (d > 0.01)
      cairo_curve_to(cr, p1x + (v.x - p1x) * k * 1.0, p1y + (v.y - p1y) * k, p2x + (v.x - p2x) * k, p2y + (v.y - p2y) * k, p2x, p2y);
  }
  cairo_close_path(cr);
}
void polyline(cairo_t* cr, const std::vector<Pt>& pts) {
  if (pts.empty()) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
}
void blob(cairo_t* cr, double cx, double cy, double r, double wobble, int lobes, uint64_t seed) {
  Rng rng(seed);
  std::vector<double> rad(lobes);
  for (auto& v : rad) v = r * (1 + wobble * (rng.uni() * 2 - 1));
  cairo_new_sub_path(cr);
  auto pt = [&](int i) {
    double a = 2 * M_PI * i / lobes;
    // Wraps the index both ways, so the spline's neighbours exist at the seam: with 9 lobes, -1
    // reads radius 8 and 9 reads radius 0.
    double rr = rad[(i % lobes + lobes) % lobes];
    return Pt{cx + rr * std::cos(a), cy + rr * std::sin(a)};
  };
  // Catmull-Rom through the lobe points, as Bezier segments.
  for (int i = 0; i < lobes; ++i) {
    Pt p0 = pt(i - 1), p1 = pt(i), p2 = pt(i + 1), p3 = pt(i + 2);
    if (i == 0) cairo_move_to(cr, p1.x, p1.y);
    cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                   p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
  }
  cairo_close_path(cr);
}

void strokeInk(cairo_t* cr, double line, Col ink) {
  setCol(cr, ink);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
}
// Uses up the current path either way: the stroke clears it, and without an outline cairo_new_path
// does, so it cannot leak into the next shape.
void fillInk(cairo_t* cr, Col fill, double line) {
  setCol(cr, fill);
  cairo_fill_preserve(cr);
  if (line > 0) strokeInk(cr, line); else cairo_new_path(cr);
}
void fillInkPattern(cairo_t* cr, cairo_pattern_t* fill, double line) {
  cairo_set_source(cr, fill);
  cairo_pattern_destroy(fill);
  cairo_fill_preserve(cr);
  if (line > 0) strokeInk(cr, line); else cairo_new_path(cr);
}
// yTop is the light end. On a y-up canvas the top is the larger value, so callers there pass it
// first.
void fillInkShaded(cairo_t* cr, Col base, double yTop, double yBottom, double line) {
  fillInkPattern(cr, linear(0, yTop, 0, yBottom, {{0, lighter(base, 0.35)}, {0.55, base}, {1, darker(base, 0.22)}}), line);
}
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha, double rotDeg) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, rotDeg * M_PI / 180);
  ellipse(cr, 0, 0, rx, ry);
  setPattern(cr, linear(0, -ry, 0, ry, {{0, {1, 1, 1, alpha}}, {1, {1, 1, 1, alpha * 0.15}}}));
  cairo_fill(cr);
  cairo_restore(cr);
}
void softShadow(cairo_t* cr, const std::function<void()>& path, double dx, double dy, double spread, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, dx, dy);
  // The callback runs under the shift, so it draws its path at the usual place and the shadow
  // still lands at (dx, dy).
  path();
  cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, alpha);
  cairo_fill_preserve(cr);
  int steps = 5;
  for (int i = steps; i >= 1; --i) {
    // Half of a stroke lies outside the path. With a spread of 10 the widths run 20, 16, 12, 8, 4
    // and reach 10 down to 2 outwards, overlapping most near the edge.
    cairo_set_line_width(cr, spread * i / steps * 2);
    cairo_set_source_rgba(cr, 0.1, 0.05, 0.2, alpha / (steps + 1));
    cairo_stroke_preserve(cr);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

Picture drawRoundButton(int size, Col base, const std::function<void(cairo_t*, double, double, double)>& icon) {
  Canvas cv(size, size);
  cairo_t* cr = cv.cr();
  // For size 100 the rim's lower edge is at 96 and the face's at 89, which leaves the dark
  // crescent visible under the button.
  double c = size / 2.0, r = size / 2.0 - 6;
  // Pressable: a darker rim below, a domed face on top.
  circle(cr, c, c + 3, r - 1);
  setCol(cr, darker(base, 0.35));
  cairo_fill(cr);
  circle(cr, c, c - 2, r - 3);
  fillInkPattern(cr, radial(c - r * 0.3, c - r * 0.5, r * 0.1, r * 1.3, {{0, lighter(base, 0.45)}, {0.6, base}, {1, darker(base, 0.15)}}), kLineMid);
  icon(cr, c, c - 2, r - 3);
  gloss(cr, c - r * 0.25, c - r * 0.55, r * 0.5, r * 0.22, 0.5, -15);
  return cv.finish();
}

void arrowShape(cairo_t* cr, double cx, double cy, double s, bool right) {
  double k = right ? 1 : -1;
  // k mirrors the x offsets around cx. The two corners where shaft meets head have radius 0 and
  // stay sharp.
  std::vector<Corner> p = {{cx - k * 0.55 * s, cy - 0.25 * s, 0.08 * s}, {cx + k * 0.05 * s, cy - 0.25 * s, 0},
                           {cx + k * 0.05 * s, cy - 0.6 * s, 0.1 * s},  {cx + k * 0.65 * s, cy, 0.12 * s},
                           {cx + k * 0.05 * s, cy + 0.6 * s, 0.1 * s},  {cx + k * 0.05 * s, cy + 0.25 * s, 0},
                           {cx - k * 0.55 * s, cy + 0.25 * s, 0.08 * s}};
  roundPoly(cr, p);
}

}  // namespace ag

namespace ag {

void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
  auto shape = [&] {
    cairo_new_path(cr);
    circle(cr, x - 0.55 * s, y + 0.1 * s, 0.42 * s);
    circle(cr, x, y - 0.2 * s, 0.58 * s);
    circle(cr, x + 0.6 * s, y + 0.05 * s, 0.45 * s);
    roundRect(cr, x - 0.95 * s, y, 1.95 * s, 0.5 * s, 0.25 * s);
  };
  // The cloud is composed opaque in a group and faded as a whole. Fading the parts would show
  // their overlaps.
  cairo_push_group(cr);
  shape();
  setCol(cr, pal::ink);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  // The second pass fills over the inner halves of the outlines, so only the 4 units outside the
  // joined shape remain as its border.
  shape();
  setPattern(cr, linear(0, y - 0.8 * s, 0, y + 0.5 * s, {{0, {1, 1, 1, 1}}, {1, {0.86, 0.92, 1, 1}}}));
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

void sunburst(cairo_t* cr, double cx, double cy, double r, int rays, Col a, Col b) {
  for (int i = 0; i < rays; ++i) {
    // A ray fills half its slot: 12 rays give 15 degrees of colour and 15 of gap.
    double a0 = 2 * M_PI * i / rays, a1 = 2 * M_PI * (i + 0.5) / rays;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_close_path(cr);
  }
  setPattern(cr, radial(cx, cy, 0, r, {{0, a}, {1, b}}));
  cairo_fill(cr);
}

void skyGradient(cairo_t* cr, double h, Col top, Col bottom) {
  setPattern(cr, linear(0, 0, 0, h, {{0, top}, {1, bottom}}));
  cairo_paint(cr);
}

void titleText(cairo_t* cr, double cx, double cy, double size, double maxW) {
  const char* words[2] = {"Garage", "Pals"};
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  Col fills[2][2] = {{hex(0xFFE45C), hex(0xFF9F1C)}, {hex(0x7FE3FF), hex(0x2E8BFF)}};
  double lineY[2] = {cy - size * 0.42, cy + size * 0.58};
  for (int wi = 0; wi < 2; ++wi) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, words[wi], &e);
    // Shrinks a word that is too wide and never enlarges one: 500 wide with maxW 400 gives 0.8.
    // The outline is not counted and sticks out further.
    double sc = std::min(1.0, maxW / e.width);
    cairo_save(cr);
    cairo_translate(cr, cx, lineY[wi]);
    cairo_scale(cr, sc, sc);
    cairo_rotate(cr, wi ? 0.03 : -0.03);
    // Subtracts the bearings so that the middle of the visible letters, not the text origin, sits
    // on the line's centre.
    cairo_move_to(cr, -e.width / 2 - e.x_bearing, e.height / 2 - (e.height + e.y_bearing));
    cairo_text_path(cr, words[wi]);
    // The widest stroke goes first and narrower ones cover it. At size 100 this leaves white up to
    // 6 units outside the letters and ink up to 13.
    cairo_set_line_width(cr, size * 0.26);
    setCol(cr, pal::ink);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, size * 0.12);
    setCol(cr, pal::white);
    cairo_stroke_preserve(cr);
    setPattern(cr, linear(0, -e.height * 0.8, 0, e.height * 0.3, {{0, fills[wi][0]}, {1, fills[wi][1]}}));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, size * 0.035);
    setCol(cr, darker(fills[wi][1], 0.35));
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace ag
