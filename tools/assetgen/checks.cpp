/*
 * Tests the drawn pictures and the sounds against the sizes, points and limits in the game's
 * tables, and returns what fails as lines of text; an empty list means that nothing was found. The
 * picture checks fetch by file name through need(), which notes a missing file, and then compare
 * sampled pixels with the tables. Pixels are read in two ways: px() and alpha() count rows from
 * the top, while alphaAt() takes y upwards like the game's coordinates, so code that mixes them
 * has to flip y. checkPictures runs the picture checks one after another, and checkSound judges
 * one sound at a time.
 */
#include "checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gamedata/tool_tables.h"
#include "tables.hpp"

namespace ag {
namespace {

// The four values are passed on as doubles, so a format may use %g or %f but not %d, which would
// read the wrong type. Counts and sizes convert on the way in. Values the format does not use are
// ignored, and text beyond 255 characters is cut off. File names are joined on outside, so a
// percent sign in a name is not taken as a format.
std::string fmt(const char* f, double a = 0, double b = 0, double c = 0, double d = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c, d);
  return buf;
}

// The pattern must hold exactly one %d. The number is usually the car's, but the popup's choices
// are named through here too. A name longer than 63 characters would be cut and then not be found.
std::string carFile(const char* pattern, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

// The weights add up to 1, so with channels from 0 to 1 black gives 0 and white gives 1, and the
// lightness limits below can be read on that scale.
double lum(const Rgba& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Fetches a picture or records that it is missing.
Picture need(PictureSource& src, const std::string& name, std::vector<std::string>& f) {
  Picture p = src.get(name);
  // The invalid picture is still returned. A caller has to test valid(), or that f is empty,
  // before it reads pixels.
  if (!p.valid()) f.push_back(name + ": missing or not decodable");
  return p;
}

void needSize(const Picture& p, const std::string& name, int w, int h, std::vector<std::string>& f) {
  // An invalid picture is passed over because need() has already reported it, which keeps one
  // missing file from giving two messages.
  if (p.valid() && (p.width() != w || p.height() != h))
    f.push_back(name + fmt(": is %g x %g, must be %g x %g", p.width(), p.height(), w, h));
}

// Arch rule: around a wheel centre the body is cut away for the whole tyre, and the body goes on
// right above the arch, so the arch is centred on the wheel.
void checkArch(const Picture& body, const std::string& name, Pt c, double tyre, double archOuter, std::vector<std::string>& f) {
  // Samples a full circle 2 units outside the tyre in steps of 5 degrees, 72 points in all. A
  // single point with alpha above 0.1 is enough to fail; that limit leaves room for a faint
  // smoothed edge.
  int blocked = 0;
  for (int deg = 0; deg < 360; deg += 5) {
    double a = deg * M_PI / 180;
    if (body.alphaAt(c.x + (tyre + 2) * std::cos(a), c.y + (tyre + 2) * std::sin(a)) > 0.1) ++blocked;
  }
  if (blocked) f.push_back(name + fmt(": the wheel arch at (%g, %g) is too small for a tyre of radius %g", c.x, c.y, tyre));
  // With y up, 90 degrees is straight above the wheel, so these are the five points at 70, 80, 90,
  // 100 and 110 degrees. They must all be solid: an arch that is shifted sideways or cut too high
  // loses at least one of them.
  int above = 0;
  for (int deg = 70; deg <= 110; deg += 10) {
    double a = deg * M_PI / 180;
    if (body.alphaAt(c.x + archOuter * std::cos(a), c.y + archOuter * std::sin(a)) > 0.5) ++above;
  }
  if (above < 5) f.push_back(name + fmt(": no body right above the wheel arch at (%g, %g)", c.x, c.y));
}

}  // namespace

// Judges by lightness and by the spread between the strongest and weakest channel. Mid grey (0.5,
// 0.5, 0.5) has spread 0 and lightness 0.5, so it is asphalt. Yellow (1, 0.85, 0.2) has lightness
// about 0.82 and passes as a line. A light grey of 0.8 fails all three tests: too dark for a
// marking, too light for asphalt and too blue for the yellow line. A pixel that is not opaque
// fails at once.
bool isRoadPixel(const Rgba& c) {
  if (c.a < 0.99) return false;
  double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  double l = lum(c);
  if (l > 0.85 && mx - mn < 0.12) return true;  // white or yellow-white marking
  if (mx - mn < 0.09 && l > 0.2 && l < 0.7) return true;  // asphalt
  if (l > 0.75 && c.r > 0.9 && c.g > 0.75 && c.b < 0.5) return true;  // yellow line
  return false;
}

// Looks up the game's own row for car n. The overload below takes the row as an argument, so the
// same checks can run against other measurements.
std::vector<std::string> checkCarLayers(PictureSource& src, int n) { return checkCarLayers(src, n, car(n)); }

std::vector<std::string> checkCarLayers(PictureSource& src, int n, const CarTable& t) {
  std::vector<std::string> f;
  std::string bodyName = carFile("Car_Main_%d.png", n);
  Picture body = need(src, bodyName, f);
  Picture back = need(src, carFile("Car_Main_Back_%d.png", n), f);
  Picture cut = need(src, carFile("Car_Main_Cutting_%d.png", n), f);
  needSize(body, bodyName, t.w, t.h, f);
  needSize(back, carFile("Car_Main_Back_%d.png", n), t.w, t.h, f);
  needSize(cut, carFile("Car_Main_Cutting_%d.png", n), t.w, t.h, f);
  std::vector<Picture> stickers;
  // Invalid pictures are stored as well, so the index in the list stays equal to the sticker's
  // number.
  for (int k = 0; k <= 10; ++k) {
    char nm[64];
    std::snprintf(nm, sizeof nm, "View_4_strickers_%d_%d.png", n, k);
    Picture s = need(src, nm, f);
    needSize(s, nm, t.w, t.h, f);
    stickers.push_back(s);
  }
  // The loops below read the body, back, cut and sticker pictures at the same x and y over the
  // whole of t.w x t.h. They depend on every picture being present and of that size, so any
  // earlier finding ends the check here.
  if (!f.empty()) return f;

  // The body is light, so the tint gives the car its colour.
  // Where the body is solid: a pixel with solid body above, below, left and right of it is
  // enclosed by the body, as a window is (wheel arches open downwards, the outside is open).
  std::vector<int> top(t.w, t.h), bottom(t.w, -1), left(t.h, t.w), right(t.h, -1);
  // One pass notes the outermost solid pixels of each column and row. A column without any keeps
  // top at t.h and bottom at -1, and a row without any keeps left at t.w and right at -1, so
  // enclosed() answers no there without a special case.
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      if (body.alpha(x, y) > 0.5) {
        top[x] = std::min(top[x], y);
        bottom[x] = std::max(bottom[x], y);
        left[y] = std::min(left[y], x);
        right[y] = std::max(right[y], x);
      }
  // Takes a pixel with its row counted from the top. The wheel centres have y up, so the point is
  // flipped before the distance is measured. The arches are ruled out first because bumpers and
  // sills can leave solid body on all four sides of a pixel inside an arch.
  auto enclosed = [&](int x, int y) {
    Pt p{x + 0.5, t.h - y - 0.5};
    for (Pt w : {t.frontWheel, t.backWheel})
      if (std::hypot(p.x - w.x, p.y - w.y) < kArchRadius + 3) return false;  // an arch, not a window
    return top[x] < y && y < bottom[x] && left[y] < x && x < right[y];
  };
  double sum = 0, cnt = 0, through = 0, holes = 0;
  Pt holeAt;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      // A pixel falls into at most one of three groups by its body alpha: above 0.5 it is paint,
      // between the silhouette threshold plus 0.02 and 0.3 it is glass, and at or below that lower
      // limit it is a hole. The last two count only where the back layer is solid and the cut-out
      // layer does not cover it. Alpha from 0.3 to 0.5 is counted nowhere, which leaves out much
      // of the smoothed edge.
      Rgba b = body.px(x, y);
      if (b.a > 0.5) {
        sum += lum(b);
        cnt += 1;
      } else if (b.a > kSilhouetteThreshold + 0.02 && b.a < 0.3 && back.alpha(x, y) > 0.9 && cut.alpha(x, y) < 0.9) {
        through += 1;  // a window: the back layer shows through glass that is still on the body
      } else if (b.a <= kSilhouetteThreshold + 0.02 && back.alpha(x, y) > 0.9 && cut.alpha(x, y) < 0.9 && enclosed(x, y)) {
        holes += 1;  // the game's silhouette cut would leave this out, so the seats vanish there
        // Each hole overwrites the one before, so the message names the last one scanned, which is
        // in the lowest row that has any.
        holeAt = {x + 0.5, t.h - y - 0.5};
      }
    }
  // The body must fill at least 30% of its picture: a 400 x 200 picture needs 24000 solid pixels.
  if (cnt < 0.3 * t.w * t.h) f.push_back(bodyName + fmt(": the body covers only %g%% of its picture", 100 * cnt / (t.w * t.h)));
  // The test for cnt comes first because a body without solid pixels would divide by zero; the
  // coverage line above has reported that case.
  if (cnt > 0 && sum / cnt < 0.8) f.push_back(bodyName + fmt(": body is too dark to be tinted (mean lightness %.2f)", sum / cnt));
  if (through < 1500) f.push_back(bodyName + fmt(": windows show only %g pixels of the back layer through glass", through));
  // A few stray hole pixels are tolerated, up to a tenth of the glass. With 2000 pixels seen
  // through glass, 200 holes pass and 201 are reported; with no glass at all, one hole is enough.
  if (holes > 0.1 * through)
    f.push_back(bodyName + fmt(": %g pixels of the back layer show through holes that the silhouette cut leaves out, one at (%g, %g)",
                               holes, holeAt.x, holeAt.y));

  // The two radii differ on purpose: the cut-away is tested just outside the tyre, and the solid
  // body is looked for 14 units beyond the arch's own radius, clear of its edge.
  checkArch(body, bodyName, t.frontWheel, kWheelRadius, kArchRadius + 14, f);
  checkArch(body, bodyName, t.backWheel, kWheelRadius, kArchRadius + 14, f);
  // The car faces right. Equal x fails too, since front and back could then not be told apart.
  if (t.frontWheel.x <= t.backWheel.x) f.push_back(bodyName + ": the front wheel must be the one at the larger x");

  // Stickers: number 0 is empty; the others show and stay on the painted body, off the glass.
  // Glass is where the body is faint all round a pixel (the body's own edge is only a pixel or
  // two of such alpha).
  auto isGlass = [&](int x, int y) {
    // All nine pixels of the 3 x 3 block have to be in the glass range, so a faint strip along x
    // or y must be at least three pixels wide to count. The limits are the same as in the pixel
    // count above and have to move together with it.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        double a = body.alpha(x + dx, y + dy);
        if (a <= kSilhouetteThreshold + 0.02 || a >= 0.3) return false;
      }
    return true;
  };
  for (int k = 0; k <= 10; ++k) {
    const Picture& s = stickers[k];
    char nm[64];
    std::snprintf(nm, sizeof nm, "View_4_strickers_%d_%d.png", n, k);
    long shown = 0, off = 0, onGlass = 0;
    Pt glassAt;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x) {
        double a = s.alpha(x, y);
        if (a > 0) ++shown;
        // The sticker may not be more opaque than the body beneath it, apart from 0.03 for
        // rounding. On an edge pixel where the body has alpha 0.5, a sticker alpha of 0.52 passes
        // and 0.6 counts as off the body. This lets a sticker fade out along with the body's
        // smoothed edge.
        if (a > body.alpha(x, y) + 0.03) ++off;
        if (a > 0 && isGlass(x, y)) {
          if (!onGlass) glassAt = {x + 0.5, t.h - y - 0.5};
          ++onGlass;
        }
      }
    if (k == 0 && shown) f.push_back(std::string(nm) + fmt(": sticker 0 must be fully transparent (%g pixels are not)", shown));
    // The least size is measured against the body's solid pixels, not against the picture: a body
    // of 30000 such pixels asks for 600 sticker pixels. Any alpha above 0 counts as shown.
    if (k > 0 && shown < 0.02 * cnt) f.push_back(std::string(nm) + ": the sticker is (nearly) empty");
    if (off) f.push_back(std::string(nm) + fmt(": %g sticker pixels lie off the car body", off));
    if (onGlass)
      f.push_back(std::string(nm) + fmt(": %g sticker pixels lie on the windows' glass, the first at (%g, %g)", onGlass,
                                        glassAt.x, glassAt.y));
  }
  return f;
}

