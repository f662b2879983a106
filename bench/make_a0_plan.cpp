// Writes a synthetic A0 floor plan as a 400 dpi scan, 13244 × 18724 pixels
// (841 × 1189 mm), bilevel: a drawing frame and title block, a building at
// 1:50 of rooms on a grid, outer walls drawn as two lines with hatching
// between, solid inner walls, doors (a leaf and its swing), windows, a stair,
// furniture, dimension lines, and text (room names, areas, the title block).
// Output: <dir>/a0_plan.tif (CCITT G4, min-is-white like a scanner) and
// <dir>/a0_plan.pbm. Deterministic.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bilevel_sheet.h"

namespace {

using rl::bench::BilevelSheet;

constexpr int kWidth = 13244;
constexpr int kHeight = 18724;
constexpr double kMetre = 315.0;  // pixels a metre at 1:50 and 400 dpi
constexpr double kPen = 4.0;      // the usual pen, 0.25 mm
constexpr double kFinePen = 2.0;

class Plan {
 public:
  explicit Plan(BilevelSheet& sheet) : s_(sheet), rng_(20270104) {}

  void draw() {
    frame();
    // The building: a grid of rooms inside the outer walls.
    const int x0 = 900, y0 = 1100;
    const std::vector<double> columns = {4.2, 5.4, 3.6, 6.0, 4.8, 5.4, 4.2};
    const std::vector<double> rows = {5.0, 6.2, 2.4, 5.6, 4.4, 6.0, 2.4, 5.2, 4.8, 6.4};
    std::vector<int> xs{x0}, ys{y0};
    for (double c : columns) xs.push_back(xs.back() + int(c * kMetre));
    for (double r : rows) ys.push_back(ys.back() + int(r * kMetre));
    outerWalls(xs.front(), ys.front(), xs.back(), ys.back());
    for (std::size_t i = 1; i + 1 < xs.size(); ++i) innerWall(xs[i], ys.front(), xs[i], ys.back(), true);
    for (std::size_t j = 1; j + 1 < ys.size(); ++j) innerWall(xs.front(), ys[j], xs.back(), ys[j], false);
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
      for (std::size_t j = 0; j + 1 < ys.size(); ++j) room(xs[i], ys[j], xs[i + 1], ys[j + 1]);
    dimensions(xs, ys);
  }

 private:
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  void frame() {
    s_.rect(250, 250, kWidth - 250, 262);
    s_.rect(250, kHeight - 262, kWidth - 250, kHeight - 250);
    s_.rect(250, 250, 262, kHeight - 250);
    s_.rect(kWidth - 262, 250, kWidth - 250, kHeight - 250);
    // The title block: a table of fields with their texts.
    const int bx = kWidth - 4200, by = kHeight - 1500;
    for (int k = 0; k <= 3; ++k) s_.line(bx, by + k * 312, kWidth - 262, by + k * 312, kPen);
    s_.line(bx, by, bx, kHeight - 262, kPen);
    s_.line(bx + 1300, by, bx + 1300, kHeight - 262, kPen);
    for (int k = 0; k < 3; ++k) {
      text(bx + 60, by + k * 312 + 80, 150, 8);
      text(bx + 1360, by + k * 312 + 80, 150, 18);
    }
    text(bx + 60, by + 4 * 312 - 330, 260, 14);  // the drawing's title
  }

  // Outer walls 0.3 m thick: two lines with 45° hatching between, windows
  // (three thin lines across a gap) every few metres.
  void outerWalls(int x0, int y0, int x1, int y1) {
    const int t = int(0.3 * kMetre);
    hatchedWall(x0 - t, y0 - t, x1 + t, y0);
    hatchedWall(x0 - t, y1, x1 + t, y1 + t);
    hatchedWall(x0 - t, y0, x0, y1);
    hatchedWall(x1, y0, x1 + t, y1);
    for (int x = x0 + 600; x + 600 < x1; x += 1500) {
      window(x, y0 - t, x + 450, y0, true);
      window(x, y1, x + 450, y1 + t, true);
    }
    for (int y = y0 + 600; y + 600 < y1; y += 1700) {
      window(x0 - t, y, x0, y + 450, false);
      window(x1, y, x1 + t, y + 450, false);
    }
  }

  void hatchedWall(int x0, int y0, int x1, int y1) {
    outline(x0, y0, x1, y1, kPen);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((x + y) % 22 < 2) s_.set(x, y);
  }

  void window(int x0, int y0, int x1, int y1, bool across) {
    for (int y = y0 + 3; y < y1 - 3; ++y)
      for (int x = x0 + 3; x < x1 - 3; ++x) clear(x, y);
    outline(x0, y0, x1, y1, kFinePen);
    if (across) {
      for (int k = 1; k <= 2; ++k) s_.line(x0, y0 + k * (y1 - y0) / 3, x1, y0 + k * (y1 - y0) / 3, kFinePen);
    } else {
      for (int k = 1; k <= 2; ++k) s_.line(x0 + k * (x1 - x0) / 3, y0, x0 + k * (x1 - x0) / 3, y1, kFinePen);
    }
  }

