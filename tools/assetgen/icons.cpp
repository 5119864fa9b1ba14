// The application icon: a cheerful red car on a sky-blue tile, drawn once in a 512-unit square and
// written as the desktop's hicolor PNGs, a scalable SVG (cairo's SVG surface) and the web app's
// icons. None of these is loaded by the game; they go into the output's icons/ folder.
#include <cairo-svg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "draw.hpp"
#include "gen.hpp"

namespace ag {
namespace {

constexpr double kIcon = 512;

void wheel(cairo_t* cr, double cx, double cy, double r) {
  circle(cr, cx, cy, r);
  fillInk(cr, hex(0x2E2A3A), 10);
  circle(cr, cx, cy, r * 0.55);
  fillInkPattern(cr, radial(cx - r * 0.2, cy - r * 0.2, 2, r * 0.6, {{0, pal::white}, {1, hex(0xC5CFDD)}}), 7);
  circle(cr, cx, cy, r * 0.16);
  setCol(cr, pal::ink);
  cairo_fill(cr);
}

// The icon in a 512-unit square, y down. A maskable icon fills the whole square and keeps the car
// inside the middle 80 % (the circle a launcher may cut it to); the others are a rounded tile.
void drawIcon(cairo_t* cr, bool maskable) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (maskable) cairo_rectangle(cr, 0, 0, kIcon, kIcon);
  else roundRect(cr, 24, 24, kIcon - 48, kIcon - 48, 96);
  cairo_path_t* tile = cairo_copy_path(cr);
  setPattern(cr, linear(0, 24, 0, kIcon - 24, {{0, hex(0x7FD3FF)}, {0.62, hex(0xC8EEFF)}, {0.63, hex(0x7ED957)}, {1, hex(0x4CAF3E)}}));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_append_path(cr, tile);
  cairo_clip(cr);
  // sun rays behind the car
  for (int i = 0; i < 12; ++i) {
    double a0 = i * M_PI / 6, a1 = a0 + M_PI / 14;
    cairo_move_to(cr, 256, 250);
    cairo_arc(cr, 256, 250, 420, a0, a1);
    cairo_close_path(cr);
    setCol(cr, {1, 1, 1, 0.18});
    cairo_fill(cr);
  }
  cairo_restore(cr);

  // In a maskable icon the car keeps to the middle 80 %.
  double s = maskable ? 0.78 : 1.0;
  cairo_save(cr);
  cairo_translate(cr, 256, 256);
  cairo_scale(cr, s, s);
  cairo_translate(cr, -256, -256);
  // body
  std::vector<Corner> body = {{60, 330, 34}, {70, 250, 30}, {150, 236, 20}, {196, 150, 34}, {338, 150, 34},
                              {392, 236, 20}, {448, 250, 30}, {456, 330, 30}};
  roundPoly(cr, body);
  fillInkPattern(cr, linear(0, 150, 0, 340, {{0, hex(0xFF7A7F)}, {0.5, hex(0xF0444C)}, {1, hex(0xC42A33)}}), 12);
  // windows with a driver
  std::vector<Corner> glass = {{176, 240, 10}, {210, 172, 16}, {252, 172, 10}, {252, 240, 6}};
  roundPoly(cr, glass);
  fillInk(cr, hex(0xD7F2FF), 8);
  std::vector<Corner> glass2 = {{276, 240, 6}, {276, 172, 10}, {326, 172, 16}, {364, 240, 10}};
  roundPoly(cr, glass2);
  fillInk(cr, hex(0xD7F2FF), 8);
  circle(cr, 318, 214, 26);
  fillInk(cr, hex(0xFFD1A8), 6);
  cairo_arc(cr, 318, 210, 26, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  fillInk(cr, hex(0x3A86FF), 6);
  circle(cr, 310, 216, 3.5);
  circle(cr, 328, 216, 3.5);
  setCol(cr, pal::ink);
  cairo_fill(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 319, 222, 10, 0.2 * M_PI, 0.8 * M_PI);
  strokeInk(cr, 4);
  gloss(cr, 200, 266, 60, 10, 0.45, -4);
  // lights and bumper
  ellipse(cr, 440, 276, 12, 16);
  fillInk(cr, hex(0xFFF3A6), 6);
  roundRect(cr, 50, 316, 412, 30, 15);
  fillInkPattern(cr, linear(0, 316, 0, 346, {{0, hex(0xF4F7FB)}, {1, hex(0x9AA6BC)}}), 8);
  wheel(cr, 152, 344, 50);
  wheel(cr, 364, 344, 50);
  // a spanner across the roof: the garage
  cairo_save(cr);
  cairo_translate(cr, 372, 92);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, 0.8, 0.8);
  roundRect(cr, -70, -12, 140, 24, 12);
  fillInk(cr, hex(0xC5CFDD), 8);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 84, 0, 20, 0.3 * M_PI, 1.7 * M_PI);  // the open jaw
  cairo_set_line_width(cr, 30);
  setCol(cr, pal::ink);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 16);
  setCol(cr, hex(0xC5CFDD));
  cairo_stroke(cr);
  cairo_restore(cr);
  star(cr, 118, 128, 5, 34, 15, -90, 0.15);
  fillInk(cr, pal::sun, 7);
  cairo_restore(cr);
  cairo_path_destroy(tile);
}