std::vector<std::string> checkMarks(PictureSource& src, int n) { return checkMarks(src, n, car(n)); }

std::vector<std::string> checkMarks(PictureSource& src, int n, const CarTable& t) {
  std::vector<std::string> f;
  std::string bodyName = carFile("Car_Main_%d.png", n);
  Picture body = need(src, bodyName, f);
  if (!body.valid()) return f;
  // Looks at the point itself and at four points 3 units away from it, and all five must be nearly
  // opaque. A mark whose centre is just inside the outline therefore fails. However many of the
  // five miss, the mark gives one message.
  auto onBody = [&](Pt p, const char* what) {
    bool ok = true;
    for (auto [dx, dy] : {std::pair{0, 0}, {3, 0}, {-3, 0}, {0, 3}, {0, -3}})
      if (body.alphaAt(p.x + dx, p.y + dy) < 0.9) ok = false;
    if (!ok) f.push_back(bodyName + ": the " + what + fmt(" at (%g, %g) is not on the body", p.x, p.y));
  };
  for (auto& p : t.dents) onBody(p, "dent");
  for (auto& p : t.dirt) onBody(p, "dirt mark");
  for (auto& p : t.welds) onBody(p, "weld spot");
  onBody(t.fuelCap, "fuel cap");
  return f;
}

