// The cars: shapes as data, and the layers drawn from them.
#pragma once
#include <cairo.h>

#include <functional>
#include <vector>

#include "draw.hpp"

namespace ag {

struct Box {
  double x0, y0, x1, y1, r;
};

enum class Hat { none, cap, police, helmet, fire, chauffeur };

// One car in body coordinates (origin bottom-left, y up). The rows are in cars.cpp, labelled by
// the car's number; the sizes, wheels and marks the drawing must fit are the game's own
// (gamedata/car_tables.h).
struct CarDef {
  int number = 0;                      // the car's number: the row's label
  const char* kind = "";
  std::vector<Pt> smooth = {};         // outline through these points (smooth), or
  std::vector<Corner> corners = {};    // a rounded polygon
  double sill = 0;                     // the body's lower edge between the wheels
  std::vector<std::vector<Corner>> windows = {};
  std::vector<Box> doors = {};
  std::vector<Pt> handles = {};
  Pt headlight, taillight;
  std::vector<Box> bumpers = {};
  Pt driver;
  Hat hat = Hat::none;
  Col skin, hair, shirt;
  Box zone = {};                       // where stickers sit
  bool passengers = false;             // faces in every window (the bus)
  std::function<void(cairo_t*)> extras = {};  // roof lights, ladders, wings... (cut-out layer)
};

const CarDef& carDef(int n);
void carOutlinePath(cairo_t* cr, const CarDef& d);
// The silhouette: outline without windows and wheel arches, as an alpha picture of the body.
Picture drawCarBody(int n);
Picture drawCarBack(int n);
Picture drawCarCut(int n);
Picture drawSticker(int n, int k, const Picture& body);
// The same motif on its own, for the popup's thumbnails (size x size).
Picture drawStickerThumb(int k, int size);
Picture drawWheel();
Picture drawRim();
Picture drawFlatCover();
Picture drawValve();
// A smiling face at (x, y) looking right, radius r; y up when yUp.
void drawFace(cairo_t* cr, double x, double y, double r, Col skin, Col hair, Hat hat, bool yUp);

}  // namespace ag
