/*
 * Builds two preview pictures from the generated images held in an Output. One is a grid of
 * thumbnails with a name and size under each; the other shows every car put together from its
 * separate layers. Both fill a Canvas cell by cell and share the helper that centres text, while
 * the checkerboard serves the grid and the tinting painter serves the cars. The order of painting
 * matters, since later layers cover earlier ones.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cars.hpp"
#include "draw.hpp"
#include "gen.hpp"

namespace ag {

namespace {
// The clip trims the squares that overhang: a width of 196 takes 20 columns, and the last one
// shows only 6 of its 10 units.
void checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int j = 0; j * 10 < h; ++j)
    for (int i = 0; i * 10 < w; ++i) {
      cairo_rectangle(cr, x + i * 10, y + j * 10, 10, 10);
      double v = (i + j) % 2 ? 0.82 : 0.93;
      cairo_set_source_rgb(cr, v, v, v);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

void label(cairo_t* cr, const std::string& text, double x, double y, double size, double maxW) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  // Text that is too wide is squeezed sideways only: an advance of 400 with maxW 200 gives s = 0.5
  // and a start 100 left of x. The inner max keeps empty text from dividing by zero.
  double s = std::min(1.0, maxW / std::max(1.0, e.x_advance));
  cairo_save(cr);
  cairo_translate(cr, x - e.x_advance * s / 2, y);
  cairo_scale(cr, s, 1);
  cairo_move_to(cr, 0, 0);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void paintPic(cairo_t* cr, const Picture& p, double cx, double cy, Rgb tint = {255, 255, 255}, double rot = 0) {
  if (!p.valid()) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, rot);
  cairo_translate(cr, -p.width() / 2.0, -p.height() / 2.0);
  if (tint.r == 255 && tint.g == 255 && tint.b == 255) {
    cairo_set_source_surface(cr, p.surface(), 0, 0);
    cairo_paint(cr);
  } else {
    // multiply tint: draw the colour through the picture's alpha, then multiply the picture
    cairo_push_group(cr);
    // The group keeps these operators off the backdrop. MULTIPLY also colours the clear pixels, so
    // DEST_IN then cuts the result back to the picture's alpha. Popping the group restores the
    // operator for the final paint.
    cairo_set_source_surface(cr, p.surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, tint.r / 255.0, tint.g / 255.0, tint.b / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_surface(cr, p.surface(), 0, 0);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}
}  // namespace

Picture contactSheet(const Output& out) {
  std::vector<std::string> names = out.pictureNames();
  const int cw = 210, chh = 190, cols = 12;
  // Rounds up, so 25 names take 3 rows. With no names the sheet is just the 10 spare units high.
  int rows = int((names.size() + cols - 1) / cols);
  Canvas cv(cols * cw, rows * chh + 10);
  cairo_t* cr = cv.cr();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (size_t i = 0; i < names.size(); ++i) {
    double x = double(i % cols) * cw, y = double(i / cols) * chh;
    Picture p = out.get(names[i]);
    Picture t = p.thumbnail(cw - 14, chh - 40);
    checker(cr, x + 7, y + 7, cw - 14, chh - 40);
    cairo_set_source_surface(cr, t.surface(), x + (cw - t.width()) / 2.0, y + 7 + (chh - 40 - t.height()) / 2.0);
    cairo_paint(cr);
    label(cr, names[i], x + cw / 2.0, y + chh - 20, 11, cw - 8);
    // The size comes from the full picture, not from its thumbnail.
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d x %d", p.width(), p.height());
    label(cr, sz, x + cw / 2.0, y + chh - 7, 9, cw - 8);
  }
  return cv.finish();
}

Picture carsSheet(const Output& out) {
  const int cw = 800, chh = 470, rows = (kCars + 1) / 2;  // two cars a row
  Canvas cv(2 * cw, rows * chh);
  cairo_t* cr = cv.cr();
  setPattern(cr, linear(0, 0, 0, rows * chh, {{0, hex(0xEAF6FF)}, {1, hex(0xCFE8FA)}}));
  cairo_paint(cr);
  Picture wheel = out.get("Car_Wheel_2.png"), rim = out.get("Car_Wheel_2_Round.png");
  for (int n = 1; n <= kCars; ++n) {
    const CarTable& t = car(n);
    // Car 3 falls in column 0, row 1, so oy is 470 + 30 = 500.
    double ox = ((n - 1) % 2) * cw + (cw - t.w) / 2.0, oy = ((n - 1) / 2) * chh + 30;
    char nm[64];
    auto get = [&](const char* pat, int k = -1) {
      if (k < 0) std::snprintf(nm, sizeof nm, pat, n);
      else std::snprintf(nm, sizeof nm, pat, n, k);
      return out.get(nm);
    };
    double cx = ox + t.w / 2.0, cy = oy + t.h / 2.0;
    cairo_rectangle(cr, ((n - 1) % 2) * cw, oy + t.h + 26 - 64 + 0, cw, 4);
    cairo_set_source_rgba(cr, 0.3, 0.35, 0.5, 0.3);
    cairo_fill(cr);
    paintPic(cr, get("Car_Main_Back_%d.png"), cx, cy);
    paintPic(cr, get("Car_Main_%d.png"), cx, cy, t.color);
    paintPic(cr, get("View_4_strickers_%d_%d.png", (n % 10) + 1), cx, cy);
    paintPic(cr, get("Car_Main_Cutting_%d.png"), cx, cy);
    Rgb rimTint{paintColors()[(n + 3) % 10].r, paintColors()[(n + 3) % 10].g, paintColors()[(n + 3) % 10].b};
    for (Pt w : {t.frontWheel, t.backWheel}) {
      // Wheel positions count up from the bottom of the car picture, while the sheet's y runs
      // down.
      double wx = ox + w.x, wy = oy + t.h - w.y;
      paintPic(cr, wheel, wx, wy, {255, 255, 255}, n * 0.4);
      paintPic(cr, rim, wx, wy, rimTint, n * 0.4);
    }
    char title[64];
    std::snprintf(title, sizeof title, "car %d: %s", n, carDef(n).kind);
    label(cr, title, ((n - 1) % 2) * cw + cw / 2.0, oy - 8, 18, cw);
  }
  return cv.finish();
}

}  // namespace ag