std::vector<std::string> checkWheels(PictureSource& src) {
  std::vector<std::string> f;
  Picture wheel = need(src, "Car_Wheel_2.png", f), rim = need(src, "Car_Wheel_2_Round.png", f);
  Picture cover = need(src, "Car_Wheel_1.png", f), valve = need(src, "Car_Wheel_3.png", f);
  if (!f.empty()) return f;
  needSize(wheel, "Car_Wheel_2.png", kWheelSize, kWheelSize, f);
  double c = kWheelSize / 2.0;
  int bad = 0;
  // Tests two rings of 36 points: 3 units inside the tyre's radius must be solid, and 2 units
  // outside must be clear. The 5 units between them are left for the smoothed edge. A tyre that is
  // off centre fails on one side or the other even if its radius is right.
  for (int deg = 0; deg < 360; deg += 10) {
    double a = deg * M_PI / 180;
    if (wheel.alphaAt(c + (kWheelRadius - 3) * std::cos(a), c + (kWheelRadius - 3) * std::sin(a)) < 0.9) ++bad;
    if (wheel.alphaAt(c + (kWheelRadius + 2) * std::cos(a), c + (kWheelRadius + 2) * std::sin(a)) > 0.1) ++bad;
  }
  if (bad) f.push_back(fmt("Car_Wheel_2.png: the tyre is not a circle of radius %g centred in the picture", kWheelRadius));
  if (wheel.alphaAt(kValveAt.x, kValveAt.y) < 0.9) f.push_back("Car_Wheel_2.png: the valve's place (85, 18) is not on the tyre");

  // The rim is light and centred, and fits inside the tyre.
  double sum = 0, cnt = 0, mx = 0, my = 0;
  for (int y = 0; y < rim.height(); ++y)
    for (int x = 0; x < rim.width(); ++x) {
      Rgba p = rim.px(x, y);
      if (p.a > 0.5) {
        sum += lum(p);
        cnt += 1;
        // Half a pixel is added so that the mean is taken over pixel centres. In a picture 100
        // wide that is filled from side to side the mean is then exactly 50, the same as width /
        // 2; without the half it would be 49.5.
        mx += x + 0.5;
        my += y + 0.5;
      }
    }
  // An empty rim is reported by itself, because the means below divide by cnt.
  if (cnt == 0) {
    f.push_back("Car_Wheel_2_Round.png: the rim is empty");
  } else {
    if (sum / cnt < 0.7) f.push_back(fmt("Car_Wheel_2_Round.png: the rim is too dark to be tinted (%.2f)", sum / cnt));
    // The mean row is counted from the top here, but only its distance from the middle matters, so
    // no flip is needed.
    if (std::abs(mx / cnt - rim.width() / 2.0) > 1.5 || std::abs(my / cnt - rim.height() / 2.0) > 1.5)
      f.push_back("Car_Wheel_2_Round.png: the rim is not centred in its picture");
    for (int deg = 0; deg < 360; deg += 10) {
      double a = deg * M_PI / 180;
      if (rim.alphaAt(rim.width() / 2.0 + (kWheelRadius - 6) * std::cos(a), rim.height() / 2.0 + (kWheelRadius - 6) * std::sin(a)) > 0.1) {
        f.push_back("Car_Wheel_2_Round.png: the rim reaches over the tyre's tread");
        // One point over the tread settles it; going on would repeat the same message for further
        // angles.
        break;
      }
    }
  }

  // The flat-tyre cover hides the round tyre drawn under it (except at the valve).
  long wheelPx = 0, hidden = 0;
  // These shifts put the wheel's centre on the cover's centre and then raise it by the drop,
  // because the cover sits that much lower than the wheel. For a cover of 120 x 110, a wheel of
  // 100 and a drop of 4, ox is 60 - 50 = 10 and oy is 55 - 50 + 4 = 9.
  double ox = cover.width() / 2.0 - c, oy = cover.height() / 2.0 - c + kFlatCoverDrop;  // wheel -> cover coords
  for (int y = 0; y < kWheelSize; ++y)
    for (int x = 0; x < kWheelSize; ++x) {
      if (wheel.alpha(x, y) < 0.5) continue;
      double wx = x + 0.5, wyUp = kWheelSize - y - 0.5;
      // Wheel pixels within 16 units of the valve are left out of both counts, so they neither
      // help nor harm the share.
      if (std::hypot(wx - kValveAt.x, wyUp - kValveAt.y) < 16) continue;
      ++wheelPx;
      if (cover.alphaAt(wx + ox, wyUp + oy) > 0.9) ++hidden;
    }
  // The cover has to be almost opaque over at least 97% of the counted wheel pixels. With none
  // counted the test is skipped, which also avoids dividing by zero.
  if (wheelPx && hidden < 0.97 * wheelPx)
    f.push_back(fmt("Car_Wheel_1.png: the flat tyre hides only %.0f%% of the wheel under it", 100.0 * hidden / wheelPx));
  if (valve.width() > 40 || valve.height() > 40) f.push_back("Car_Wheel_3.png: the valve is too big");
  return f;
}

std::vector<std::string> checkStation3(PictureSource& src) {
  std::vector<std::string> f;
  Picture part = need(src, "View_3_Car_Engage.png", f), hidden = need(src, "View_3_Car_Engage_2.png", f);
  Picture target = need(src, "View_3_Move_Obj_4_1.png", f), lens = need(src, "View_3_Move_Obj_4.png", f);
  if (!f.empty()) return f;
  needSize(part, "View_3_Car_Engage.png", kPartW, kPartH, f);
  needSize(hidden, "View_3_Car_Engage_2.png", kPartW, kPartH, f);
  auto onPart = [&](Pt p, const char* what) {
    // One sample at the centre of each place, unlike the five that checkMarks takes on a car body.
    if (part.alphaAt(p.x, p.y) < 0.9) f.push_back(std::string("View_3_Car_Engage.png: the ") + what + fmt(" at (%g, %g) is not on the part", p.x, p.y));
  };
  for (auto& p : kScrews) onPart(p, "screw");
  for (auto& p : kScrewTurns) onPart(p, "turning screw");
  for (auto& p : kSprayMarks) onPart(p, "spray mark");
  for (auto& p : kWipeMarks) onPart(p, "wipe mark");
  // The target is given in the same coordinates as the part's centre, so the part's lower left
  // corner is subtracted to get a point inside its picture. With a centre of (500, 300), a size of
  // 200 x 100 and a target at (450, 280), the corner is (400, 250) and the point is (50, 30).
  Pt h{kXrayTarget.x - (kPartCentre.x - kPartW / 2.0), kXrayTarget.y - (kPartCentre.y - kPartH / 2.0)};
  if (hidden.alphaAt(h.x, h.y) < 0.9) f.push_back("View_3_Car_Engage_2.png: nothing under the x-ray target");
  if (target.alphaAt(target.width() / 2.0, target.height() / 2.0) < 0.5) f.push_back("View_3_Move_Obj_4_1.png: the target's centre is empty");
  if (lens.alphaAt(lens.width() / 2.0, lens.height() / 2.0) < 0.1)
    f.push_back("View_3_Move_Obj_4.png: the lens must be solid at its centre, it cuts the hole the x-ray shows");
  return f;
}

