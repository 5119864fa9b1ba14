/*
 * Draws the cars of the game as layered pictures with cairo, along with their stickers, wheels,
 * rim, flat tyre and valve. A table holds one row of shapes, colours and sticker zone per car;
 * carDef builds and checks it on first use, and the drawing functions read it together with the
 * car table's size and wheel positions. For one car the interior, the paint, the front details and
 * the stickers are drawn on canvases of the same size, so they line up when laid over each other.
 * The painted body must exist before its stickers, because drawSticker uses its alpha as a mask.
 * carJobs ties it together by queueing one job per car and one for the wheel parts, which write
 * the pictures under numbered names.
 */
#include "cars.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "gen.hpp"

namespace ag {
namespace {

// In the cabin gradient of drawCarBack kInteriorDeep is the colour at the sill and kInterior the
// one at the roof; kWell is the dark centre of the wheel wells.
const Col kInterior = hex(0x3E4A6E), kInteriorDeep = hex(0x283152), kWell = hex(0x1E1A2A);
const Col kChrome = hex(0xE3EAF3), kLamp = hex(0xFFF3A6), kTail = hex(0xFF4D5E);

// One row per car, in order: entry n - 1 is car n.
std::vector<CarDef> makeCars() {
  // Coordinates are picture units with y up, and the cars face right, so headlights have the large
  // x. A corner is x, y and rounding radius. List the windows from back to front: drawCarBack
  // takes the last one as the driver's and puts passengers only behind the others. The zone box
  // places the stickers, and its top edge also sets the height of the shine that drawCarCut lays
  // under the windows. Designated fields must keep the order in which CarDef declares them; a
  // field left out keeps its default.
  std::vector<CarDef> c{
    // car 1, the hatchback
    {.number = 1,
     .kind = "hatchback",
     .corners = {{18, 28, 16}, {10, 150, 30}, {16, 262, 50}, {74, 344, 56}, {420, 346, 70}, {562, 232, 40},
                 {684, 206, 50}, {712, 150, 30}, {708, 28, 16}},
     .sill = 28,
     .windows = {{{124, 226, 16}, {124, 300, 18}, {300, 300, 16}, {300, 226, 12}},
                 {{392, 226, 12}, {392, 300, 16}, {450, 300, 14}, {526, 232, 10}}},
     .doors = {{316, 44, 548, 224, 24}},
     .handles = {{340, 196}},
     .headlight = {694, 168}, .taillight = {18, 206},
     .bumpers = {{4, 30, 74, 62, 14}, {640, 30, 714, 62, 14}},
     .driver = {452, 262}, .hat = Hat::cap, .skin = hex(0xFFD2A8), .hair = hex(0x7A4A2A), .shirt = hex(0x3A86FF),
     .zone = {236, 46, 480, 214, 0}},
    // car 2, the van
    {.number = 2,
     .kind = "van",
     .corners = {{14, 26, 16}, {8, 200, 30}, {20, 332, 36}, {430, 332, 50}, {540, 236, 36}, {660, 214, 40},
                 {676, 130, 24}, {672, 26, 14}},
     .sill = 26,
     .windows = {{{28, 230, 14}, {28, 298, 14}, {104, 298, 14}, {104, 230, 14}},
                 {{150, 236, 14}, {150, 300, 14}, {220, 300, 14}, {220, 236, 14}},
                 {{262, 232, 14}, {262, 298, 14}, {346, 298, 14}, {346, 232, 14}},
                 {{392, 232, 12}, {392, 300, 14}, {446, 300, 12}, {514, 236, 10}}},
     .doors = {{140, 40, 356, 226, 18}, {378, 40, 524, 226, 18}},
     .handles = {{160, 180}, {398, 180}},
     .headlight = {656, 176}, .taillight = {14, 176},
     .bumpers = {{4, 28, 64, 58, 12}, {612, 28, 676, 58, 12}},
     .driver = {426, 266}, .hat = Hat::none, .skin = hex(0x9A6440), .hair = hex(0x2A1A10), .shirt = hex(0xFFB020),
     .zone = {216, 40, 470, 222, 0}},
    // car 3, the jeep
    {.number = 3,
     .kind = "jeep",
     .corners = {{14, 24, 12}, {8, 250, 20}, {30, 322, 26}, {392, 322, 14}, {412, 224, 12}, {664, 216, 30},
                 {684, 150, 20}, {680, 24, 12}},
     .sill = 24,
     .windows = {{{34, 234, 12}, {34, 296, 12}, {112, 296, 12}, {112, 234, 12}},
                 {{152, 238, 12}, {152, 298, 12}, {228, 298, 12}, {228, 238, 12}},
                 {{272, 234, 12}, {272, 298, 12}, {356, 298, 12}, {356, 234, 12}}},
     .doors = {{132, 40, 250, 222, 12}, {262, 40, 398, 222, 12}},
     .handles = {{152, 190}, {282, 190}},
     .headlight = {668, 186}, .taillight = {16, 210},
     .bumpers = {{2, 26, 64, 64, 10}, {622, 26, 688, 64, 10}},
     .driver = {318, 262}, .hat = Hat::cap, .skin = hex(0xF2C29B), .hair = hex(0xD9822B), .shirt = hex(0x2EC4B6),
     .zone = {226, 40, 492, 222, 0}},
    // car 4, the racer
    {.number = 4,
     .kind = "racer",
     .corners = {{14, 28, 12}, {8, 150, 10}, {10, 232, 10}, {182, 236, 10}, {198, 178, 18}, {270, 184, 30},
                 {318, 246, 40}, {396, 248, 40}, {470, 190, 40}, {600, 170, 50}, {694, 126, 30}, {700, 60, 16},
                 {692, 28, 10}},
     .sill = 28,
     .windows = {{{378, 196, 10}, {380, 238, 14}, {424, 240, 14}, {462, 196, 10}}},
     .headlight = {682, 112}, .taillight = {12, 150},
     .bumpers = {{2, 30, 60, 56, 10}, {642, 30, 704, 56, 10}},
     .driver = {414, 222}, .hat = Hat::helmet, .skin = hex(0xFFD2A8), .hair = hex(0x000000), .shirt = hex(0xFF5A5F),
     .zone = {212, 40, 488, 170, 0},
     .extras = [](cairo_t* cr) {  // racer: rear wing plate, side intake, exhausts
       // The plate spans x 4 to 194 and the exhausts start at x = 0, left of the body's own edge
       // at x = 8. That works because drawCarCut runs the extras with no clip in force.
       roundRect(cr, 4, 222, 190, 20, 8);
       fillInkShaded(cr, hex(0x3B3355), 222, 242, kLineMid);
       // Two pipes 12 high and 18 apart: y 70 to 82 and y 88 to 100.
       for (int i = 0; i < 2; ++i) {
         roundRect(cr, 0, 70 + i * 18, 26, 12, 6);
         fillInk(cr, kChrome, kLineThin);
       }
     }},
    // car 5, the pickup
    {.number = 5,
     .kind = "pickup",
     .corners = {{10, 24, 10}, {6, 190, 14}, {290, 192, 12}, {300, 286, 24}, {462, 286, 30}, {530, 206, 22},
                 {752, 194, 40}, {772, 120, 20}, {768, 24, 10}},
     .sill = 24,
     .windows = {{{372, 192, 12}, {372, 262, 14}, {446, 262, 14}, {500, 204, 10}}},
     .doors = {{304, 38, 520, 196, 16}},
     .handles = {{320, 172}},
     .headlight = {758, 164}, .taillight = {10, 160},
     .bumpers = {{2, 26, 60, 56, 10}, {716, 26, 776, 56, 10}},
     .driver = {432, 230}, .hat = Hat::cap, .skin = hex(0xC98E62), .hair = hex(0x3A2A1A), .shirt = hex(0xFF9F43),
     .zone = {246, 38, 544, 180, 0},
     .extras = [](cairo_t* cr) {  // pickup: bed rail and tailgate
       // The rail covers y 178 to 194 and so hides the ink line along the top of the bed, which
       // the corners put at y 190 to 192.
       roundRect(cr, 8, 178, 290, 16, 7);
       fillInk(cr, kChrome, kLineMid);
       // The tailgate seam stops at y 176, just under the rail's lower edge at 178.
       cairo_move_to(cr, 44, 40);
       cairo_line_to(cr, 44, 176);
       strokeInk(cr, 3.5);
     }},
    // car 6, the beetle
    {.number = 6,
     .kind = "beetle",
     .smooth = {{22, 30}, {10, 62}, {8, 112}, {18, 160}, {42, 196}, {92, 218}, {160, 238}, {240, 256}, {320, 263.5},
                {381, 264.5}, {440, 262}, {500, 250}, {548, 228}, {590, 206}, {650, 192}, {706, 174}, {738, 142},
                {748, 98}, {746, 54}, {736, 30}, {560, 28}, {380, 28}, {200, 28}},
     .sill = 28,
     .windows = {{{216, 184, 12}, {222, 228, 20}, {292, 244, 14}, {292, 184, 10}},
                 {{326, 184, 12}, {326, 246, 16}, {430, 248, 24}, {520, 196, 14}}},
     .doors = {{222, 44, 520, 178, 30}},
     .handles = {{246, 156}},
     .headlight = {652, 178}, .taillight = {20, 150},
     .bumpers = {{2, 30, 56, 58, 12}, {704, 30, 756, 58, 12}},
     .driver = {412, 214}, .hat = Hat::none, .skin = hex(0xFFE0BD), .hair = hex(0xF5C542), .shirt = hex(0x9B6DFF),
     .zone = {222, 44, 510, 176, 0},
     .extras = [](cairo_t* cr) {  // beetle: running board
       roundRect(cr, 212, 26, 306, 18, 9);
       fillInk(cr, hex(0x5B6480), kLineMid);
     }},
    // car 7, the bus
    {.number = 7,
     .kind = "bus",
     .corners = {{10, 26, 14}, {6, 292, 26}, {690, 298, 40}, {744, 220, 30}, {748, 26, 14}},
     .sill = 26,
     .windows = {{{30, 240, 12}, {30, 288, 12}, {110, 288, 12}, {110, 240, 12}},
                 {{130, 240, 12}, {130, 288, 12}, {210, 288, 12}, {210, 240, 12}},
                 {{230, 240, 12}, {230, 288, 12}, {310, 288, 12}, {310, 240, 12}},
                 {{330, 240, 12}, {330, 288, 12}, {410, 288, 12}, {410, 240, 12}},
                 {{430, 240, 12}, {430, 288, 12}, {510, 288, 12}, {510, 240, 12}},
                 {{530, 240, 12}, {530, 288, 12}, {610, 288, 12}, {610, 240, 12}},
                 {{640, 132, 12}, {640, 286, 14}, {684, 286, 16}, {730, 212, 14}, {730, 132, 12}}},
     .headlight = {736, 110}, .taillight = {10, 120},
     .bumpers = {{2, 28, 60, 58, 12}, {694, 28, 752, 58, 12}},
     .driver = {670, 196},
     .hat = Hat::chauffeur, .skin = hex(0xF2C29B), .hair = hex(0x4A3020), .shirt = hex(0x2D3A6B),
     .zone = {224, 40, 522, 226, 0},
     .passengers = true,
     .extras = [](cairo_t* cr) {  // bus: a side band of lights and a roof rim
       // Lamps sit at x = 70, 190, 310, 430 and 550, under the trim line at y 228, which itself
       // runs below the row of windows that starts at y 240.
       for (int i = 0; i < 5; ++i) {
         circle(cr, 70 + i * 120, 214, 6);
         fillInk(cr, kLamp, kLineThin);
       }
       cairo_move_to(cr, 30, 228);
       // The line ends at x = 610 because the front window begins at 640 and reaches down to y
       // 132; a longer line would cross its glass.
       cairo_line_to(cr, 610, 228);
       strokeInk(cr, 3.5);
       roundRect(cr, 596, 40, 30, 40, 6);  // step
       fillInk(cr, hex(0x5B6480), kLineThin);
     }},
    // car 8, the taxi
    {.number = 8,
     .kind = "taxi",
     .corners = {{14, 24, 12}, {8, 176, 24}, {28, 248, 36}, {86, 318, 44}, {400, 318, 56}, {520, 214, 36},
                 {700, 194, 40}, {724, 120, 20}, {720, 24, 12}},
     .sill = 24,
     .windows = {{{84, 224, 12}, {84, 290, 16}, {236, 290, 14}, {236, 224, 12}},
                 {{282, 244, 12}, {282, 292, 14}, {406, 292, 14}, {464, 244, 10}}},
     .doors = {{244, 38, 500, 206, 18}},
     .handles = {{262, 176}},
     .headlight = {706, 168}, .taillight = {12, 190},
     .bumpers = {{2, 26, 62, 56, 12}, {664, 26, 728, 56, 12}},
     .driver = {370, 262}, .hat = Hat::cap, .skin = hex(0xFFD2A8), .hair = hex(0x222222), .shirt = hex(0x2EC4B6),
     .zone = {234, 38, 504, 204, 0},
     .extras = [](cairo_t* cr) {  // taxi: chequered band and a roof lamp
       for (int i = 0; i < 40; ++i)
         for (int j = 0; j < 2; ++j) {
           double x = 40 + i * 12, y = 208 + j * 8;
           // The squares must end where the frame below does. Column 38 starts at 40 + 38 * 12 =
           // 496 and ends at 508, the right edge of the 468 wide frame; column 39 would start at
           // 508 and is dropped here.
           if (x > 500) break;
           cairo_rectangle(cr, x, y, 12, 8);
           setCol(cr, (i + j) % 2 ? pal::white : hex(0x222222));
           cairo_fill(cr);
         }
       cairo_rectangle(cr, 40, 208, 468, 16);
       strokeInk(cr, 2.5);
       roundRect(cr, 196, 310, 70, 14, 6);
       fillInkShaded(cr, pal::sun, 324, 310, kLineMid);
     }},
    // car 9, the police car
    {.number = 9,
     .kind = "police",
     .corners = {{16, 24, 10}, {8, 168, 24}, {30, 216, 28}, {150, 232, 36}, {206, 320, 36}, {410, 320, 40},
                 {500, 226, 30}, {668, 204, 40}, {692, 120, 20}, {690, 24, 10}},
     .sill = 24,
     .windows = {{{250, 244, 12}, {250, 300, 14}, {330, 300, 14}, {330, 244, 12}},
                 {{374, 242, 12}, {374, 300, 14}, {410, 300, 12}, {466, 242, 10}}},
     .doors = {{236, 36, 354, 226, 14}, {362, 36, 496, 226, 14}},
     .handles = {{254, 198}, {378, 198}},
     .headlight = {676, 170}, .taillight = {12, 180},
     .bumpers = {{2, 26, 62, 58, 12}, {632, 26, 696, 58, 12}},
     .driver = {410, 266}, .hat = Hat::police, .skin = hex(0xE8B48A), .hair = hex(0x2A1A10), .shirt = hex(0x2D3A6B),
     .zone = {242, 38, 464, 214, 0},
     .extras = [](cairo_t* cr) {  // police: light bar and a star badge
       // The red half covers x 262 to 302 and the blue half 302 to 342, so they meet in the middle
       // of the bar; the two glosses are centred on the halves.
       roundRect(cr, 262, 314, 40, 12, 5);
       fillInk(cr, hex(0xFF3B4E), kLineMid);
       roundRect(cr, 302, 314, 40, 12, 5);
       fillInk(cr, hex(0x3A86FF), kLineMid);
       gloss(cr, 282, 322, 14, 3, 0.6);
       gloss(cr, 322, 322, 14, 3, 0.6);
       star(cr, 430, 150, 5, 24, 11, 90, 0.15);
       fillInkPattern(cr, radial(426, 156, 2, 26, {{0, hex(0xFFF1A0)}, {1, hex(0xF5B800)}}), kLineMid);
       // a broad white band under the windows, the classic patrol look
       roundRect(cr, 236, 228, 262, 10, 5);
       // The band fills y 228 to 238, between the door tops at 226 and the lowest window edge at
       // 242. Moving doors or windows means moving it too.
       fillInk(cr, pal::white, 2.5);
     }},
    // car 10, the fire car
    {.number = 10,
     .kind = "fire",
     .corners = {{12, 28, 12}, {6, 312, 14}, {560, 312, 34}, {614, 222, 22}, {700, 204, 30}, {708, 120, 20},
                 {704, 28, 12}},
     .sill = 28,
     .windows = {{{456, 218, 12}, {456, 290, 14}, {548, 290, 14}, {588, 222, 10}}},
     .doors = {{30, 40, 210, 296, 16}, {222, 40, 422, 296, 16}, {440, 40, 594, 206, 16}},
     .handles = {{450, 180}},
     .headlight = {690, 170}, .taillight = {10, 200},
     .bumpers = {{2, 30, 64, 62, 12}, {648, 30, 712, 62, 12}},
     .driver = {516, 262}, .hat = Hat::fire, .skin = hex(0xFFD2A8), .hair = hex(0x8A4A20), .shirt = hex(0x2D3A6B),
     .zone = {236, 44, 420, 296, 0},
     .extras = [](cairo_t* cr) {  // fire car: ladder, siren, hose reel
       roundRect(cr, 22, 316, 420, 20, 6);
       setCol(cr, kChrome);
       cairo_fill(cr);
       // Fifteen rungs 29 apart, from x = 30 to 30 + 14 * 29 = 436, which keeps the last one
       // inside the ladder's right end at 442.
       for (int i = 0; i <= 14; ++i) {
         cairo_move_to(cr, 30 + i * 29, 318);
         cairo_line_to(cr, 30 + i * 29, 334);
       }
       // The two rails join the rungs in one path, so the single stroke below inks them all with
       // the same thin line.
       cairo_move_to(cr, 22, 318);
       cairo_line_to(cr, 442, 318);
       cairo_move_to(cr, 22, 334);
       cairo_line_to(cr, 442, 334);
       strokeInk(cr, kLineThin);
       // The fill above used up the ladder's shape, so it is built again for the heavier outer
       // line, which goes on last to cover the ends of rungs and rails.
       roundRect(cr, 22, 316, 420, 20, 6);
       strokeInk(cr, kLineMid);
       ellipse(cr, 500, 318, 22, 14);
       fillInkPattern(cr, radial(494, 322, 2, 24, {{0, hex(0xFFB3B3)}, {1, hex(0xFF2435)}}), kLineMid);
       circle(cr, 118, 150, 30);
       fillInk(cr, hex(0xE9E2D0), kLineMid);
       // Three hose rings, with radii 22, 16 and 10.
       for (int r = 22; r >= 10; r -= 6) {
         circle(cr, 118, 150, r);
         strokeInk(cr, 2.5, hex(0xB33A2A));
       }
     }},
  };
  // Stops the run when a car is added to the game but not drawn here, or the other way round. The
  // exception leaves carDef at its first use, before a picture of a wrong car can be made.
  if (c.size() != std::size_t(kCars))
    throw std::logic_error("makeCars: " + std::to_string(c.size()) + " cars are drawn, the game has " + std::to_string(kCars));
  // carDef finds a car by its position, while the number is what a reader of the table sees. A row
  // inserted or moved without renumbering would silently give one car another's shape, so the two
  // must agree.
  for (std::size_t i = 0; i < c.size(); ++i)
    if (c[i].number != int(i) + 1)
      throw std::logic_error("makeCars: row " + std::to_string(i + 1) + " is labelled car " + std::to_string(c[i].number));
  return c;
}

// Adds a closed curve that passes through every point of p, as one cubic piece per pair of
// neighbours. Each handle is a sixth of the distance between the points on either side, which
// makes the pieces join without a kink. For the beetle's first piece, from (22, 30) to (10, 62),
// the neighbours are (200, 28) and (8, 112), so the handles are about (-9.7, 35.7) and (12.3,
// 48.3). p must not be empty.
void smoothClosed(cairo_t* cr, const std::vector<Pt>& p) {
  size_t n = p.size();
  cairo_new_sub_path(cr);
  cairo_move_to(cr, p[0].x, p[0].y);
  for (size_t i = 0; i < n; ++i) {
    // Indices wrap round so that the last point joins the first. n is added before the 1 is taken
    // off because i is unsigned: for i = 0 this gives n - 1.
    Pt p0 = p[(i + n - 1) % n], p1 = p[i], p2 = p[(i + 1) % n], p3 = p[(i + 2) % n];
    cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                   p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
  }
  cairo_close_path(cr);
}

// Adds both wheel circles to the current path without painting, so that callers can clear, stroke
// or clip with them, alone or together with other shapes. The wheel positions come from the car
// table, not from the CarDef.
void archPaths(cairo_t* cr, int n, double r) {
  const CarTable& t = car(n);
  circle(cr, t.frontWheel.x, t.frontWheel.y, r);
  circle(cr, t.backWheel.x, t.backWheel.y, r);
}

// Like archPaths this only extends the path; the caller decides what happens to the windows.
void windowPaths(cairo_t* cr, const CarDef& d) {
  for (auto& w : d.windows) roundPoly(cr, w);
}

// Draws `fn` clipped to the body's silhouette: inside the outline, outside windows and arches.
void onSilhouette(cairo_t* cr, int n, const std::function<void()>& fn) {
  const CarDef& d = carDef(n);
  // Drawing goes into a group first so that the clearing below removes only what fn drew. Done on
  // the canvas itself, it would also erase whatever was already there in the windows and arches.
  cairo_push_group(cr);
  cairo_save(cr);
  carOutlinePath(cr, d);
  cairo_clip(cr);
  fn();
  // The outline clip ends here, so the clearing reaches the whole of the arch circles, including
  // the part that hangs below the body.
  cairo_restore(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  windowPaths(cr, d);
  archPaths(cr, n, kArchRadius);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}

// Finds the height of the roof for the gradients that run from the sill to the top. It is measured
// on the finished path, since rounded corners and curves need not reach the listed points.
double outlineTop(cairo_t* cr, const CarDef& d) {
  carOutlinePath(cr, d);
  double x0, y0, x1, y1;
  cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
  // cairo_fill_extents leaves the path in place; without this the outline would be part of
  // whatever the caller draws next.
  cairo_new_path(cr);
  return std::max(y0, y1);
}

}  // namespace

// Cars count from 1. The table is built once, on the first call, and lives until the program ends,
// so the reference may be kept. Any n outside the table, 0 included, makes at() throw.
const CarDef& carDef(int n) {
  static const std::vector<CarDef> defs = makeCars();
  return defs.at(n - 1);
}

// Only sets the path, for the caller to fill, stroke or clip. Smooth points win over corners when
// a car has both.
void carOutlinePath(cairo_t* cr, const CarDef& d) {
  if (!d.smooth.empty()) smoothClosed(cr, d.smooth);
  else roundPoly(cr, d.corners);
}

// Makes the layer that takes the car's colour: shaded paint inside the outline, with open wheel
// arches and faint glass. Its alpha matters as much as its colours, since drawSticker cuts the
// stickers to it.
Picture drawCarBody(int n) {
  const CarTable& t = car(n);
  const CarDef& d = carDef(n);
  Canvas cv(t.w, t.h, true);
  cairo_t* cr = cv.cr();
  double top = outlineTop(cr, d);
  cairo_save(cr);
  carOutlinePath(cr, d);
  cairo_clip(cr);
  // Near-white paint with soft shading: the tint multiplies it into the car's colour.
  setPattern(cr, linear(0, d.sill, 0, top, {{0, hex(0xC9CDD6)}, {0.12, hex(0xE4E7EE)}, {0.45, hex(0xF8F9FC)},
                                            {0.8, hex(0xFFFFFF)}, {1, hex(0xF1F3F8)}}));
  cairo_paint(cr);
  // Darkens the paint around each arch, strongest at the edge and gone 34 units further out. What
  // falls inside the arch circle does no harm, as the arches are cleared below.
  for (Pt w : {t.frontWheel, t.backWheel}) {
    setPattern(cr, radial(w.x, w.y, kArchRadius, kArchRadius + 34, {{0, {0.25, 0.25, 0.35, 0.28}}, {1, {0.25, 0.25, 0.35, 0}}}));
    cairo_paint(cr);
  }
  cairo_restore(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  windowPaths(cr, d);
  // Windows and arches go in one fill, but only the windows are painted again afterwards; the
  // arches stay open for the wheels and the wells of the back layer.
  archPaths(cr, n, kArchRadius);
  cairo_fill(cr);
  // The windows are faint glass, not holes: the seats and driver on the back layer show through,
  // and the glass stays inside the body's silhouette wherever the game cuts along it (the paint
  // shop's mask, the photo cut-out).
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  // With the SOURCE operator the glass replaces what is there instead of blending with it, so the
  // inside of a window ends up with exactly kGlassAlpha.
  windowPaths(cr, d);
  setCol(cr, {1, 1, 1, kGlassAlpha});
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  return cv.finish();
}

// Draws a head of radius r centred on x, y and looking right, built from back to front: hair,
// head, fringe, eyes, cheek, mouth, hat. All sizes follow r apart from a few line widths. yUp must
// match the canvas; the offsets then go through k, so the face stands upright either way. The hair
// colour shows only with no hat or with the plain cap.
void drawFace(cairo_t* cr, double x, double y, double r, Col skin, Col hair, Hat hat, bool yUp) {
  double k = yUp ? 1 : -1;  // +k is up
  // hair behind the head
  if (hat == Hat::none || hat == Hat::cap) {
    ellipse(cr, x - r * 0.15, y + k * r * 0.25, r * 1.08, r * 0.95);
    fillInk(cr, hair, kLineThin);
  }
  circle(cr, x, y, r);
  fillInkPattern(cr, radial(x - r * 0.3, y + k * r * 0.35, r * 0.1, r * 1.1, {{0, lighter(skin, 0.3)}, {1, darker(skin, 0.08)}}), kLineThin);
  if (hat == Hat::none) {  // fringe
    // The fringe ellipse reaches 1.3 r above the centre, well past the head, so the clip to the
    // head circle gives it its round upper edge.
    cairo_save(cr);
    circle(cr, x, y, r);
    cairo_clip(cr);
    ellipse(cr, x - r * 0.3, y + k * r * 0.85, r * 1.0, r * 0.45);
    setCol(cr, hair);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // eyes looking ahead (to the right)
  for (double ex : {x + r * 0.05, x + r * 0.5}) {
    ellipse(cr, ex, y + k * r * 0.12, r * 0.17, r * 0.24);
    fillInk(cr, pal::white, 1.5);
    circle(cr, ex + r * 0.06, y + k * r * 0.08, r * 0.1);
    setCol(cr, pal::ink);
    cairo_fill(cr);
    circle(cr, ex + r * 0.09, y + k * r * 0.14, r * 0.035);
    setCol(cr, pal::white);
    cairo_fill(cr);
  }
  ellipse(cr, x + r * 0.72, y - k * r * 0.25, r * 0.15, r * 0.1);
  setCol(cr, {1, 0.45, 0.5, 0.55});
  cairo_fill(cr);
  cairo_new_sub_path(cr);
  // Both branches trace the lower part of a circle, which makes a smile. With y up the lower half
  // has negative angles, with y down positive ones, hence the mirrored angles and direction.
  if (yUp) cairo_arc_negative(cr, x + r * 0.3, y - r * 0.18, r * 0.32, -0.3, -2.6);
  else cairo_arc(cr, x + r * 0.3, y + r * 0.18, r * 0.32, 0.3, 2.6);
  strokeInk(cr, 2.2);
  // Dome and brim shared by the four cap-like hats; brim is how far the peak reaches beyond the
  // head. The dome starts 0.36 r above the centre, which is just where the eyes end (0.12 r + 0.24
  // r), so only the brim dips over them.
  auto capShape = [&](Col c, double brim) {
    const double base = 0.36;  // the cap sits above the eyes
    cairo_save(cr);
    cairo_new_sub_path(cr);
    if (yUp) cairo_arc(cr, x, y + r * base, r * 0.98, 0, M_PI);
    else cairo_arc_negative(cr, x, y - r * base, r * 0.98, 0, -M_PI);
    cairo_close_path(cr);
    fillInkShaded(cr, c, y + k * r * 1.3, y + k * r * base, kLineThin);
    // The brim hangs from y in one direction only, so with y up it is moved down by 0.12 r to sit
    // across the dome's lower edge, from 0.24 r to 0.40 r. It runs from 0.2 r behind the centre to
    // r + brim in front.
    roundRect(cr, x - r * 0.2, y + k * r * base - (yUp ? r * 0.12 : 0), r * 1.2 + brim, r * 0.16, r * 0.08);
    fillInk(cr, darker(c, 0.2), kLineThin);
    cairo_restore(cr);
  };
  switch (hat) {
    case Hat::cap: capShape(hex(0xFF5A5F), r * 0.3); break;
    case Hat::police: capShape(hex(0x2D3A6B), r * 0.35);
      star(cr, x + r * 0.2, y + k * r * 0.85, 5, r * 0.2, r * 0.09, yUp ? 90 : -90);
      fillInk(cr, pal::sun, 1.5);
      break;
    case Hat::chauffeur: capShape(hex(0x3A86FF), r * 0.3); break;
    case Hat::fire: capShape(hex(0xFFC533), r * 0.5); break;
    case Hat::helmet: {
      cairo_save(cr);
      // The shell is larger than the head and covers the whole face drawn so far; the visor then
      // goes on top of it, at eye height.
      circle(cr, x - r * 0.05, y + k * r * 0.05, r * 1.12);
      fillInkShaded(cr, hex(0xFF5A5F), y + k * r, y - k * r, kLineThin);
      roundRect(cr, x - r * 0.05, y - r * 0.32, r * 1.12, r * 0.6, r * 0.25);
      fillInkPattern(cr, linear(0, y - r * 0.3, 0, y + r * 0.3, {{0, hex(0x9FE3FF)}, {1, hex(0x3A86FF)}}), kLineThin);
      gloss(cr, x + r * 0.4, y + k * r * 0.1, r * 0.3, r * 0.1, 0.7);
      cairo_restore(cr);
      break;
    }
    case Hat::none: break;
  }
}

// Paints what is seen through the glass and the arches: cabin wall, seats, passengers, the driver
// and the wheel wells. Everything in the cabin is clipped to the body outline, so shapes may be
// drawn larger than the window that shows them.
Picture drawCarBack(int n) {
  const CarTable& t = car(n);
  const CarDef& d = carDef(n);
  Canvas cv(t.w, t.h, true);
  cairo_t* cr = cv.cr();
  double top = outlineTop(cr, d);
  cairo_save(cr);
  carOutlinePath(cr, d);
  cairo_clip(cr);
  setPattern(cr, linear(0, d.sill, 0, top, {{0, kInteriorDeep}, {1, kInterior}}));
  cairo_paint(cr);
  // Seats behind every window, a steering wheel and a driver at the front.
  const Col seat = hex(0xE8674F), seatDark = hex(0xB9453A);
  for (size_t i = 0; i < d.windows.size(); ++i) {
    auto& w = d.windows[i];
    // Start values beyond any coordinate, so that the first corner replaces them all and the loop
    // leaves the window's bounding box.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (auto& p : w) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    double cx = (x0 + x1) / 2, wh = y1 - y0;
    // a wall stripe through the glass
    cairo_rectangle(cr, x0 - 10, y0 + wh * 0.55, x1 - x0 + 20, 4);
    setCol(cr, {1, 1, 1, 0.08});
    cairo_fill(cr);
    bool front = (i + 1 == d.windows.size());
    // The front seat follows the driver and not the window: in the beetle the driver is at 412, so
    // the seat centre is 366, while the window's middle is 423. Other seats stand 18 behind the
    // middle of their window.
    double seatX = front ? d.driver.x - 46 : cx - 18;
    // The seat starts 30 below the glass so that its lower edge never shows, and ends at 0.7 of
    // the window's height. The van's first window (x 28 to 104, y 230 to 298) gets a seat from x
    // 28 to 68 and y 200 to 277.6.
    roundRect(cr, seatX - 20, y0 - 30, 40, wh * 0.7 + 30, 14);
    fillInkShaded(cr, seat, y0 + wh * 0.7, y0 - 30, kLineThin);
    (void)seatDark;
    if (d.passengers && !front) {
      // Seeded by car kind and window, so a passenger's looks do not depend on how many others
      // were drawn before.
      Rng rng(hashName(d.kind) + i);
      Col skins[] = {hex(0xFFD2A8), hex(0xC98E62), hex(0x8D5A3B), hex(0xF2C29B)};
      Col hairs[] = {hex(0x3A2A1A), hex(0xF5C542), hex(0xD9822B), hex(0x222222)};
      // Gives an index from 0 to 3 as long as uni() stays below 1. Both arrays must keep four
      // entries, or the factor must change with them.
      int s = int(rng.uni() * 4), h = int(rng.uni() * 4);
      ellipse(cr, cx + 6, y0 - 6, 24, 20);
      fillInk(cr, hex(0x7ED957), kLineThin);
      drawFace(cr, cx + 6, y0 + wh * 0.45, 17, skins[s], hairs[h], Hat::none, true);
    }
  }
  // The driver with a body and an arm on the wheel.
  Pt dv = d.driver;
  // The order puts the body behind the face, then the steering wheel, then the arm and the hand,
  // so that the hand lies on the wheel.
  ellipse(cr, dv.x - 4, dv.y - 40, 30, 26);
  fillInkShaded(cr, d.shirt, dv.y - 14, dv.y - 66, kLineThin);
  drawFace(cr, dv.x, dv.y, 24, d.skin, d.hair, d.hat, true);
  cairo_save(cr);
  cairo_translate(cr, dv.x + 40, dv.y - 26);
  cairo_rotate(cr, -0.35);
  ellipse(cr, 0, 0, 6, 24);
  strokeInk(cr, 7, hex(0x1E1A2A));
  cairo_restore(cr);
  cairo_move_to(cr, dv.x + 2, dv.y - 36);
  cairo_line_to(cr, dv.x + 34, dv.y - 22);
  setCol(cr, d.shirt);
  cairo_set_line_width(cr, 10);
  cairo_stroke_preserve(cr);
  // The arm's line is still the current path after the preserving stroke; it has to go, or the
  // hand's fill and ink would include it.
  cairo_new_path(cr);
  circle(cr, dv.x + 36, dv.y - 20, 6);
  fillInk(cr, d.skin, 2);
  // Ends the outline clip. The wells below bring their own, a box that starts one unit under the
  // sill.
  cairo_restore(cr);
  // Dark wheel wells inside the arches, above the body's lower edge.
  for (Pt w : {t.frontWheel, t.backWheel}) {
    cairo_save(cr);
    cairo_rectangle(cr, w.x - kArchRadius - 2, d.sill - 1, 2 * kArchRadius + 4, kArchRadius * 2);
    cairo_clip(cr);
    // One unit wider than the arch hole in the body, so that no light gap shows between the two
    // layers along the soft edge.
    circle(cr, w.x, w.y, kArchRadius + 1);
    setPattern(cr, radial(w.x, w.y, kWheelRadius - 10, kArchRadius + 1, {{0, kWell}, {1, hex(0x3A3350)}}));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  return cv.finish();
}

// Makes the layer in front of the paint: shine, door lines, window frames, bumpers, lamps,
// outlines and the car's extras. The rest stays transparent, which lets the coloured body show
// through.
Picture drawCarCut(int n) {
  const CarTable& t = car(n);
  const CarDef& d = carDef(n);
  Canvas cv(t.w, t.h, true);
  cairo_t* cr = cv.cr();
  double top = outlineTop(cr, d);
  // Gloss, door lines and handles lie on the paint only.
  onSilhouette(cr, n, [&] {
    // The shine follows the sticker zone's upper edge. For the hatchback (214) beltY is 222 and
    // the band runs from y 182 to 232, brightest at 0.7 of the way, y 217, just below the windows
    // at 226.
    double beltY = d.zone.y1 + 8;
    setPattern(cr, linear(0, beltY - 40, 0, beltY + 10, {{0, {1, 1, 1, 0}}, {0.7, {1, 1, 1, 0.34}}, {1, {1, 1, 1, 0}}}));
    cairo_rectangle(cr, 0, beltY - 40, t.w, 50);
    cairo_fill(cr);
    setPattern(cr, linear(0, top - 22, 0, top, {{0, {1, 1, 1, 0}}, {1, {1, 1, 1, 0.4}}}));
    cairo_rectangle(cr, 0, top - 22, t.w, 22);
    cairo_fill(cr);
    gloss(cr, t.w * 0.62, beltY - 16, t.w * 0.18, 7, 0.55, -2);
    // A shadow along the lower edge that fades out 26 units above the sill.
    setPattern(cr, linear(0, d.sill, 0, d.sill + 26, {{0, {0.1, 0.05, 0.2, 0.28}}, {1, {0.1, 0.05, 0.2, 0}}}));
    cairo_rectangle(cr, 0, d.sill, t.w, 26);
    cairo_fill(cr);
    for (auto& b : d.doors) {
      roundRect(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, b.r);
      strokeInk(cr, 3.5, {0.16, 0.12, 0.24, 0.85});
    }
    for (auto& h : d.handles) {
      roundRect(cr, h.x, h.y, 34, 11, 5.5);
      fillInk(cr, kChrome, 2.5);
    }
  });
  // Windows: glass glare, then frames.
  for (auto& w : d.windows) {
    cairo_save(cr);
    roundPoly(cr, w);
    cairo_clip(cr);
    double x0 = 1e9, y0 = 1e9;
    for (auto& p : w) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
    }
    for (int i = 0; i < 2; ++i) {
      // Two slanted streaks measured from the window's lower left: the first 22 wide at alpha
      // 0.22, the second 34 further right, 14 wide and at 0.15. Both lean 70 units right over a
      // height of 120 and are cut off by the window clip.
      double s = x0 + 20 + i * 34;
      cairo_move_to(cr, s, y0 - 10);
      cairo_line_to(cr, s + 22 - i * 8, y0 - 10);
      cairo_line_to(cr, s + 92 - i * 8, y0 + 110);
      cairo_line_to(cr, s + 70, y0 + 110);
      cairo_close_path(cr);
      setCol(cr, {1, 1, 1, 0.22 - i * 0.07});
      cairo_fill(cr);
    }
    cairo_restore(cr);
    // The frame is drawn after the clip has ended; inside it, only the inner half of the line
    // would show. The ink runs along the middle of the 9 wide chrome and leaves 2.75 units of it
    // visible on each side.
    roundPoly(cr, w);
    cairo_set_line_width(cr, 9);
    setCol(cr, kChrome);
    cairo_stroke_preserve(cr);
    strokeInk(cr, 3.5);
  }
  for (auto& b : d.bumpers) {
    roundRect(cr, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, b.r);
    fillInkPattern(cr, linear(0, b.y1, 0, b.y0, {{0, hex(0xF4F7FB)}, {1, hex(0x9AA6BC)}}), kLineMid);
  }
  ellipse(cr, d.headlight.x, d.headlight.y, 14, 20);
  fillInkPattern(cr, radial(d.headlight.x - 4, d.headlight.y + 6, 2, 22, {{0, pal::white}, {1, kLamp}}), kLineMid);
  gloss(cr, d.headlight.x - 3, d.headlight.y + 7, 6, 4, 0.8);
  roundRect(cr, d.taillight.x - 8, d.taillight.y - 20, 16, 40, 7);
  fillInkPattern(cr, radial(d.taillight.x - 2, d.taillight.y + 8, 2, 24, {{0, hex(0xFFB0B8)}, {1, kTail}}), kLineMid);
  // Arches: a bold edge inside the body, then the outline around everything but the arches.
  cairo_save(cr);
  // Keeps the arch edges to the body, so the circles do not go on below the sill.
  carOutlinePath(cr, d);
  cairo_clip(cr);
  archPaths(cr, n, kArchRadius);
  // A wide, faint stroke first, as a soft shadow on both sides of the ink line that follows on the
  // same path.
  cairo_set_line_width(cr, 12);
  setCol(cr, {0.16, 0.12, 0.24, 0.25});
  cairo_stroke_preserve(cr);
  strokeInk(cr, kLine);
  cairo_restore(cr);
  cairo_save(cr);
  // The clip is the whole picture minus the arches: under the even-odd rule a point inside the box
  // and one circle counts twice and falls out. The two arches must not overlap, as their common
  // part would count three times and come back in. The box is 10 units larger than the picture so
  // that it cuts no line at the edge.
  cairo_rectangle(cr, -10, -10, t.w + 20, t.h + 20);
  archPaths(cr, n, kArchRadius);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  carOutlinePath(cr, d);
  strokeInk(cr, kLine);
  cairo_restore(cr);
  // Last and without a clip, so extras cover the outline and may stand out from the body. Cars
  // without extras leave the function empty, and calling an empty one would throw.
  if (d.extras) d.extras(cr);
  return cv.finish();
}

namespace {

// Stickers read as stickers: bright colours with a white die-cut edge and a thin ink line.
void stickerFill(cairo_t* cr, Col c) {
  // Expects a closed path and paints it in three layers. The white line reaches 3.5 units out, the
  // colour covers its inner half, and the ink takes one unit on each side of the edge, which
  // leaves a white rim 2.5 units wide.
  cairo_set_line_width(cr, 7);
  setCol(cr, pal::white);
  cairo_stroke_preserve(cr);
  setCol(cr, c);
  cairo_fill_preserve(cr);
  strokeInk(cr, 2);
}

// Hot-rod flames: tongues from a rounded front at x1 licking back towards x0, drawn back to front.
void flames(cairo_t* cr, double x0, double x1, double yMid, double hh) {
  // For each tongue, its length as a share of x1 - x0 and its height as a share of hh. With x0 = 0
  // and x1 = 100 the second tongue has its tip at 100 - 62 = 38. The two lists and the loop's
  // count of 5 belong together.
  const double len[] = {1.0, 0.62, 0.85, 0.5, 0.72}, off[] = {0.55, 0.1, -0.2, 0.75, -0.55};
  for (int i = 0; i < 5; ++i) {
    double tipX = x1 - (x1 - x0) * len[i], y = yMid + hh * off[i] * 0.8, w = hh * 0.42;
    // All tongues begin at x1 and end in their own tip, so they overlap at the front and separate
    // towards the back. The path closes at its starting point, as the fill and the outline both
    // use it.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x1, y - w);
    cairo_curve_to(cr, x1 + w * 1.4, y - w, x1 + w * 1.4, y + w, x1, y + w);
    cairo_curve_to(cr, x1 - (x1 - tipX) * 0.45, y + w * 1.1, tipX + (x1 - tipX) * 0.25, y + w * 0.2, tipX, y + w * 0.9);
    cairo_curve_to(cr, tipX + (x1 - tipX) * 0.35, y - w * 0.3, x1 - (x1 - tipX) * 0.4, y - w * 0.9, x1, y - w);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 7);
    setCol(cr, pal::white);
    cairo_stroke_preserve(cr);
    setPattern(cr, linear(x1, 0, tipX, 0, {{0, hex(0xFFE45C)}, {0.5, hex(0xFF8A1F)}, {1, hex(0xE8262E)}}));
    cairo_fill_preserve(cr);
    strokeInk(cr, 2.5);
  }
}

// A pad with four toes at 50, 77, 104 and 131 degrees, which lie above the pad when y is up. Every
// part gets its own white edge, so a later toe covers the rim of an earlier one.
void paw(cairo_t* cr, double x, double y, double s, Col c) {
  ellipse(cr, x, y, s * 0.55, s * 0.45);
  stickerFill(cr, c);
  for (int i = 0; i < 4; ++i) {
    double a = (50 + i * 27) * M_PI / 180;
    circle(cr, x + std::cos(a) * s * 0.75 - s * 0.05, y + std::sin(a) * s * 0.72, s * 0.2);
    stickerFill(cr, c);
  }
}

// Six petals 60 degrees apart. The centre goes on last because the petals begin 0.17 s from the
// middle and its radius of 0.36 s hides their inner ends.
void flower(cairo_t* cr, double x, double y, double s, Col petal) {
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3;
    ellipse(cr, x + std::cos(a) * s * 0.55, y + std::sin(a) * s * 0.55, s * 0.38, s * 0.38);
    stickerFill(cr, petal);
  }
  circle(cr, x, y, s * 0.36);
  stickerFill(cr, pal::sun);
}

// Only sets the path, unlike paw and flower: the bolt is filled with a gradient, which stickerFill
// cannot do.
void bolt(cairo_t* cr, double x0, double x1, double yc, double hh) {
  double w = x1 - x0;
  std::vector<Corner> p = {{x1, yc + hh * 0.2, 4},          {x0 + w * 0.45, yc + hh, 4}, {x0 + w * 0.5, yc + hh * 0.25, 2},
                           {x0, yc + hh * 0.35, 4},          {x0 + w * 0.55, yc - hh, 4}, {x0 + w * 0.5, yc - hh * 0.25, 2}};
  roundPoly(cr, p);
}

// The motif of sticker k inside box z (y up).
void stickerMotif(cairo_t* cr, int k, Box z, uint64_t seed) {
  // Only the stars use the random numbers, for their tilt; the other motifs look the same for any
  // seed. A k outside 1 to 10 draws nothing.
  Rng rng(seed);
  double w = z.x1 - z.x0, h = z.y1 - z.y0, cx = (z.x0 + z.x1) / 2, cy = (z.y0 + z.y1) / 2;
  // Round shapes take their size from the shorter side, so they keep their proportions and do not
  // outgrow a long, flat zone, while their positions spread over the full width and height.
  double s = std::min(w, h);
  switch (k) {
    case 1: {  // stars
      Col cols[] = {pal::sun, hex(0xFF9F1C), pal::sun, hex(0x4FD1FF), pal::sun};
      double xs[] = {0.16, 0.42, 0.66, 0.86, 0.3}, ys[] = {0.55, 0.32, 0.62, 0.35, 0.82}, rs[] = {0.24, 0.18, 0.28, 0.17, 0.13};
      for (int i = 0; i < 5; ++i) {
        star(cr, z.x0 + xs[i] * w, z.y0 + ys[i] * h, 5, rs[i] * s, rs[i] * s * 0.45, 90 + rng.range(-12, 12), 0.12);
        stickerFill(cr, cols[i]);
      }
      break;
    }
    case 2: {  // flames from the front
      flames(cr, z.x0 + w * 0.02, z.x1 + 20, cy - h * 0.05, h * 0.42);
      break;
    }
    case 3: {  // racing stripes along the whole car
      for (int i = 0; i < 2; ++i) {
        double y = cy + (i ? 1 : -1) * h * 0.14;
        // Far longer than any zone on purpose: the stripes run over the full car, and the caller
        // trims them, drawSticker with the body's mask and drawStickerThumb with its clip.
        cairo_rectangle(cr, -20, y - h * 0.07, 2000, h * 0.14);
        setCol(cr, i ? pal::white : hex(0x1E2A5A));
        cairo_fill_preserve(cr);
        strokeInk(cr, 2);
      }
      break;
    }
    case 4: {  // hearts
      double xs[] = {0.2, 0.5, 0.8, 0.36, 0.66}, ys[] = {0.45, 0.62, 0.42, 0.2, 0.2}, rs[] = {0.2, 0.25, 0.2, 0.12, 0.12};
      Col cols[] = {hex(0xFF4F8B), hex(0xFF2E63), hex(0xFF4F8B), hex(0xFF9CC2), hex(0xFF9CC2)};
      for (int i = 0; i < 5; ++i) {
        heart(cr, z.x0 + xs[i] * w, z.y0 + ys[i] * h, rs[i] * s, true);
        stickerFill(cr, cols[i]);
      }
      break;
    }
    case 5: {  // lightning bolt
      bolt(cr, z.x0 + w * 0.04, z.x1 - w * 0.04, cy, h * 0.4);
      setPattern(cr, linear(0, cy + h * 0.4, 0, cy - h * 0.4, {{0, hex(0xFFF27A)}, {1, hex(0xFFB800)}}));
      cairo_set_line_width(cr, 8);
      cairo_save(cr);
      setCol(cr, pal::white);
      // The white edge goes on before the gradient, which then covers its inner half, the same
      // layering as in stickerFill.
      cairo_stroke_preserve(cr);
      cairo_restore(cr);
      setPattern(cr, linear(0, cy + h * 0.4, 0, cy - h * 0.4, {{0, hex(0xFFF27A)}, {1, hex(0xFFB800)}}));
      cairo_fill_preserve(cr);
      strokeInk(cr, 2.5);
      break;
    }
    case 6: {  // flowers
      double xs[] = {0.18, 0.5, 0.82, 0.34, 0.68}, ys[] = {0.5, 0.62, 0.45, 0.2, 0.22}, rs[] = {0.22, 0.26, 0.2, 0.13, 0.14};
      Col cols[] = {pal::white, hex(0xFF9CC2), pal::white, hex(0xB79CFF), hex(0x9FE3FF)};
      for (int i = 0; i < 5; ++i) flower(cr, z.x0 + xs[i] * w, z.y0 + ys[i] * h, rs[i] * s, cols[i]);
      break;
    }
    case 7: {  // polka dots all over
      Col cols[] = {pal::white, pal::sun, hex(0x4FD1FF), hex(0xFF7EB6), hex(0x7ED957)};
      int i = 0;
      // Ignores the zone and covers a fixed area of 800 by 400 units. Rows are 46 apart, and odd
      // ones start at x = 48 instead of 16, half of the 64 between dots, which staggers the
      // pattern. A car larger than this area would have bare paint at its edge.
      for (double y = 20; y < 400; y += 46)
        for (double x = (int(y / 46) % 2) * 32 + 16; x < 800; x += 64) {
          circle(cr, x, y, 13);
          stickerFill(cr, cols[(i++) % 5]);
        }
      break;
    }
    case 8: {  // rainbow swoosh
      Col cols[] = {hex(0xFF4D5E), hex(0xFF9F1C), hex(0xFFE45C), hex(0x7ED957), hex(0x4FB3F6), hex(0x9B6DFF)};
      double band = h * 0.075;
      for (int i = 0; i < 6; ++i) {
        cairo_new_sub_path(cr);
        // Six arcs round a centre far below the zone, each one band further in. For the
        // hatchback's zone, 244 by 168 with its middle at y 130, a band is 12.6, the centre is at
        // y -16.4 and the outermost arc has radius 183, so it peaks at about y 167.
        double r = w * 0.75 - i * band;
        cairo_arc(cr, cx, cy - w * 0.6, r, 0, M_PI);
        // One unit wider than the spacing, so neighbouring colours overlap and no paint shows
        // between them.
        cairo_set_line_width(cr, band + 1);
        setCol(cr, cols[i]);
        cairo_stroke(cr);
      }
      cairo_new_sub_path(cr);
      // The two ink lines follow the rim of the rainbow: half a band outside the first arc, and
      // 5.5 bands inside it, which is the inner edge of the sixth.
      cairo_arc(cr, cx, cy - w * 0.6, w * 0.75 + band / 2, 0, M_PI);
      strokeInk(cr, 2.5);
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy - w * 0.6, w * 0.75 - 5.5 * band, 0, M_PI);
      strokeInk(cr, 2.5);
      break;
    }
    case 9: {  // paw prints walking along
      for (int i = 0; i < 6; ++i) {
        // Six prints from 0.08 to 0.93 of the width, in turn below and above the middle like left
        // and right feet.
        double x = z.x0 + w * (0.08 + i * 0.17), y = cy + ((i % 2) ? h * 0.16 : -h * 0.16);
        paw(cr, x, y, s * 0.2, hex(0x7A4A2A));
      }
      break;
    }
    case 10: {  // chequered flag band with a star
      // The square size also drives the loop below, which ends once i * q reaches 2000. The zone
      // must therefore have a height above zero.
      double q = h * 0.12;
      for (int i = 0; i * q < 2000; ++i)
        for (int j = 0; j < 2; ++j) {
          cairo_rectangle(cr, i * q - 10, cy - q + j * q, q, q);
          setCol(cr, (i + j) % 2 ? pal::white : hex(0x1E1A2A));
          cairo_fill(cr);
        }
      cairo_rectangle(cr, -10, cy - q, 2000, 2 * q);
      strokeInk(cr, 2.5);
      star(cr, cx, cy + h * 0.02, 5, s * 0.3, s * 0.14, 90, 0.1);
      stickerFill(cr, hex(0xFF4D5E));
      break;
    }
    default: break;
  }
}

}  // namespace

// Returns sticker k cut to the shape of car n, at the car's full picture size so that it can be
// laid straight over the body. body must be what drawCarBody made for the same n, since its alpha
// decides where the sticker may show.
Picture drawSticker(int n, int k, const Picture& body) {
  const CarTable& t = car(n);
  Canvas out(t.w, t.h);
  if (k == 0) return out.finish();  // no sticker: fully transparent
  Canvas motif(t.w, t.h, true);
  // Car and sticker both go into the seed, so the stars are tilted differently from one car to the
  // next.
  stickerMotif(motif.cr(), k, carDef(n).zone, hashName(carDef(n).kind) * 31 + k);
  Picture m = motif.finish();
  // Keep only what lies on the painted body: the body's alpha with its windows cleared, so that
  // no sticker lies over the glass and the seats and driver behind it stay clear.
  Canvas paint(t.w, t.h);
  cairo_t* pc = paint.cr();
  cairo_set_source_surface(pc, body.surface(), 0, 0);
  cairo_paint(pc);
  // The axes are turned only after the body has been copied in; turned earlier, the copy would be
  // upside down and the mask would not fit the car.
  cairo_translate(pc, 0, t.h);  // the car's shapes are drawn y up
  cairo_scale(pc, 1, -1);
  cairo_set_operator(pc, CAIRO_OPERATOR_CLEAR);
  windowPaths(pc, carDef(n));
  cairo_fill(pc);
  Picture mask = paint.finish();
  cairo_set_source_surface(out.cr(), m.surface(), 0, 0);
  // The mask scales the motif by the paint's alpha, so the sticker fades along the soft edge of
  // the body just as the paint does.
  cairo_mask_surface(out.cr(), mask.surface(), 0, 0);
  return out.finish();
}

// Shows sticker k on a small light card, using the same motif code as the cars but with a box made
// from the card's size. The inner clip stays clear of the card's border and trims the motifs that
// run on past their box.
Picture drawStickerThumb(int k, int size) {
  Canvas cv(size, size, true);
  cairo_t* cr = cv.cr();
  roundRect(cr, 5, 5, size - 10, size - 10, 20);
  fillInkPattern(cr, linear(0, size, 0, 0, {{0, hex(0xFFFFFF)}, {1, hex(0xDDE6F3)}}), kLineMid);
  cairo_save(cr);
  roundRect(cr, 9, 9, size - 18, size - 18, 16);
  cairo_clip(cr);
  Box z{16, 22, double(size - 16), double(size - 22), 0};
  // The two motifs that run along the whole car get a flatter box. Their thickness follows its
  // height: at size 100 it is 40 instead of 56, so a stripe is 5.6 high and not 7.8.
  if (k == 3 || k == 10) z = {14, 30, double(size - 14), double(size - 30), 0};
  if (k == 7) {
    // The dots have a fixed size, so the box cannot shrink them; the scale brings their radius
    // from 13 to 11.7 and their spacing from 64 to 57.6.
    cairo_scale(cr, 0.9, 0.9);
  }
  stickerMotif(cr, k, z, 77 + k);
  cairo_restore(cr);
  gloss(cr, size * 0.38, size * 0.8, size * 0.26, size * 0.07, 0.5);
  return cv.finish();
}

// Everything is arranged round the middle of a square picture, so that it can turn about its
// centre without wobbling.
Picture drawWheel() {
  Canvas cv(kWheelSize, kWheelSize, true);
  cairo_t* cr = cv.cr();
  double c = kWheelSize / 2.0, R = kWheelRadius;
  // The radius is 2 less because half of the 4 wide line lies outside it; the tyre then ends
  // exactly at kWheelRadius.
  circle(cr, c, c, R - 2);
  setPattern(cr, radial(c, c, R * 0.55, R, {{0, hex(0x3A3547)}, {0.8, hex(0x2A2634)}, {1, hex(0x1C1924)}}));
  cairo_fill_preserve(cr);
  strokeInk(cr, 4, hex(0x120F18));
  // tread blocks, so the turning shows
  for (int i = 0; i < 16; ++i) {
    double a = i * M_PI / 8;
    cairo_save(cr);
    // Sixteen blocks, 22.5 degrees apart and 8 units inside the rim. Each is moved into place and
    // then turned by the same angle, so its long side follows the tread.
    cairo_translate(cr, c + std::cos(a) * (R - 8), c + std::sin(a) * (R - 8));
    cairo_rotate(cr, a);
    roundRect(cr, -4, -7, 8, 14, 3);
    setCol(cr, hex(0x4A4558));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  circle(cr, c, c, R - 16);
  setCol(cr, hex(0x181520));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // steel hub with bolts (the rim picture covers it at the paint shop and after)
  circle(cr, c, c, 34);
  fillInkPattern(cr, radial(c - 8, c + 10, 4, 36, {{0, hex(0xF2F5FA)}, {1, hex(0x9AA6BC)}}), kLineMid);
  for (int i = 0; i < 5; ++i) {
    double a = M_PI / 2 + i * 2 * M_PI / 5;
    circle(cr, c + std::cos(a) * 20, c + std::sin(a) * 20, 4.5);
    fillInk(cr, hex(0x6C7A93), 1.5);
  }
  circle(cr, c, c, 9);
  fillInk(cr, hex(0xC5CFDD), 2.5);
  gloss(cr, c - 10, c + 14, 12, 5, 0.6, 25);
  return cv.finish();
}

// Same picture size and centre as drawWheel, so it fits when laid on top. Its radius of 46 hides
// the steel hub, whose radius is 34, and leaves the tyre visible around it.
Picture drawRim() {
  Canvas cv(kWheelSize, kWheelSize, true);
  cairo_t* cr = cv.cr();
  double c = kWheelSize / 2.0, R = 46;
  circle(cr, c, c, R);
  fillInkPattern(cr, radial(c - 10, c + 12, 4, R, {{0, hex(0xFFFFFF)}, {1, hex(0xE2E7F0)}}), 4);
  circle(cr, c, c, R - 8);
  setCol(cr, hex(0xF4F6FA));
  cairo_fill(cr);
  // five round spokes with light gaps
  for (int i = 0; i < 5; ++i) {
    // The extra 36 degrees, half of the 72 between two gaps, set the gaps between the points of
    // the star drawn in the middle.
    double a = M_PI / 2 + i * 2 * M_PI / 5 + M_PI / 5;
    ellipse(cr, c + std::cos(a) * 24, c + std::sin(a) * 24, 8, 8);
    setCol(cr, hex(0xC3CAD6));
    cairo_fill(cr);
  }
  circle(cr, c, c, R - 8);
  strokeInk(cr, 2, {0.16, 0.12, 0.24, 0.5});
  circle(cr, c, c, 12);
  fillInk(cr, hex(0xFFFFFF), 3);
  star(cr, c, c, 5, 7, 3, 90);
  setCol(cr, hex(0xD5DBE5));
  cairo_fill(cr);
  gloss(cr, c - 12, c + 18, 16, 6, 0.7, 25);
  return cv.finish();
}

Picture drawFlatCover() {
  // A deflated tyre: same tyre, squashed and bulging at the ground, 8 units below the wheel centre.
  int W = 160, H = 150;
  Canvas cv(W, H, true);
  cairo_t* cr = cv.cr();
  double cx = W / 2.0, cy = H / 2.0;       // cover centre
  // The cover is placed by its own centre, while its shape has to fit the wheel; y is up here, so
  // the wheel's centre lies kFlatCoverDrop above the middle of this picture.
  double wy = cy + kFlatCoverDrop;         // wheel centre
  double ground = wy - kWheelRadius;       // where the round tyre touches the ground
  cairo_new_sub_path(cr);
  // Starts with a flat contact patch 116 units wide. The sides bulge outwards near the ground and
  // the curve over the top is mirrored about cx. The lowest edge stays where the round tyre would
  // touch, so the car does not have to move.
  cairo_move_to(cr, cx - 58, ground);
  cairo_line_to(cr, cx + 58, ground);
  cairo_curve_to(cr, cx + 80, ground, cx + 78, wy - 20, cx + 68, wy + 18);
  cairo_curve_to(cr, cx + 56, wy + 70, cx - 56, wy + 70, cx - 68, wy + 18);
  cairo_curve_to(cr, cx - 78, wy - 20, cx - 80, ground, cx - 58, ground);
  cairo_close_path(cr);
  setPattern(cr, radial(cx, wy - 6, 30, 84, {{0, hex(0x3A3547)}, {1, hex(0x1C1924)}}));
  cairo_fill_preserve(cr);
  strokeInk(cr, 4, hex(0x120F18));
  // wrinkles of a soft tyre
  for (int i = -1; i <= 1; i += 2) {
    cairo_move_to(cr, cx + i * 46, ground + 8);
    cairo_curve_to(cr, cx + i * 56, ground + 20, cx + i * 50, ground + 28, cx + i * 60, ground + 36);
    strokeInk(cr, 3, hex(0x4A4558));
  }
  // The hub sits 6 units below the wheel's centre, so the whole wheel seems to sag.
  ellipse(cr, cx, wy - 6, 34, 30);
  fillInkPattern(cr, radial(cx - 8, wy + 4, 4, 36, {{0, hex(0xE6EBF2)}, {1, hex(0x8E99AE)}}), kLineMid);
  circle(cr, cx, wy - 6, 9);
  fillInk(cr, hex(0xC5CFDD), 2.5);
  // leave the valve visible: the real valve on the wheel shows through here
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // Takes the valve's offset from the middle of the wheel picture and applies it to the wheel's
  // centre in this one. The hole is found from kValveAt, so it follows when the valve is moved.
  // Its radius of 13 is half the side of the picture that drawValve makes.
  double vx = kValveAt.x + (cx - kWheelSize / 2.0), vy = kValveAt.y + (wy - kWheelSize / 2.0);
  circle(cr, vx, vy, 13);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  circle(cr, vx, vy, 13);
  strokeInk(cr, 2.5, hex(0x120F18));
  return cv.finish();
}

Picture drawValve() {
  int S = 26;
  Canvas cv(S, S, true);
  cairo_t* cr = cv.cr();
  // points away from the wheel's centre
  double c = kWheelSize / 2.0;
  // The angle from the wheel's centre to the valve. Turning the drawing by it points the valve
  // outwards; for a valve straight above the centre it is 90 degrees and the cap points up.
  double a = std::atan2(kValveAt.y - c, kValveAt.x - c);
  cairo_translate(cr, S / 2.0, S / 2.0);
  cairo_rotate(cr, a);
  // Stem from x -9 to 5, then the red cap from 3 to 11 on the outer side. The cap's rounded
  // corners reach about 11.5 units from the middle, so with its ink line it still fits the 26 unit
  // picture at any angle.
  roundRect(cr, -9, -4, 14, 8, 3);
  fillInk(cr, hex(0xC5CFDD), 2.5);
  roundRect(cr, 3, -6, 8, 12, 3);
  fillInk(cr, hex(0xFF5A5F), 2.5);
  return cv.finish();
}

// Adds the work to the list without drawing anything yet. A car's pictures share one job because
// its body is drawn once and then serves as the mask for the stickers.
void carJobs(Jobs& jobs) {
  for (int n = 1; n <= kCars; ++n) {
    // n is captured by value, since the loop has moved on by the time the job runs.
    jobs.push_back({"car" + std::to_string(n), [n](Output& out) {
                      char nm[64];
                      Picture body = drawCarBody(n);
                      std::snprintf(nm, sizeof nm, "Car_Main_%d.png", n);
                      out.picture(nm, body);
                      std::snprintf(nm, sizeof nm, "Car_Main_Back_%d.png", n);
                      out.picture(nm, drawCarBack(n));
                      std::snprintf(nm, sizeof nm, "Car_Main_Cutting_%d.png", n);
                      out.picture(nm, drawCarCut(n));
                      // Number 0 is written as well, as an empty picture, so every car has a file
                      // for each choice from 0 to 10. A new motif needs a case in stickerMotif and
                      // a higher limit here.
                      for (int k = 0; k <= 10; ++k) {
                        std::snprintf(nm, sizeof nm, "View_4_strickers_%d_%d.png", n, k);
                        out.picture(nm, drawSticker(n, k, body));
                      }
                    },
                    6});
  }
  // The wheel parts do not depend on a car, so one job makes them once for all of them.
  jobs.push_back({"wheels", [](Output& out) {
                    out.picture("Car_Wheel_1.png", drawFlatCover());
                    out.picture("Car_Wheel_2.png", drawWheel());
                    out.picture("Car_Wheel_2_Round.png", drawRim());
                    out.picture("Car_Wheel_3.png", drawValve());
                  }});
}

}  // namespace ag