// The icon for menus and task bars (16 to 32 pixels), where the big one's rays, driver, spanner
// and thin lines would blur into each other: the same red car on the same tile, larger, in a few
// bold shapes with outlines thick enough to show at 16 pixels.
void drawSmallIcon(cairo_t* cr) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  roundRect(cr, 8, 8, kIcon - 16, kIcon - 16, 110);
  setPattern(cr, linear(0, 8, 0, kIcon - 8, {{0, hex(0x7FD3FF)}, {0.66, hex(0xC8EEFF)}, {0.67, hex(0x7ED957)}, {1, hex(0x4CAF3E)}}));
  cairo_fill(cr);
  std::vector<Corner> body = {{34, 372, 40}, {44, 248, 40}, {130, 226, 24}, {178, 120, 44}, {352, 120, 44},
                              {402, 226, 24}, {470, 248, 40}, {478, 372, 36}};
  roundPoly(cr, body);
  fillInkPattern(cr, linear(0, 120, 0, 380, {{0, hex(0xFF6A70)}, {1, hex(0xD5303A)}}), 30);
  std::vector<Corner> glass = {{166, 232, 14}, {204, 158, 22}, {330, 158, 22}, {364, 232, 14}};
  roundPoly(cr, glass);
  fillInk(cr, hex(0xD7F2FF), 24);
  for (double cx : {146.0, 366.0}) {
    circle(cr, cx, 380, 70);
    fillInk(cr, hex(0x2E2A3A), 24);
    circle(cr, cx, 380, 30);
    setCol(cr, hex(0xE4EAF2));
    cairo_fill(cr);
  }
}

Picture iconPicture(int size, bool maskable) {
  Canvas cv(size, size);
  cairo_scale(cv.cr(), size / kIcon, size / kIcon);
  if (size <= kSmallIconUpTo && !maskable) drawSmallIcon(cv.cr());
  else drawIcon(cv.cr(), maskable);
  return cv.finish();
}

void writeIcon(Output& out, const std::string& rel, const Picture& p) {
  std::string path = out.dir() + "/" + kIconFolder + "/" + rel, err;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    out.fail("cannot create the folder of " + path + ": " + ec.message());
    return;
  }
  if (!p.savePng(path, &err)) out.fail(err);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void writeSvgIcon(Output& out, const std::string& rel) {
  std::string svgText;
  cairo_surface_t* svg = cairo_svg_surface_create_for_stream(appendBytes, &svgText, kIcon, kIcon);
  cairo_svg_surface_restrict_to_version(svg, CAIRO_SVG_VERSION_1_1);
  cairo_t* cr = cairo_create(svg);
  drawIcon(cr, false);
  cairo_destroy(cr);
  cairo_surface_finish(svg);
  cairo_status_t st = cairo_surface_status(svg);
  cairo_surface_destroy(svg);
  if (st != CAIRO_STATUS_SUCCESS) {
    out.fail(rel + ": " + cairo_status_to_string(st));
    return;
  }
  // cairo names the drawing's group after a process-wide surface count; fix it, so that the
  // file does not depend on what else the generator drew before.
  svgText = std::regex_replace(svgText, std::regex("id=\"surface[0-9]+\""), "id=\"surface1\"");
  std::string path = out.dir() + "/" + kIconFolder + "/" + rel, tmp = path + ".tmp";
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  {
    std::ofstream f(tmp, std::ios::binary);
    f << svgText;
    if (!f) {
      out.fail("cannot write " + tmp);
      return;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) out.fail("cannot rename " + tmp + ": " + ec.message());
}

}  // namespace

void iconJobs(Jobs& jobs) {
  jobs.push_back({"icons",
                  [](Output& out) {
                    for (int s : kDesktopIconSizes) {
                      std::string dir = std::to_string(s) + "x" + std::to_string(s);
                      writeIcon(out, "hicolor/" + dir + "/apps/" + kIconName + ".png", iconPicture(s, false));
                    }
                    writeSvgIcon(out, std::string("hicolor/scalable/apps/") + kIconName + ".svg");
                    writeIcon(out, "web/icon-192.png", iconPicture(192, false));
                    writeIcon(out, "web/icon-512.png", iconPicture(512, false));
                    writeIcon(out, "web/icon-maskable-512.png", iconPicture(512, true));
                  },
                  2, false});
}

}  // namespace ag