namespace {

// What tells one wire end from another without its colour: the outline of its tag, as the
// covered width of each row above and below the cable (which is at most 10 units from the
// picture's middle row), and the white pattern along the cable, as the white share of the cable's
// middle row and of a row 5 units above it.
struct WireLook {
  // Holds twelve widths: for each distance from 12 to 17, the row above the middle and then the
  // row below it. tagDifference compares by index, so the order has to be the same for all ends.
  std::vector<double> tagRows;
  double whiteMiddle = 0, whiteAbove = 0;
};

// First measures the tag in rows the cable does not reach, then uses the tag's columns to find the
// part of the picture where the cable runs alone. That order matters, because the tag's own
// colours would otherwise enter the white shares.
WireLook wireLook(const Picture& p) {
  WireLook w;
  int mid = p.height() / 2, t0 = p.width(), t1 = -1;
  for (int dy = 12; dy <= 17; ++dy)
    for (int y : {mid - dy, mid + dy}) {
      int n = 0;
      for (int x = 0; x < p.width(); ++x)
        if (p.alpha(x, y) > 0.5) {
          ++n;
          t0 = std::min(t0, x);
          t1 = std::max(t1, x);
        }
      // The width is the number of solid pixels, not the distance from first to last, so a notch
      // or a hole in the tag changes it.
      w.tagRows.push_back(n);
    }
  // Without a tag there is no way to tell where the cable runs. The twelve widths are then 0 and
  // both white shares stay 0.
  if (t1 < 0) return w;
  // the cable runs on the longer side of the tag
  int c0 = t0 > p.width() - 1 - t1 ? 4 : t1 + 4, c1 = t0 > p.width() - 1 - t1 ? t0 - 4 : p.width() - 4;
  // The columns run from c0 up to but not including c1, kept 4 away from the tag and from the
  // picture's edge. In a picture 100 wide with a tag in columns 70 to 90, the left side has 70
  // free columns and the right side 9, so columns 4 to 65 are read.
  auto whiteShare = [&](int y) {
    int white = 0, all = 0;
    for (int x = c0; x < c1; ++x) {
      Rgba c = p.px(x, y);
      if (c.a < 0.9) continue;
      ++all;
      // White needs the weakest channel above 0.8, so a bright yellow or pink cable does not
      // count. The comparison adds 1 or 0.
      white += std::min({c.r, c.g, c.b}) > 0.8;
    }
    // If no pixel of the row is nearly opaque, the share is 0 instead of a division by zero.
    return all ? double(white) / all : 0.0;
  };
  w.whiteMiddle = whiteShare(mid);
  w.whiteAbove = whiteShare(mid - 5);
  return w;
}

// The mean difference in width per row, in pixels. If one tag is 20 wide in every measured row and
// the other 26, the result is 6. Widths alone are compared, so where the tag stands along the
// cable makes no difference.
double tagDifference(const WireLook& a, const WireLook& b) {
  double d = 0;
  for (size_t i = 0; i < a.tagRows.size() && i < b.tagRows.size(); ++i) d += std::abs(a.tagRows[i] - b.tagRows[i]);
  return a.tagRows.empty() ? 0 : d / a.tagRows.size();
}

// Takes the larger of the two differences, so it is enough for two cables to differ in one of the
// rows. Shares of 0.5 and 0 against 0.5 and 1 give 1, although the middle rows are alike.
double patternDifference(const WireLook& a, const WireLook& b) {
  return std::max(std::abs(a.whiteMiddle - b.whiteMiddle), std::abs(a.whiteAbove - b.whiteAbove));
}

}  // namespace

std::vector<std::string> checkWireLooks(PictureSource& src) {
  std::vector<std::string> f;
  std::vector<std::pair<std::string, WireLook>> ends;  // left and right end of each wire in turn
  for (int i = 1; i <= 3; ++i)
    for (const char* side : {"Left", "Right"}) {
      std::string name = "View_3_Zoom_Wire_" + std::string(side) + "_" + std::to_string(i) + ".png";
      if (Picture p = need(src, name, f); p.valid()) ends.push_back({name, wireLook(p)});
    }
  // The loops below take ends[i] and ends[i + 1] as the two ends of one wire. That holds only when
  // all six pictures were pushed, so one missing picture stops the check.
  if (!f.empty()) return f;
  for (size_t i = 0; i < ends.size(); i += 2)
    if (tagDifference(ends[i].second, ends[i + 1].second) > kWireTagSame)
      f.push_back(ends[i].first + " and " + ends[i + 1].first + ": the two ends of one wire carry different tags");
  // Both indexes are even, so left ends are compared with left ends: wires 1 and 2, 1 and 3, 2 and
  // 3. The right ends are tied to them by the tag test above.
  for (size_t i = 0; i < ends.size(); i += 2)
    for (size_t j = i + 2; j < ends.size(); j += 2) {
      const auto& [a, la] = ends[i];
      const auto& [b, lb] = ends[j];
      if (double d = tagDifference(la, lb); d < kWireTagApart)
        f.push_back(a + " and " + b + fmt(": the tags have the same shape (rows differ by %.1f units, must be %g)", d, kWireTagApart));
      if (double d = patternDifference(la, lb); d < kWirePatternApart)
        f.push_back(a + " and " + b + fmt(": the cables have the same pattern (white shares differ by %.2f, must be %g)", d, kWirePatternApart));
    }
  return f;
}

std::vector<std::string> checkWireEnds(PictureSource& src) {
  std::vector<std::string> f;
  Picture front = need(src, "View_3_Wire_Box_Front.png", f);
  if (!front.valid()) return f;
  // The boxes' fronts are drawn over the ends: the right box as it is, the left one mirrored.
  auto underBox = [&](Pt z) {
    // Moves the point into the front picture by subtracting the box's lower left corner. The left
    // box shows the picture mirrored, so x is turned round: in a front 200 wide, 30 becomes 170.
    // The box is recognised by its x, which means the two must not share one.
    for (Pt box : {kBoxLeft, kBoxRight}) {
      double x = z.x - (box.x - front.width() / 2.0), y = z.y - (box.y - front.height() / 2.0);
      if (box.x == kBoxLeft.x) x = front.width() - x;
      if (front.alphaAt(x, y) > kSilhouetteThreshold) return true;
    }
    return false;
  };
  for (int i = 1; i <= 3; ++i)
    for (const char* side : {"Left", "Right"}) {
      std::string name = "View_3_Zoom_Wire_" + std::string(side) + "_" + std::to_string(i) + ".png";
      Picture p = need(src, name, f);
      if (!p.valid()) continue;
      // The wires are numbered from 1 and the position tables from 0.
      Pt at = (side[0] == 'L' ? kWireLeft : kWireRight)[i - 1];
      // The tag's columns: those reaching 12 units or more above or below the cable's middle,
      // which only the tag does (as wireLook measures it); all of those columns is the tag.
      int mid = p.height() / 2, t0 = p.width(), t1 = -1;
      for (int y = 0; y < p.height(); ++y)
        if (std::abs(y - mid) >= 12)
          for (int x = 0; x < p.width(); ++x)
            if (p.alpha(x, y) > 0.5) t0 = std::min(t0, x), t1 = std::max(t1, x);
      // Without tag columns the range from t0 to t1 is empty and nothing would be tested, so this
      // is reported instead of passing silently.
      if (t1 < 0) {
        f.push_back(name + ": no end shape found");
        continue;
      }
      long covered = 0, outside = 0;
      Pt first;
      for (int y = 0; y < p.height(); ++y)
        for (int x = t0; x <= t1; ++x) {
          if (p.alpha(x, y) <= kSilhouetteThreshold) continue;
          // The picture is centred on the wire's place and its rows are flipped to y up. For a
          // place at (300, 400) and a picture of 60 x 40, pixel (0, 0) lies at (270.5, 419.5).
          Pt z{at.x - p.width() / 2.0 + x + 0.5, at.y + p.height() / 2.0 - y - 0.5};  // zoom layer
          if (z.x < 0 || z.y < 0 || z.x > 1136 || z.y > 640) ++outside;
          // covered++ runs only for a point under a box, and the old value 0 makes just the first
          // such point be kept for the message. A pixel can count as covered and as outside at
          // once.
          if (underBox(z) && !covered++) first = z;
        }
      if (covered)
        f.push_back(name + fmt(": %g pixels of its end shape lie under a box's front, the first at (%g, %g)", covered,
                               first.x, first.y));
      if (outside) f.push_back(name + fmt(": %g pixels of its end shape lie outside the design area", outside));
    }
  return f;
}

