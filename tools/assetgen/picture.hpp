// A picture in memory: a cairo ARGB32 image surface (premultiplied), owned by RAII.
// Pixel reads come back as straight (not premultiplied) RGBA. Positions given as "node"
// coordinates have their origin at the bottom-left corner, as the game places things.
#pragma once
#include <cairo.h>
#include <cstdint>
#include <memory>
#include <string>

namespace ag {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;  // 0..1, straight alpha
};

class Picture {
 public:
  Picture() = default;
  Picture(int w, int h);
  static Picture adopt(cairo_surface_t* s);  // takes ownership
  // Reads a PNG file; an empty picture (valid() false) and a message if it cannot be read.
  static Picture load(const std::string& path, std::string* error);

  bool valid() const { return surf_ != nullptr; }
  int width() const { return w_; }
  int height() const { return h_; }
  cairo_surface_t* surface() const { return surf_.get(); }

  // Pixel at column x, row y counted from the top. Outside the picture: transparent.
  Rgba px(int x, int y) const;
  double alpha(int x, int y) const { return px(x, y).a; }
  // Bilinear-free lookups in node coordinates (origin bottom-left, y up).
  Rgba at(double x, double yUp) const;
  double alphaAt(double x, double yUp) const { return at(x, yUp).a; }

  // Writes a straight-alpha RGBA PNG via a temporary file and a rename.
  bool savePng(const std::string& path, std::string* error) const;
  // A scaled copy that fits inside maxW x maxH (never enlarged beyond `maxScale`).
  Picture thumbnail(int maxW, int maxH, double maxScale = 1.0) const;

 private:
  std::shared_ptr<cairo_surface_t> surf_;
  int w_ = 0, h_ = 0;
};

}  // namespace ag
