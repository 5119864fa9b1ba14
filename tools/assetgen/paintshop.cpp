// Station 4, the paint shop: its three panels, the popup frame and the popup's choices.
#include <cmath>

#include "cars.hpp"
#include "draw.hpp"
#include "gen.hpp"

namespace ag {
namespace {

// Neighbouring choices leave 132 - 112 = 20 pixels between them. Back layers, front layers and
// sticker thumbs share this size, so a front laid over its back needs no offset.
constexpr int kChoice = 112;  // choices stand 132 apart in the popup

// k must be 1 to 3: it indexes the three colours as bg[k - 1], while the icon branches treat
// anything but 1 and 2 as the rim.
Picture mainPanel(int k) {
  int W = 134, H = 108;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  Col bg[] = {hex(0xFF7EB6), hex(0xFFD93B), hex(0x4FB3F6)};
  // This darker plate ends at y = 10 + 96 = 106 and the face over it at 4 + 94 = 98, so an 8 pixel
  // lip shows below and the button looks raised.
  roundRect(cr, 6, 10, W - 12, H - 12, 26);
  setCol(cr, darker(bg[k - 1], 0.35));
  cairo_fill(cr);
  roundRect(cr, 6, 4, W - 12, H - 14, 26);
  fillInkPattern(cr, linear(0, 4, 0, H - 10, {{0, lighter(bg[k - 1], 0.35)}, {1, bg[k - 1]}}), kLine);
  double cx = W / 2.0, cy = H / 2.0 - 2;
  if (k == 1) {  // paint bucket with a drip and a brush
    cairo_move_to(cr, cx - 30, cy - 14);
    cairo_line_to(cr, cx + 30, cy - 14);
    cairo_line_to(cr, cx + 24, cy + 30);
    cairo_line_to(cr, cx - 24, cy + 30);
    cairo_close_path(cr);
    fillInk(cr, pal::steel, kLineMid);
    ellipse(cr, cx, cy - 14, 30, 9);
    fillInk(cr, hex(0x3A86FF), kLineMid);
    roundRect(cr, cx - 10, cy - 12, 10, 24, 5);
    fillInk(cr, hex(0x3A86FF), 3);
    // The brush is drawn around its own origin, tilted by 0.6 radians (about 34 degrees). The
    // restore keeps that tilt away from the gloss below.
    cairo_save(cr);
    cairo_translate(cr, cx + 20, cy - 26);
    cairo_rotate(cr, 0.6);
    roundRect(cr, -5, -30, 10, 34, 4);
    fillInk(cr, hex(0xD9A066), 3.5);
    roundRect(cr, -9, 2, 18, 16, 5);
    fillInk(cr, hex(0xFF4D5E), 3.5);
    cairo_restore(cr);
  } else if (k == 2) {  // a star sticker with a peeled corner
    star(cr, cx, cy + 2, 5, 34, 15, -90, 0.12);
    // The white stroke reaches 4 pixels to either side of the outline, and its outer part stays
    // visible as the sticker's border. The path must be preserved here, since a plain stroke would
    // clear it before the fill.
    cairo_set_line_width(cr, 8);
    setCol(cr, pal::white);
    cairo_stroke_preserve(cr);
    fillInk(cr, hex(0xFF4F8B), 3);
    cairo_move_to(cr, cx + 16, cy + 22);
    cairo_line_to(cr, cx + 30, cy + 10);
    cairo_line_to(cr, cx + 30, cy + 26);
    cairo_close_path(cr);
    fillInk(cr, pal::white, 3);
  } else {  // a shiny rim
    circle(cr, cx, cy + 2, 34);
    fillInk(cr, hex(0x2A2634), kLineMid);
    circle(cr, cx, cy + 2, 22);
    fillInkPattern(cr, radial(cx - 6, cy - 6, 2, 24, {{0, pal::white}, {1, hex(0xFFC533)}}), 3.5);
    // Five spokes, 72 degrees apart, the first pointing up. Each move starts a new subpath, so the
    // single stroke after the loop inks them all.
    for (int i = 0; i < 5; ++i) {
      double a = -M_PI / 2 + i * 2 * M_PI / 5;
      cairo_move_to(cr, cx + 6 * std::cos(a), cy + 2 + 6 * std::sin(a));
      cairo_line_to(cr, cx + 19 * std::cos(a), cy + 2 + 19 * std::sin(a));
    }
    strokeInk(cr, 4, hex(0xC98A12));
  }
  gloss(cr, W / 2.0, 18, 40, 7, 0.5);
  return cv.finish();
}

Picture popupFrame() {
  int W = 780, H = 380;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  softShadow(cr, [&] { roundRect(cr, 10, 14, W - 20, H - 22, 46); }, 0, 8, 6);
  roundRect(cr, 10, 10, W - 20, H - 22, 46);
  fillInkPattern(cr, linear(0, 10, 0, H, {{0, hex(0xFFF6D9)}, {1, hex(0xFFE09A)}}), kLine);
  roundRect(cr, 28, 28, W - 56, H - 58, 34);
  cairo_set_line_width(cr, 4);
  const double dash[] = {14, 10};
  cairo_set_dash(cr, dash, 2, 0);
  setCol(cr, hex(0xF5A623));
  cairo_stroke(cr);
  // Back to solid lines, or the star outlines below could come out dashed.
  cairo_set_dash(cr, nullptr, 0, 0);
  // Three corners get a star and the top right gets none. The element type is deduced from the
  // first entry alone, so that one has to spell out std::pair.
  for (auto [x, y] : {std::pair{40.0, 40.0}, {W - 40.0, H - 52.0}, {40.0, H - 52.0}}) {
    star(cr, x, y, 5, 16, 7, -90, 0.12);
    fillInk(cr, pal::sun, 3);
  }
  return cv.finish();
}

Picture swatchBack() {
  // pure white so the multiply tint shows each colour exactly
  Canvas cv(kChoice, kChoice);
  cairo_t* cr = cv.cr();
  roundRect(cr, 8, 8, kChoice - 16, kChoice - 16, 26);
  setCol(cr, pal::white);
  cairo_fill(cr);
  return cv.finish();
}

Picture swatchFront() {
  // outline, a soft shade and a gloss laid over the tinted swatch
  Canvas cv(kChoice, kChoice);
  cairo_t* cr = cv.cr();
  // This must stay the same rectangle and radius as in swatchBack, or the tinted colour would show
  // past the outline or fall short of it.
  roundRect(cr, 8, 8, kChoice - 16, kChoice - 16, 26);
  // The shade is fully transparent down to 60 percent of the height (y = 8 + 0.6 * 96, about 66),
  // so the tint shows unchanged there, and then darkens to 22 percent at the bottom.
  setPattern(cr, linear(0, 8, 0, kChoice - 8, {{0, {1, 1, 1, 0}}, {0.6, {0, 0, 0, 0}}, {1, {0.1, 0.05, 0.2, 0.22}}}));
  cairo_fill_preserve(cr);
  strokeInk(cr, kLine);
  gloss(cr, kChoice * 0.42, kChoice * 0.26, kChoice * 0.28, kChoice * 0.08, 0.6, -8);
  circle(cr, kChoice * 0.76, kChoice * 0.24, 5);
  setCol(cr, {1, 1, 1, 0.7});
  cairo_fill(cr);
  return cv.finish();
}

// The rim popup's choices are wheels: a light rim the tint colours (under), and the dark tyre
// around it with its shine (over, untinted).
Picture rimChoiceBack() {
  Canvas cv(kChoice, kChoice, true);
  cairo_t* cr = cv.cr();
  // R is 33.6, so the rim's edge lies at 34.6, just inside the tyre's hole of 36.6 in
  // rimChoiceFront. Both come from kChoice * 0.3 and should change together.
  double c = kChoice / 2.0, R = kChoice * 0.3;
  circle(cr, c, c, R + 1);
  fillInkPattern(cr, radial(c - 8, c + 10, 4, R, {{0, hex(0xFFFFFF)}, {1, hex(0xE6EAF2)}}), 3);
  for (int i = 0; i < 5; ++i) {
    // The extra M_PI / 5 is half a step: it puts one hole at the top and a solid part at the
    // bottom.
    double a = M_PI / 2 + i * 2 * M_PI / 5 + M_PI / 5;
    circle(cr, c + std::cos(a) * R * 0.56, c + std::sin(a) * R * 0.56, R * 0.2);
    setCol(cr, hex(0xBEC6D4));
    cairo_fill(cr);
  }
  circle(cr, c, c, R * 0.28);
  fillInk(cr, pal::white, 3);
  return cv.finish();
}

Picture rimChoiceFront() {
  Canvas cv(kChoice, kChoice, true);
  cairo_t* cr = cv.cr();
  double c = kChoice / 2.0, outer = kChoice / 2.0 - 8, inner = kChoice * 0.3 + 3;
  cairo_new_sub_path(cr);
  cairo_arc(cr, c, c, outer, 0, 2 * M_PI);
  // The new subpath avoids a line joining the two circles. The inner one runs the opposite way, so
  // under cairo's default winding rule it cuts a hole that lets the tinted rim show through.
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, c, c, inner, 2 * M_PI, 0);
  fillInkPattern(cr, radial(c, c, inner, outer, {{0, hex(0x3A3547)}, {1, hex(0x1C1924)}}), kLineMid);
  for (int i = 0; i < 12; ++i) {  // tread
    double a = i * M_PI / 6;
    cairo_save(cr);
    // After the rotation the local x axis points outwards, so each block is 6 pixels deep and 12
    // long along the tyre, centred 40 pixels from the middle.
    cairo_translate(cr, c + std::cos(a) * (outer - 8), c + std::sin(a) * (outer - 8));
    cairo_rotate(cr, a);
    roundRect(cr, -3, -6, 6, 12, 2.5);
    setCol(cr, hex(0x4A4558));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  gloss(cr, c - inner * 0.5, c + inner * 0.6, inner * 0.4, inner * 0.16, 0.6, 25);
  return cv.finish();
}

}  // namespace

void paintshopJobs(Jobs& jobs) {
  jobs.push_back({"paintshop", [](Output& out) {
                    for (int k = 1; k <= 3; ++k) out.picture("View_4_Main_Panel_" + std::to_string(k) + ".png", mainPanel(k));
                    out.picture("View_4_Popup.png", popupFrame());
                    out.picture("view_4_Panel_Back_Color.png", swatchBack());
                    out.picture("view_4_Panel_Front_Color.png", swatchFront());
                    out.picture("view_4_Panel_Back_Rim.png", rimChoiceBack());
                    out.picture("view_4_Panel_Front_Rim.png", rimChoiceFront());
                    for (int k = 1; k <= 10; ++k) out.picture("View_4_Panel_2_" + std::to_string(k) + ".png", drawStickerThumb(k, kChoice));
                  }});
}

}  // namespace ag