std::vector<std::string> checkRoads(PictureSource& src, const std::string& n1, const std::string& n2, int station) {
  std::vector<std::string> f;
  Picture a = need(src, n1, f), b = need(src, n2, f);
  if (!f.empty()) return f;
  for (auto* p : {&a, &b}) {
    const std::string& nm = p == &a ? n1 : n2;
    if (p->width() < 700 || p->width() > 1400) f.push_back(nm + fmt(": width %g is not between 700 and 1400", p->width()));
    if (p->height() < 860) f.push_back(nm + fmt(": height %g is below 860", p->height()));
  }
  if (a.height() != b.height()) f.push_back(n1 + " and " + n2 + ": the tiles differ in height");
  // Both comparisons below read the same rows from the two tiles, so they need equal heights. The
  // least width of 700 also ensures that there are columns to sample well away from the edges.
  if (!f.empty()) return f;
  // Seamless joins: the step across a join is no bigger than steps inside a tile.
  auto colDiff = [](const Picture& l, int lx, const Picture& r, int rx) {
    double s = 0;
    for (int y = 0; y < l.height(); ++y) {
      Rgba p = l.px(lx, y), q = r.px(rx, y);
      s += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return s / l.height();
  };
  double inside = 0;
  // Takes the largest step between neighbouring columns as the measure of what is ordinary in this
  // scene, sampled every 97 columns and at least 100 from the edges so that the joins do not
  // affect it. A tile 700 wide gives six samples, at 100, 197, 294, 391, 488 and 585.
  for (int x = 100; x < a.width() - 100; x += 97) inside = std::max({inside, colDiff(a, x, a, x + 1), colDiff(b, x, b, x + 1)});
  // The tiles follow each other in turn, so both joins are tested: the end of the first against
  // the start of the second, and the reverse.
  double j12 = colDiff(a, a.width() - 1, b, 0), j21 = colDiff(b, b.width() - 1, a, 0);
  if (j12 > inside + 0.02) f.push_back(n1 + " -> " + n2 + fmt(": the join shows a seam (%.3f against %.3f inside)", j12, inside));
  if (j21 > inside + 0.02) f.push_back(n2 + " -> " + n1 + fmt(": the join shows a seam (%.3f against %.3f inside)", j21, inside));
  // No dark line along a join: the two columns that meet are not darker than the scene a few
  // columns to either side.
  auto darkSeamRows = [](const Picture& l, const Picture& r) {
    int rows = 0;
    for (int y = 0; y < l.height(); ++y) {
      double join = std::min(lum(l.px(l.width() - 1, y)), lum(r.px(0, y)));
      double aside = std::min(lum(l.px(l.width() - 4, y)), lum(r.px(3, y)));
      if (join < aside - 0.15) ++rows;
    }
    return rows;
  };
  for (auto [l, r, ln, rn] : {std::tuple{&a, &b, n1, n2}, std::tuple{&b, &a, n2, n1}})
    if (int rows = darkSeamRows(*l, *r); rows > 8)
      f.push_back(ln + " -> " + rn + fmt(": a dark line runs along the join (%g rows)", rows));
  // Every car's wheels stand on the road.
  for (int n = 1; n <= kCars; ++n) {
    const CarTable& t = car(n);
    double stopY = station == 1 ? t.stop1Y : t.stop5Y;
    for (Pt w : {t.frontWheel, t.backWheel}) {
      // The lowest point of the tyre in game height: the car's stop height plus the wheel's
      // centre, less the radius. Any station other than 1 uses the stop of station 5.
      double ground = stopY + w.y - kWheelRadius;
      for (double dy : {-6.0, 0.0, 6.0}) {
        // The tile's height is counted upwards and px() counts rows downwards, so it is taken from
        // the picture's height: 200 up in a tile 900 high is row 700.
        double row = a.height() - tileYFromGame(ground + dy);
        int misses = 0, total = 0;
        for (const Picture* p : {&a, &b})
          for (int x = 0; x < p->width(); x += 25) {
            ++total;
            if (!isRoadPixel(p->px(x, int(row)))) ++misses;
          }
        // Up to a tenth of the samples may be something else than road. Two tiles 1000 wide give
        // 40 samples each, so 8 of the 80 may miss and the ninth fails. The break keeps it to one
        // message for each wheel, even if several of the three heights miss.
        if (misses > total / 10) {
          f.push_back(n1 + fmt(": car %g's wheels touch the ground at game height %g, which is not road (%g of %g samples)", n, ground, misses, total));
          break;
        }
      }
    }
  }
  return f;
}

std::vector<std::string> checkScreens(PictureSource& src) {
  std::vector<std::string> f;
  for (const char* nm : {"MS_Bg.png", "Sp_Bg.png", "Level_Bg.png", "View_4_Bg.png", "View_3_bg_1.png", "View_3_bg_2.png",
                         "View_3_bg_3.png", "Black_Bg.png", "View_3_Zoom_Panel.png"}) {
    Picture p = need(src, nm, f);
    if (!p.valid()) continue;
    if (p.width() < kScreenW || p.height() < kScreenH)
      f.push_back(std::string(nm) + fmt(": %g x %g does not cover %g x %g", p.width(), p.height(), kScreenW, kScreenH));
    std::string s = nm;
    // Three of the screens are exempt from the opacity test; their size is still checked above.
    bool opaque = s != "Black_Bg.png" && s != "View_3_bg_1.png" && s != "View_3_bg_3.png";
    if (opaque) {
      // Reads every third pixel in both directions, one in nine, so the number in the message is a
      // count of samples and not of holes.
      long holes = 0;
      for (int y = 0; y < p.height(); y += 3)
        for (int x = 0; x < p.width(); x += 3)
          if (p.alpha(x, y) < 0.99) ++holes;
      if (holes) f.push_back(s + fmt(": %g sampled pixels are not opaque", holes));
    }
  }
  return f;
}

std::vector<std::string> checkOthers(PictureSource& src) {
  std::vector<std::string> f;
  // The swatch is white, so the multiply tint shows each colour exactly.
  if (Picture p = need(src, "view_4_Panel_Back_Color.png", f); p.valid()) {
    // The darkest channel decides, so a slight tint fails even when the pixel is bright. Pixels
    // with alpha of 0.1 or less are ignored, and a picture with nothing above that fails as well.
    long off = 0, shown = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        Rgba c = p.px(x, y);
        if (c.a > 0.1) {
          ++shown;
          if (std::min({c.r, c.g, c.b}) < 0.97) ++off;
        }
      }
    if (!shown || off) f.push_back(fmt("view_4_Panel_Back_Color.png: must be white (%g of %g pixels are not)", off, shown));
  }
  // The brush tip: soft, round, white, 24 to 40 wide.
  if (Picture p = need(src, "DOT.png", f); p.valid()) {
    int w = p.width();
    if (w < 24 || w > 40 || p.height() != w) f.push_back(fmt("DOT.png: %g x %g, must be square and 24 to 40 wide", w, p.height()));
    // The softness is read at three points to the right of the centre. In a dot 32 wide they are
    // at x 16, 24 and 31.68, and alpha has to fall from each to the next. A hard disc fails
    // because its first two are equal, and the clear corner pixel rules out a filled square.
    double c = w / 2.0;
    Rgba mid = p.at(c, c);
    double half = p.alphaAt(c + w * 0.25, c), edge = p.alphaAt(c + w * 0.49, c);
    if (mid.a < 0.9 || lum(mid) < 0.97 || !(half < mid.a && half > edge) || p.alpha(0, 0) > 0.01)
      f.push_back("DOT.png: must be a soft round white dot");
  }
  // The hint hand points with its fingertip at its anchor (0.1, 0.9).
  if (Picture p = need(src, "hand_indigation.png", f); p.valid()) {
    double ax = 0.1 * p.width(), ay = 0.9 * p.height();
    if (p.alphaAt(ax, ay) < 0.5) f.push_back("hand_indigation.png: the fingertip is not at the anchor (0.1, 0.9)");
    // Measures how far the hand goes past its fingertip towards the upper left, as the sum of the
    // way left and the way up. In a 100 x 100 picture the fingertip is at (10, 90), and a solid
    // pixel centred at (4, 95) reaches 6 + 5 = 11, just inside the limit of 12. Pixels to the
    // lower right give negative values.
    double reach = -1e9;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        if (p.alpha(x, y) > 0.5) reach = std::max(reach, (ax - (x + 0.5)) + ((p.height() - y - 0.5) - ay));
    if (reach > 12) f.push_back(fmt("hand_indigation.png: the hand reaches %.0f units past its fingertip", reach));
  }
  // Main menu car: the wheels sit in arches at their places, the boy and glass on the car.
  if (Picture p = need(src, "MS_Car.png", f); p.valid()) {
    checkArch(p, "MS_Car.png", kMenuWheelFront, kMenuWheelRadius, kMenuWheelRadius + 22, f);
    checkArch(p, "MS_Car.png", kMenuWheelBack, kMenuWheelRadius, kMenuWheelRadius + 22, f);
    // y goes up, so this looks 70 units below the boy's place.
    if (p.alphaAt(kMenuBoy.x, kMenuBoy.y - 70) < 0.5) f.push_back("MS_Car.png: no car body below the boy's seat");
  }
  // The turning rays fade out within their reach, so nothing of them lies over the mascot's face.
  if (Picture p = need(src, "MS_Rays.png", f); p.valid()) {
    // Keeps the strongest alpha found farther out than the reach less 4 units. One pixel above
    // 0.05 there is enough to fail.
    double c = p.width() / 2.0, worst = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        if (std::hypot(x + 0.5 - c, y + 0.5 - c) > kMenuRaysReach - 4) worst = std::max(worst, p.alpha(x, y));
    if (worst > 0.05) f.push_back(fmt("MS_Rays.png: the rays still show (alpha %.2f) beyond %g units", worst, kMenuRaysReach - 4));
  }
  if (Picture p = need(src, "MS_Car_Wheel.png", f); p.valid()) {
    double c = p.width() / 2.0;
    // Samples one point on each side of the rim line, to the right of the centre: 3 units inside
    // must be solid and 2 units outside must be clear.
    if (p.alphaAt(c + kMenuWheelRadius - 3, c) < 0.9 || p.alphaAt(c + kMenuWheelRadius + 2, c) > 0.1)
      f.push_back(fmt("MS_Car_Wheel.png: must be a wheel of radius %g", kMenuWheelRadius));
  }
  // These two are tested for being present and readable, nothing more.
  need(src, "MS_Car_Boy.png", f);
  need(src, "MS_Car_Glass.png", f);
  // Both pictures are fetched before the condition is looked at, so if both are missing both are
  // reported.
  if (Picture p = need(src, "Sp_Char.png", f), e = need(src, "Sp_Char_EB.png", f); p.valid() && e.valid()) {
    if (p.alphaAt(kCharEyes.x, kCharEyes.y) < 0.9) f.push_back("Sp_Char.png: no face at the eyes' place (208, 452)");
    // The closed eyes are drawn centred on the eyes' place, so half their size is added or
    // subtracted to test them against the left, right and top edges of the character.
    if (kCharEyes.x - e.width() / 2.0 < 0 || kCharEyes.x + e.width() / 2.0 > p.width() || kCharEyes.y + e.height() / 2.0 > p.height())
      f.push_back("Sp_Char_EB.png: the closed eyes reach outside the character");
  }
  if (Picture b = need(src, "SP_Loading_Back.png", f), q = need(src, "SP_Loading_Progress.png", f); b.valid() && q.valid())
    if (b.width() != q.width() || b.height() != q.height()) f.push_back("SP_Loading_Back.png and SP_Loading_Progress.png differ in size");
  // Frames of one animation share one size.
  auto sameSize = [&](std::vector<std::string> names) {
    Picture first;
    for (auto& nm : names) {
      Picture p = need(src, nm, f);
      if (!p.valid()) continue;
      if (!first.valid()) first = p;
      else if (p.width() != first.width() || p.height() != first.height()) f.push_back(nm + ": differs in size from " + names[0]);
    }
  };
  sameSize({"Sp_Loading_1.png", "Sp_Loading_2.png", "Sp_Loading_3.png", "Sp_Loading_4.png"});
  sameSize({"View_2_Move_obj_3_Ani_1.png", "View_2_Move_obj_3_Ani_2.png"});
  sameSize({"View_2_Move_obj_5_Ani_1.png", "View_2_Move_obj_5_Ani_2.png", "View_2_Move_obj_5_Ani_3.png"});
  sameSize({"View_3_Move_Obj_2_1.png", "View_3_Move_Obj_2_2.png"});
  sameSize({"View_3_Screw_Ani_1.png", "View_3_Screw_Ani_2.png", "View_3_Screw_Ani_3.png", "View_3_Screw_Ani_4.png",
            "View_3_Screw_Ani_5.png", "View_3_Screw_Ani_6.png"});
  sameSize({"MS_Sound_on.png", "MS_Sound_off.png"});
  // Small marks: dents and weld spots about 30 units across.
  for (const char* nm : {"View_2_Hummer_Obj_1.png", "View_2_Hummer_Obj_2.png", "View_2_Welding_Obj_1.png", "View_2_Welding_Obj_2.png",
                         "View_2_Welding_Obj_3.png", "View_2_Welding_Obj_4.png", "View_2_Welding_Obj_5.png"}) {
    Picture p = need(src, nm, f);
    if (p.valid() && (p.width() > 46 || p.height() > 46)) f.push_back(std::string(nm) + fmt(": %g x %g is too big for a mark", p.width(), p.height()));
  }
  // The popup's ten choices stand 132 units apart and must not overlap.
  for (int k = 1; k <= 10; ++k) {
    std::string nm = carFile("View_4_Panel_2_%d.png", k);
    Picture p = need(src, nm, f);
    // At 132 units apart, a limit of 128 leaves at least 4 units between neighbours.
    if (p.valid() && (p.width() > 128 || p.height() > 128)) f.push_back(nm + ": too big for the popup grid");
  }
  for (const char* nm : {"view_4_Panel_Back_Color.png", "view_4_Panel_Back_Rim.png", "view_4_Panel_Front_Rim.png"})
    if (Picture p = need(src, nm, f); p.valid() && (p.width() > 128 || p.height() > 128))
      f.push_back(std::string(nm) + ": too big for the popup grid");
  // The rim choice is light, so the tint shows each rim colour; the tyre over it leaves it seen.
  if (Picture back = need(src, "view_4_Panel_Back_Rim.png", f), front = need(src, "view_4_Panel_Front_Rim.png", f);
      back.valid() && front.valid()) {
    double sum = 0, cnt = 0, seen = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x)
        if (Rgba c = back.px(x, y); c.a > 0.5) {
          sum += lum(c);
          cnt += 1;
          if (front.alpha(x, y) < 0.2) seen += 1;
        }
    // An empty rim is caught here before the division. The line after it then compares 0 with 0
    // and stays quiet, so there is one message for that case.
    if (cnt == 0 || sum / cnt < 0.75) f.push_back("view_4_Panel_Back_Rim.png: the rim must be light to be tinted");
    if (seen < 0.7 * cnt) f.push_back("view_4_Panel_Front_Rim.png: the tyre hides the tinted rim");
  }
  return f;
}

