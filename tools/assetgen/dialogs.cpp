// The pictures of the dialogs the game draws itself: the panel, the yes and no buttons, the
// pictures that say "leave the game?" and "no connection" without words, and the parental gate's
// digits, signs, answer button, progress dot and padlock.
#include <cmath>
#include <string>

#include "draw.hpp"
#include "gen.hpp"

namespace ag {
namespace {

constexpr int kPanelW = 1000, kPanelH = 560;
constexpr int kBigButton = 190;
constexpr int kAnswerButton = 160;
constexpr int kGlyphW = 70, kGlyphH = 110;

Picture panel() {
  Canvas cv(kPanelW, kPanelH);
  cairo_t* cr = cv.cr();
  softShadow(cr, [&] { roundRect(cr, 14, 14, kPanelW - 28, kPanelH - 28, 48); }, 0, 8, 10, 0.3);
  roundRect(cr, 14, 14, kPanelW - 28, kPanelH - 28, 48);
  fillInkPattern(cr, linear(0, 14, 0, kPanelH - 14, {{0, hex(0xFFFBEF)}, {1, hex(0xFFE9B8)}}), kLine);
  roundRect(cr, 34, 34, kPanelW - 68, kPanelH - 68, 32);
  cairo_set_line_width(cr, 4);
  setCol(cr, hex(0xF5C96B, 0.8));
  cairo_stroke(cr);
  return cv.finish();
}

// A thick ink-outlined white stroke of the current path (ticks, crosses, signs).
void boldStroke(cairo_t* cr, double width) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, width + 10);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, width);
  setCol(cr, pal::white);
  cairo_stroke(cr);
}

Picture yesButton() {
  return drawRoundButton(kBigButton, hex(0x4CD137), [](cairo_t* cr, double cx, double cy, double r) {
    cairo_move_to(cr, cx - r * 0.45, cy + r * 0.02);
    cairo_line_to(cr, cx - r * 0.12, cy + r * 0.35);
    cairo_line_to(cr, cx + r * 0.48, cy - r * 0.35);
    boldStroke(cr, r * 0.2);
  });
}

Picture noButton() {
  return drawRoundButton(kBigButton, hex(0xFF4D5E), [](cairo_t* cr, double cx, double cy, double r) {
    double k = r * 0.36;
    cairo_move_to(cr, cx - k, cy - k);
    cairo_line_to(cr, cx + k, cy + k);
    cairo_move_to(cr, cx + k, cy - k);
    cairo_line_to(cr, cx - k, cy + k);
    boldStroke(cr, r * 0.2);
  });
}

Picture answerButton() {
  return drawRoundButton(kAnswerButton, hex(0x7FD3FF), [](cairo_t*, double, double, double) {});
}

// An open door in a wall, with a big arrow leading out of it: leaving the game.
Picture exitPicture() {
  int W = 380, H = 250;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // The door frame and the dark doorway.
  roundRect(cr, 40, 20, 150, 215, 14);
  fillInk(cr, hex(0x2D3A6B));
  // The door, swung open towards us.
  std::vector<Corner> door = {{40, 20, 6}, {112, 40, 6}, {112, 250 - 24, 6}, {40, 235, 6}};
  roundPoly(cr, door);
  fillInkShaded(cr, pal::wood, 20, 235);
  circle(cr, 98, 132, 8);
  fillInk(cr, pal::sun, kLineThin);
  // The arrow, out through the doorway.
  cairo_save(cr);
  arrowShape(cr, 265, 128, 110, true);
  fillInkShaded(cr, pal::orange, 70, 190);
  cairo_restore(cr);
  return cv.finish();
}