  // Inner walls 0.12 m, solid, with a door of 0.9 m in each stretch
  // between crossings: its opening, leaf and swing.
  void innerWall(int x0, int y0, int x1, int y1, bool vertical) {
    const int t = int(0.12 * kMetre);
    if (vertical)
      s_.rect(x0 - t / 2, y0, x0 + t / 2, y1);
    else
      s_.rect(x0, y0 - t / 2, x1, y0 + t / 2);
    const double door = 0.9 * kMetre;
    const double length = vertical ? y1 - y0 : x1 - x0;
    for (double at = 500 + uniform(0, 800); at + door + 400 < length; at += 1400 + uniform(0, 1200)) {
      if (vertical) {
        const int y = y0 + int(at);
        for (int yy = y; yy < y + int(door); ++yy)
          for (int x = x0 - t / 2; x < x0 + t / 2; ++x) clear(x, yy);
        s_.rect(x0 + t / 2, y, x0 + t / 2 + 12, y + int(door) - int(door) / 10);  // the leaf, open
        s_.arc(x0 + t / 2, y, door, 0.0, M_PI / 2, kFinePen);
      } else {
        const int x = x0 + int(at);
        for (int xx = x; xx < x + int(door); ++xx)
          for (int y = y0 - t / 2; y < y0 + t / 2; ++y) clear(xx, y);
        s_.rect(x, y0 + t / 2, x + 12, y0 + t / 2 + int(door));
        s_.arc(x, y0 + t / 2, door, 0.0, M_PI / 2, kFinePen);
      }
    }
  }

  // What a room holds: its name and area, and one of a table with chairs,
  // a bed, a kitchen row, a stair or a bathroom's fittings.
  void room(int x0, int y0, int x1, int y1) {
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    text(cx - 450, cy - 200, 110, 9);
    text(cx - 300, cy, 80, 7);
    switch (rng_() % 5) {
      case 0:  // a round table with chairs
        s_.circle(cx, cy + 500, 260, kPen);
        for (int k = 0; k < 6; ++k) {
          const double a = k * M_PI / 3;
          const int px = cx + int(420 * std::cos(a)), py = cy + 500 + int(420 * std::sin(a));
          outline(px - 70, py - 70, px + 70, py + 70, kFinePen);
        }
        break;
      case 1:  // a bed with its pillow
        outline(x0 + 200, y0 + 200, x0 + 200 + 500, y0 + 200 + 630, kPen);
        outline(x0 + 240, y0 + 240, x0 + 660, y0 + 380, kFinePen);
        break;
      case 2:  // a kitchen row with a sink
        outline(x0 + 120, y0 + 120, x1 - 120, y0 + 310, kPen);
        s_.circle(x0 + 600, y0 + 215, 70, kFinePen);
        for (int x = x0 + 900; x < x1 - 300; x += 190) s_.line(x, y0 + 120, x, y0 + 310, kFinePen);
        break;
      case 3:  // a stair: treads, the walking line and its arrow
        for (int y = y0 + 200; y < y1 - 200; y += 88) s_.line(x0 + 200, y, x0 + 200 + 380, y, kFinePen);
        s_.line(x0 + 390, y0 + 200, x0 + 390, y1 - 260, kFinePen);
        s_.line(x0 + 390, y1 - 200, x0 + 350, y1 - 280, kFinePen);
        s_.line(x0 + 390, y1 - 200, x0 + 430, y1 - 280, kFinePen);
        break;
      default:  // a bathroom's tub and basin, its floor tiled
        outline(x1 - 650, y0 + 150, x1 - 150, y0 + 1000, kPen);
        s_.circle(x1 - 400, y0 + 575, 160, kFinePen);
        s_.circle(x0 + 350, y1 - 350, 110, kFinePen);
        for (int y = y0 + 1100; y < y1 - 80; y += 95) s_.line(x0 + 80, y, x1 - 80, y, 1.0);
        break;
    }
  }

  // Dimension chains above and left of the building: lines, ticks, figures.
  void dimensions(const std::vector<int>& xs, const std::vector<int>& ys) {
    const int top = ys.front() - 420, left = xs.front() - 420;
    s_.line(xs.front(), top, xs.back(), top, kFinePen);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      s_.line(xs[i] - 30, top + 30, xs[i] + 30, top - 30, kPen);
      s_.line(xs[i], top - 60, xs[i], top + 200, kFinePen);
      if (i + 1 < xs.size()) text((xs[i] + xs[i + 1]) / 2 - 150, top - 150, 90, 4);
    }
    s_.line(left, ys.front(), left, ys.back(), kFinePen);
    for (std::size_t j = 0; j < ys.size(); ++j) {
      s_.line(left - 30, ys[j] + 30, left + 30, ys[j] - 30, kPen);
      s_.line(left - 60, ys[j], left + 200, ys[j], kFinePen);
      if (j + 1 < ys.size()) text(left - 340, (ys[j] + ys[j + 1]) / 2, 90, 4);
    }
  }

  // A line of glyphs of a few strokes each, size pixels tall.
  void text(int x, int y, double size, int glyphs) {
    const double pen = std::max(2.0, size / 14);
    for (int g = 0; g < glyphs; ++g) {
      const double gx = x + g * size * 0.75;
      for (int k = 0; k < 3; ++k)
        s_.line(gx + uniform(0, size * 0.55), y + uniform(0, size), gx + uniform(0, size * 0.55),
                y + uniform(0, size), pen);
    }
  }

  void outline(int x0, int y0, int x1, int y1, double pen) {
    s_.line(x0, y0, x1, y0, pen);
    s_.line(x1, y0, x1, y1, pen);
    s_.line(x1, y1, x0, y1, pen);
    s_.line(x0, y1, x0, y0, pen);
  }

  void clear(int x, int y) { s_.clear(x, y); }

  BilevelSheet& s_;
  std::mt19937 rng_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  BilevelSheet sheet(kWidth, kHeight);
  Plan(sheet).draw();
  std::printf("A0 plan %d x %d, ink %.2f %%\n", kWidth, kHeight, 100 * sheet.inkShare());
  if (!rl::bench::writeG4Tiff(sheet, dir + "/a0_plan.tif", 400.0f) ||
      !rl::bench::writePbm(sheet, dir + "/a0_plan.pbm")) {
    std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("wrote %s/a0_plan.tif and %s/a0_plan.pbm\n", dir.c_str(), dir.c_str());
  return 0;
}