namespace {

// How a tool's working end shows on its picture.
enum class EndKind {
  Tip,       // the far end of the tool in one direction (spout, hose end, screwdriver tip)
  Thickest,  // the middle of its thickest part (hammer head, sponge, cloth pad)
  Centroid,  // the middle of a picture of its own (the flame, the spray cloud)
  Glass,     // the middle of its see-through part (the lens)
};

struct ToolEnd {
  const char* tool;
  const char* picture;
  Pt anchor;  // fraction of the picture under the finger
  Pt tested;  // the tested point from the anchor, design units
  EndKind kind;
  Pt dir{};                 // Tip: the direction the end points in
  const char* part = "";    // Centroid: the part's own picture ...
  Pt partAt{};              // ... centred here in the tool's own coordinates
};

// One row for each tool: the point the game tests, taken from its tables, and the way to find the
// matching end in the picture. The directions for Tip are of length 1, which tipOf relies on for
// its 4 unit band.
std::vector<ToolEnd> toolEnds() {
  using namespace gamedata;
  // The probe and the hand are both offsets from one point, so their difference is the probe seen
  // from the hand. A probe at (10, -40) and a hand at (0, 30) give (10, -70).
  auto s2 = [](int i) {
    const ToolReach& r = kStation2Tools[i];
    return std::pair{ptOf(r.anchor), ptOf(r.probeOffset - r.handOffset)};
  };
  auto s3 = [](int i) { return ptOf(kStation3Probes[i].offset - kStation3ToolOffset); };
  const Pt centre{0.5, 0.5};
  // Gives the direction (-0.247, -0.969), nearly straight down and a little to the left.
  const double a = 0.25;  // the screwdriver leans this many radians
  return {
      {"hammer", "View_2_Move_obj_1.png", s2(kHammer).first, s2(kHammer).second, EndKind::Thickest},
      {"sponge", "View_2_Move_obj_2.png", s2(kSponge).first, s2(kSponge).second, EndKind::Thickest},
      {"welding torch", "View_2_Move_obj_3.png", s2(kTorch).first, s2(kTorch).second, EndKind::Centroid, {},
       "View_2_Move_obj_3_Ani_1.png", ptOf(kWeldFlameAt)},
      {"air pump", "View_2_Move_obj_4.png", s2(kPump).first, s2(kPump).second, EndKind::Tip, {0, -1}},
      {"fuel nozzle", "View_2_Move_obj_5.png", s2(kNozzle).first, s2(kNozzle).second, EndKind::Tip, {-M_SQRT1_2, -M_SQRT1_2}},
      {"screw tool", "View_3_Move_Obj_1.png", centre, s3(kScrewTool), EndKind::Tip, {-std::sin(a), -std::cos(a)}},
      {"spray", "View_3_Move_Obj_2.png", centre, s3(kSpray), EndKind::Centroid, {}, "View_3_Move_Obj_2_1.png",
       ptOf(kSprayCloudPos)},
      {"wiper", "View_3_Move_Obj_3.png", centre, s3(kWiper), EndKind::Thickest},
      {"x-ray lens", "View_3_Move_Obj_4.png", centre, s3(kXray), EndKind::Glass},
  };
}

// Pixel centres in node coordinates (y up) of the pixels that pass `keep`.
template <class Keep>
std::vector<Pt> pixelsWhere(const Picture& p, Keep keep) {
  // The filter sees alpha alone; colour plays no part in finding a tool's end.
  std::vector<Pt> v;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if (keep(p.alpha(x, y))) v.push_back({x + 0.5, p.height() - y - 0.5});
  return v;
}

Pt centroidOf(const std::vector<Pt>& v) {
  Pt c;
  for (const Pt& q : v) {
    c.x += q.x;
    c.y += q.y;
  }
  // An empty list skips the division and returns the point as it was created.
  if (!v.empty()) {
    c.x /= v.size();
    c.y /= v.size();
  }
  return c;
}

bool solid(double a) { return a > 0.5; }

// Measures how far each solid pixel lies along dir, then averages those within 4 units of the
// farthest. Pointing down with the lowest pixel centre at y 2.5, the centres up to 6.5 take part.
// The average gives the middle of a wide spout, where the single farthest pixel could be at one of
// its corners.
Pt tipOf(const Picture& p, Pt dir) {
  auto px = pixelsWhere(p, solid);
  double best = -1e18;
  for (const Pt& q : px) best = std::max(best, q.x * dir.x + q.y * dir.y);
  std::vector<Pt> end;
  for (const Pt& q : px)
    if (q.x * dir.x + q.y * dir.y >= best - 4) end.push_back(q);
  return centroidOf(end);
}

// The centre of the largest disc that fits inside the solid pixels (a 3-4 chamfer distance).
Pt thickestOf(const Picture& p) {
  int w = p.width(), h = p.height();
  // Stands for a distance not yet known. It is larger than any real distance, yet far enough below
  // the limit of int that adding 3 or 4 does not overflow.
  const int kFar = 1 << 28;
  std::vector<int> d(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d[size_t(y) * w + x] = solid(p.alpha(x, y)) ? kFar : 0;
  // Points outside the picture count as empty, so a shape that touches the picture's edge is
  // bounded there as well.
  auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : d[size_t(y) * w + x]; };
  // The first pass carries distances from the left and from the row above, the second from the
  // right and from below. Each reads neighbours it has already finished, so the loop directions
  // must stay as they are, and both passes are needed. A straight step costs 3 and a diagonal one
  // 4: across a long bar five pixels wide the result is 3, 6, 9, 6, 3.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int& v = d[size_t(y) * w + x];
      if (v) v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4});
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      int& v = d[size_t(y) * w + x];
      if (v) v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4});
    }
  // Averaging everything within one straight step of the maximum gives a steady centre when
  // several pixels tie. In the bar above, 6, 9 and 6 are kept. A picture without solid pixels has
  // a maximum of 0, so all its pixels are kept and its middle is returned.
  int best = *std::max_element(d.begin(), d.end());
  std::vector<Pt> mid;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (d[size_t(y) * w + x] >= best - 3) mid.push_back({x + 0.5, h - y - 0.5});
  return centroidOf(mid);
}

}  // namespace