// A globe with a red cross over it: no connection to the internet.
Picture noNetworkPicture() {
  int W = 380, H = 250;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  double cx = 170, cy = 125, r = 100;
  circle(cr, cx, cy, r);
  fillInkPattern(cr, radial(cx - 30, cy - 40, 10, r * 1.2, {{0, lighter(pal::blue, 0.4)}, {1, pal::blue}}), kLine);
  // Meridians and the equator.
  cairo_set_line_width(cr, 4);
  setCol(cr, pal::white);
  ellipse(cr, cx, cy, r * 0.45, r);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - r, cy);
  cairo_line_to(cr, cx + r, cy);
  cairo_stroke(cr);
  // The cross, in the lower right.
  double k = 48, x = 290, y = 170;
  circle(cr, x, y, 62);
  fillInk(cr, hex(0xFF4D5E));
  cairo_move_to(cr, x - k * 0.5, y - k * 0.5);
  cairo_line_to(cr, x + k * 0.5, y + k * 0.5);
  cairo_move_to(cr, x + k * 0.5, y - k * 0.5);
  cairo_line_to(cr, x - k * 0.5, y + k * 0.5);
  boldStroke(cr, 12);
  return cv.finish();
}

// One digit or sign in bold rounded type: white with a thick ink outline.
Picture glyph(const std::string& text, Col fill) {
  Canvas cv(kGlyphW, kGlyphH);
  cairo_t* cr = cv.cr();
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 96);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  double scale = std::min(1.0, std::min((kGlyphW - 16) / e.width, (kGlyphH - 16) / e.height));
  cairo_translate(cr, kGlyphW / 2.0, kGlyphH / 2.0);
  cairo_scale(cr, scale, scale);
  cairo_move_to(cr, -e.width / 2 - e.x_bearing, -e.height / 2 - e.y_bearing);
  cairo_text_path(cr, text.c_str());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr, 14 / scale);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  setCol(cr, fill);
  cairo_fill(cr);
  return cv.finish();
}

Picture progressDot() {
  int S = 44;
  Canvas cv(S, S);
  cairo_t* cr = cv.cr();
  circle(cr, S / 2.0, S / 2.0, S / 2.0 - 5);
  fillInk(cr, pal::white, kLineMid);  // white, so the game can tint it
  return cv.finish();
}

Picture padlock() {
  int W = 220, H = 250;
  Canvas cv(W, H);
  cairo_t* cr = cv.cr();
  // The shackle.
  cairo_arc(cr, W / 2.0, 105, 58, M_PI, 2 * M_PI);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, 34);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 22);
  setCol(cr, pal::steel);
  cairo_stroke(cr);
  // The body with its keyhole.
  roundRect(cr, 24, 100, W - 48, 135, 22);
  fillInkShaded(cr, pal::sun, 100, 235);
  circle(cr, W / 2.0, 152, 16);
  fillInk(cr, pal::ink, 0);
  std::vector<Corner> slot = {{W / 2.0 - 9, 158, 2}, {W / 2.0 + 9, 158, 2}, {W / 2.0 + 12, 205, 4}, {W / 2.0 - 12, 205, 4}};
  roundPoly(cr, slot);
  fillInk(cr, pal::ink, 0);
  gloss(cr, 70, 125, 30, 10, 0.5, -10);
  return cv.finish();
}

}  // namespace

void dialogJobs(Jobs& jobs) {
  jobs.push_back({"dialogs", [](Output& out) {
                    out.picture("Dialog_Panel.png", panel());
                    out.picture("Dialog_Yes.png", yesButton());
                    out.picture("Dialog_No.png", noButton());
                    out.picture("Dialog_Answer.png", answerButton());
                    out.picture("Dialog_Exit.png", exitPicture());
                    out.picture("Dialog_No_Network.png", noNetworkPicture());
                    for (int d = 0; d <= 9; ++d) out.picture("Dialog_Digit_" + std::to_string(d) + ".png", glyph(std::to_string(d), pal::white));
                    out.picture("Dialog_Plus.png", glyph("+", pal::sun));
                    out.picture("Dialog_Equals.png", glyph("=", pal::sun));
                    out.picture("Dialog_Question.png", glyph("?", pal::orange));
                    out.picture("Dialog_Dot.png", progressDot());
                    out.picture("Dialog_Lock.png", padlock());
                  }});
}

}  // namespace ag
