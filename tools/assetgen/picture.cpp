/*
 * Creates, loads, samples, scales and saves images held in cairo surfaces. The sized constructor
 * and load both end in adopt, which yields either a counted handle or an empty picture, so later
 * calls can test surf_ for failure. Copies of a Picture share one surface, so drawing through one
 * shows in the others. px reads surface memory directly, so drawing must be flushed first.
 */
#include "picture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace ag {

Picture::Picture(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  *this = adopt(s);
}

Picture Picture::adopt(cairo_surface_t* s) {
  Picture p;
  // cairo reports a failed creation through an error surface, not null, so the status is tested
  // too; a refused surface is still released here.
  if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    if (s) cairo_surface_destroy(s);
    return p;
  }
  p.surf_ = std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
  p.w_ = cairo_image_surface_get_width(s);
  p.h_ = cairo_image_surface_get_height(s);
  return p;
}

Picture Picture::load(const std::string& path, std::string* error) {
  if (!std::filesystem::exists(path)) {
    if (error) *error = "missing picture: " + path;
    return {};
  }
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot decode picture " + path + ": " + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return {};
  }
  // Normalise to ARGB32 so every reader sees the same pixel layout.
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
    // RGB24, for one, leaves the top byte of a pixel undefined, and px would read it as alpha.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(c);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    s = c;
  }
  cairo_surface_flush(s);
  return adopt(s);
}

Rgba Picture::px(int x, int y) const {
  if (!surf_ || x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  const unsigned char* data = cairo_image_surface_get_data(surf_.get());
  int stride = cairo_image_surface_get_stride(surf_.get());
  uint32_t v = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  double a = ((v >> 24) & 255) / 255.0;
  Rgba c;
  c.a = a;
  // Undo the premultiplication: stored red 64 with alpha 128 gives 64 / 128 = 0.5. Alpha 0 skips
  // the division and leaves black.
  if (a > 0) {
    c.r = std::min(1.0, ((v >> 16) & 255) / 255.0 / a);
    c.g = std::min(1.0, ((v >> 8) & 255) / 255.0 / a);
    c.b = std::min(1.0, (v & 255) / 255.0 / a);
  }
  return c;
}

Rgba Picture::at(double x, double yUp) const {
  // With h_ 100, yUp 0.5 gives floor(99.5) = 99, the bottom row; yUp 0 gives row 100, which px
  // treats as outside.
  return px(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(h_ - yUp)));
}

bool Picture::savePng(const std::string& path, std::string* error) const {
  if (!surf_) {
    if (error) *error = "nothing drawn for " + path;
    return false;
  }
  std::string tmp = path + ".tmp";
  cairo_surface_flush(surf_.get());
  cairo_status_t st = cairo_surface_write_to_png(surf_.get(), tmp.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + tmp + ": " + cairo_status_to_string(st);
    std::remove(tmp.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot rename " + tmp + " to " + path + ": " + ec.message();
    return false;
  }
  return true;
}

Picture Picture::thumbnail(int maxW, int maxH, double maxScale) const {
  if (!surf_) return {};
  // The tightest limit wins: 400 x 100 into 196 x 150 takes 0.49 and becomes 196 x 49. The lower
  // bound of 1 keeps a very thin picture from rounding to a zero side.
  double s = std::min({maxScale, double(maxW) / w_, double(maxH) / h_});
  int tw = std::max(1, int(std::lround(w_ * s))), th = std::max(1, int(std::lround(h_ * s)));
  Picture t(tw, th);
  cairo_t* cr = cairo_create(t.surface());
  cairo_scale(cr, s, s);
  cairo_set_source_surface(cr, surf_.get(), 0, 0);
  // The filter belongs to the source pattern, so it can only be set once the source is in place.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(t.surface());
  return t;
}

}  // namespace ag