// Returns the distance for each tool it could measure, also when it is within tolerance, and adds
// to f those that are not. A tool whose picture or part is missing has no entry, so the result can
// be shorter than the table.
std::vector<ToolEndMeasure> measureToolEnds(PictureSource& src, std::vector<std::string>& f) {
  std::vector<ToolEndMeasure> out;
  for (const ToolEnd& t : toolEnds()) {
    Picture p = need(src, t.picture, f);
    if (!p.valid()) continue;
    Pt end;
    switch (t.kind) {
      case EndKind::Tip: end = tipOf(p, t.dir); break;
      case EndKind::Thickest: end = thickestOf(p); break;
      case EndKind::Glass: end = centroidOf(pixelsWhere(p, [](double a) { return a > 0.05 && a < 0.5; })); break;
      case EndKind::Centroid: {
        Picture part = need(src, t.part, f);
        if (!part.valid()) continue;
        Pt c = centroidOf(pixelsWhere(part, solid));
        // The part is centred on partAt, so its lower left corner is added to the centroid found
        // inside it. With partAt (10, 100), a part of 40 x 60 and a centroid of (20, 25), the end
        // is at (10, 95).
        end = {t.partAt.x - part.width() / 2.0 + c.x, t.partAt.y - part.height() / 2.0 + c.y};
        break;
      }
    }
    // The anchor is a fraction and is scaled by the picture, while the offset is already in units.
    // An anchor of (0.5, 0.5) on a picture of 100 x 200 with an offset of (5, -60) gives (55, 40).
    Pt tested{t.anchor.x * p.width() + t.tested.x, t.anchor.y * p.height() + t.tested.y};
    double dist = std::hypot(end.x - tested.x, end.y - tested.y);
    out.push_back({t.tool, dist});
    if (dist > kToolEndTolerance)
      f.push_back(std::string(t.picture) + ": the " + t.tool +
                  fmt(" works at (%.0f, %.0f) but its working end is drawn at (%.0f, %.0f)", tested.x, tested.y, end.x, end.y) +
                  fmt(", %.0f units away", dist));
  }
  return out;
}

