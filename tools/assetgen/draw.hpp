// Drawing helpers that give every picture the same look: bold dark outlines, soft gradients,
// rounded shapes and a bright palette.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "picture.hpp"
#include "tables.hpp"

namespace ag {

struct Col {
  double r = 0, g = 0, b = 0, a = 1;
};
Col hex(uint32_t rgb, double a = 1.0);
Col mix(Col a, Col b, double t);
Col lighter(Col c, double t);  // towards white
Col darker(Col c, double t);   // towards black

// The palette.
namespace pal {
inline const Col ink = {0.16, 0.12, 0.24, 1};  // outlines
extern const Col sky, skyDeep, grass, grassDeep, sun, orange, red, pink, purple, teal, blue,
    navy, brown, wood, cream, grey, greyDark, steel, white;
}  // namespace pal

constexpr double kLine = 6;       // bold outline
constexpr double kLineMid = 4.5;  // smaller parts
constexpr double kLineThin = 3;

// Pixels per design unit of the pictures this thread draws (1 or 2); every Canvas made on the
// thread has this many pixels per unit while its drawing code works in design units.
void setDrawScale(int pixelsPerUnit);
int drawScale();

// A drawing surface of w x h design units. With yUp the user space has its origin at the
// bottom-left corner and y grows upwards, matching the game's node coordinates.
class Canvas {
 public:
  Canvas(int w, int h, bool yUp = false);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  int w() const { return w_; }
  int h() const { return h_; }
  Picture finish();  // the picture drawn so far
 private:
  Picture pic_;
  cairo_t* cr_;
  int w_, h_;
};

// A full-screen picture's canvas (kScreenW x kScreenH) and its drawing context, moved so that the
// drawing code works in stage units (tables.hpp).
cairo_t* stage(Canvas& cv);
// The first place at or left of the picture's left edge of a pattern that repeats every `period`
// stage units and has a repeat at `phase`: patterns drawn from there line up with the stage's.
double stageStart(double period, double phase = 0);

// Small deterministic random numbers (fixed seeds only).
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t next();
  double uni();                        // [0, 1)
  double range(double a, double b) { return a + (b - a) * uni(); }
 private:
  uint64_t s_;
};
uint64_t hashName(const std::string& s);

void setCol(cairo_t* cr, Col c);
cairo_pattern_t* linear(double x0, double y0, double x1, double y1, std::initializer_list<std::pair<double, Col>> stops);
cairo_pattern_t* radial(double cx, double cy, double r0, double r1, std::initializer_list<std::pair<double, Col>> stops);
// Uses and releases the pattern.
void setPattern(cairo_t* cr, cairo_pattern_t* p);

// Paths (appended to the current path; callers fill or stroke).
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void circle(cairo_t* cr, double cx, double cy, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void star(cairo_t* cr, double cx, double cy, int points, double rOut, double rIn, double rotDeg = -90, double round = 0.0);
void heart(cairo_t* cr, double cx, double cy, double size, bool yUp);
struct Corner {
  double x, y, r;
};
// A closed polygon whose corners are rounded by their radius.
void roundPoly(cairo_t* cr, const std::vector<Corner>& pts);
// An open polyline with rounded joins (for door lines and the like).
void polyline(cairo_t* cr, const std::vector<Pt>& pts);
void blob(cairo_t* cr, double cx, double cy, double r, double wobble, int lobes, uint64_t seed);

// Fill the current path with a colour or pattern, then outline it in ink.
void fillInk(cairo_t* cr, Col fill, double line = kLine);
void fillInkPattern(cairo_t* cr, cairo_pattern_t* fill, double line = kLine);
// A vertical soft gradient from a lighter top to a darker bottom of the given colour.
void fillInkShaded(cairo_t* cr, Col base, double yTop, double yBottom, double line = kLine);
void strokeInk(cairo_t* cr, double line = kLine, Col ink = pal::ink);
// A translucent white highlight ellipse (gloss).
void gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.45, double rotDeg = 0);
// A soft shadow under a path drawn by `path` (several widening strokes of low alpha).
void softShadow(cairo_t* cr, const std::function<void()>& path, double dx, double dy, double spread, double alpha = 0.25);

// Common pictures used by several modules.
Picture drawRoundButton(int size, Col base, const std::function<void(cairo_t*, double cx, double cy, double r)>& icon);
void arrowShape(cairo_t* cr, double cx, double cy, double s, bool right);

}  // namespace ag

namespace ag {
// Scenery shared by the backgrounds (y down, like the screen).
void cloud(cairo_t* cr, double x, double y, double s, double alpha = 1.0);
void sunburst(cairo_t* cr, double cx, double cy, double r, int rays, Col a, Col b);
// Fills the whole canvas with a vertical gradient from top (row 0) to bottom (row h).
void skyGradient(cairo_t* cr, double h, Col top, Col bottom);
// "Garage Pals" in bold rounded letters with a thick outline, centred at (cx, cy), y down.
void titleText(cairo_t* cr, double cx, double cy, double size, double maxW);
}  // namespace ag