std::vector<std::string> checkToolEnds(PictureSource& src) {
  std::vector<std::string> f;
  measureToolEnds(src, f);
  return f;
}

std::vector<std::string> checkPictures(PictureSource& src) {
  std::vector<std::string> f;
  // The findings are appended as they come, without removing repeats. A missing car body, for one,
  // is named by both checkCarLayers and checkMarks.
  auto add = [&](std::vector<std::string> v) { f.insert(f.end(), v.begin(), v.end()); };
  for (int n = 1; n <= kCars; ++n) {
    add(checkCarLayers(src, n));
    add(checkMarks(src, n));
  }
  add(checkWheels(src));
  add(checkStation3(src));
  add(checkWireLooks(src));
  add(checkWireEnds(src));
  add(checkToolEnds(src));
  add(checkRoads(src, "Level_1_Bg_1.png", "Level_1_Bg_2.png", 1));
  add(checkRoads(src, "View_5_bg_1.png", "View_5_bg_2.png", 5));
  add(checkScreens(src));
  add(checkOthers(src));
  return f;
}

std::vector<std::string> checkSound(const std::string& name, const Pcm& pcm) {
  std::vector<std::string> f;
  const SoundRule* rule = nullptr;
  for (auto& r : soundRules())
    if (name == r.name) rule = &r;
  if (!rule) return {name + ": no rule for this sound"};
  if (pcm.rate != 44100) f.push_back(name + fmt(": sample rate %g, must be 44100", pcm.rate));
  // The channel count is a divisor below and the sample list is read from its start, so neither
  // may be empty or zero from here on.
  if (pcm.channels < 1 || pcm.samples.empty()) return {name + ": no samples"};
  double len = pcm.seconds();
  if (len < rule->minSeconds || len > rule->maxSeconds)
    f.push_back(name + fmt(": lasts %.3f s, must be %g to %g s", len, rule->minSeconds, rule->maxSeconds));
  float peak = 0;
  for (float s : pcm.samples) peak = std::max(peak, std::abs(s));
  // The lower bound keeps the logarithm away from 0, so pure silence gives -180 dB. The limit of
  // -1 dBFS is a peak of about 0.891.
  double db = 20 * std::log10(std::max(peak, 1e-9f));
  if (db > -1.0) f.push_back(name + fmt(": peak %.2f dBFS is above -1 dBFS", db));
  if (peak < 0.05) f.push_back(name + ": (nearly) silent");
  int ch = pcm.channels;
  // The samples of the channels alternate, so channel c of frame i is at i * ch + c. The division
  // drops an incomplete last frame.
  size_t frames = pcm.samples.size() / ch;
  if (!rule->loops) {
    // No click: it starts and ends at silence (its first and last samples are quiet).
    float head = 0, tail = 0;
    // Looks at the first and last four frames, about 0.09 ms at 44100, in all channels. A shorter
    // sound uses the frames it has.
    for (size_t i = 0; i < std::min<size_t>(4, frames); ++i)
      for (int c = 0; c < ch; ++c) {
        head = std::max(head, std::abs(pcm.samples[i * ch + c]));
        tail = std::max(tail, std::abs(pcm.samples[(frames - 1 - i) * ch + c]));
      }
    if (head > 0.03) f.push_back(name + fmt(": starts with a click (%.3f)", head));
    if (tail > 0.03) f.push_back(name + fmt(": ends with a click (%.3f)", tail));
  } else {
    // Seamless loop: the jump from the last sample to the first is an ordinary step.
    std::vector<float> steps;
    // Collects the step between two neighbouring frames of the same channel, starting a new pair
    // every seven frames, which is enough to learn how large steps usually are.
    for (size_t i = 1; i < frames; i += 7)
      for (int c = 0; c < ch; ++c) steps.push_back(std::abs(pcm.samples[i * ch + c] - pcm.samples[(i - 1) * ch + c]));
    std::sort(steps.begin(), steps.end());
    // Takes the step that 99.5% of the others do not exceed: index 995 of 1000. The very largest
    // steps are left out, so a few sharp attacks do not hide a bad seam.
    float typical = steps.empty() ? 0 : steps[steps.size() * 995 / 1000];
    for (int c = 0; c < ch; ++c) {
      float seam = std::abs(pcm.samples[c] - pcm.samples[(frames - 1) * ch + c]);
      // The floor of 0.01 keeps a very quiet or smooth loop from failing over a jump that small.
      if (seam > std::max(typical, 0.01f)) f.push_back(name + fmt(": the loop jumps by %.3f where it wraps (typical step %.3f)", seam, typical));
    }
  }
  return f;
}

}  // namespace ag
