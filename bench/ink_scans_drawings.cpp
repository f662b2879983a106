#include "bench/ink_scans_drawings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>

namespace rl::bench {

namespace {

using rl::testing::Arc;
using rl::testing::Chain;
using rl::testing::Circle;
using rl::testing::Dot;
using rl::testing::Primitive;
using rl::testing::Segment;

constexpr int kWidth = kSheetWidth;
constexpr int kHeight = kSheetHeight;
constexpr double kPi = std::numbers::pi;

// What every drawing is made with: its primitives and its random numbers.
class Pen {
 public:
  explicit Pen(unsigned seed) : rng_(seed) {}
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  void segment(double x0, double y0, double x1, double y1, double width, bool measured = true) {
    p_.push_back({Segment{{x0, y0}, {x1, y1}}, width, measured});
  }
  void rectangle(double x0, double y0, double x1, double y1, double width) {
    segment(x0, y0, x1, y0, width);
    segment(x1, y0, x1, y1, width);
    segment(x1, y1, x0, y1, width);
    segment(x0, y1, x0, y0, width);
  }
  void circle(double x, double y, double r, double width) { p_.push_back({Circle{{x, y}, r}, width}); }
  void arc(double x, double y, double r, double start, double sweep, double width) {
    p_.push_back({Arc{{x, y}, r, start, sweep}, width});
  }
  void dot(double x, double y, double diameter) { p_.push_back({Dot{{x, y}}, diameter}); }
  void chain(std::vector<Vec2> points, double width) {
    p_.push_back({Chain{std::move(points), false}, width});
  }
  // Glyph-like strokes of height `size` from (x, y), `count` of them, a
  // full stop now and then.
  void text(double x, double y, double size, int count) {
    const double width = std::clamp(size / 11, 1.0, 4.0);
    for (int g = 0; g < count; ++g) {
      const double gx = x + g * size * 0.75;
      for (int k = 0; k < 3; ++k)
        segment(gx + uniform(0, size * 0.55), y + uniform(0, size), gx + uniform(0, size * 0.55),
                y + uniform(0, size), width);
      if (below(9) == 0) dot(gx + size * 0.65, y + size - width, 1.6 * width + 1);
    }
  }
  // 45° hatching of a rectangle at `pitch`, lines `width` wide.
  void hatch(double x0, double y0, double x1, double y1, double pitch, double width) {
    const double w = x1 - x0, h = y1 - y0;
    for (double d = pitch / 2; d < w + h; d += pitch)
      segment(x0 + std::max(0.0, d - h), y0 + std::min(d, h), x0 + std::min(d, w), y0 + std::max(0.0, d - w),
              width);
  }
  void frame() {
    rectangle(100, 100, kWidth - 100, kHeight - 100, 4);
    rectangle(140, 140, kWidth - 140, kHeight - 140, 1.5);
    const double tx = kWidth - 1500, ty = kHeight - 540;
    rectangle(tx, ty, kWidth - 140, kHeight - 140, 3);
    for (int i = 1; i < 4; ++i) segment(tx, ty + i * 100, kWidth - 140, ty + i * 100, 2);
    segment(tx + 500, ty, tx + 500, kHeight - 140, 2);
    for (int i = 0; i < 4; ++i) {
      text(tx + 30, ty + 100 * i + 20, 16 + 8 * i, 8);
      text(tx + 530, ty + 100 * i + 20, 44 - 6 * i, 14);
    }
  }
  std::vector<Primitive> take() { return std::move(p_); }

 private:
  std::mt19937 rng_;
  std::vector<Primitive> p_;
};

std::vector<Primitive> mechanical() {
  Pen pen(2026);
  pen.frame();
  const double widths[] = {1, 1.5, 2, 3, 4};
  for (int i = 0; i < 160; ++i) {
    const double x = pen.uniform(300, kWidth - 1700);
    const double y = pen.uniform(300, kHeight - 700);
    const double a = pen.uniform(0, kPi);
    const double length = pen.uniform(150, 1200);
    pen.segment(x, y, std::clamp(x + length * std::cos(a), 200.0, kWidth - 200.0),
                std::clamp(y + length * std::sin(a), 200.0, kHeight - 700.0), widths[i % 5]);
  }
  for (int i = 0; i < 50; ++i)
    pen.circle(pen.uniform(500, kWidth - 2000), pen.uniform(500, kHeight - 900), pen.uniform(12, 350),
               widths[i % 4]);
  for (int row = 0; row < 6; ++row) {
    const double y = 260 + 40 * row;
    for (double x = 400; x < 3000; x += 45) pen.segment(x, y, x + 28, y + row * 3, 1 + row % 3);
  }
  // Denser 1-px hatching is an even gray once blurred at σ 1: no rule
  // could find its lines, so it would measure nothing.
  const double pitches[] = {24, 12, 7, 6};
  for (int k = 0; k < 4; ++k) {
    const double x0 = 400 + 900 * k, y0 = kHeight - 650, size = 420;
    pen.hatch(x0, y0, x0 + size, y0 + size, pitches[k], k == 3 ? 1 : 1.5);
    pen.rectangle(x0, y0, x0 + size, y0 + size, 2);
  }
  for (int block = 0; block < 14; ++block) {
    const double size = 16 + 2 * block;
    const double x = pen.uniform(300, kWidth - 2600);
    const double y = pen.uniform(500, kHeight - 900);
    for (int line = 0; line < 3; ++line) pen.text(x, y + line * size * 1.6, size, 20);
  }
  return pen.take();
}

// A floor plan on a grid of rooms: walls as heavy lines with door gaps,
// doors swung as arcs, windows as thin triples, hatched stairs and tiles.
std::vector<Primitive> plan() {
  Pen pen(3035);
  pen.frame();
  const double x0 = 350, y0 = 350, cell = 700;
  const int columns = 5, rows = 3;
  const double wall = 8, inner = 6;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const double y = y0 + j * cell, xa = x0 + i * cell, xb = xa + cell;
      const double w = (j == 0 || j == rows) ? wall : inner;
      if (j == 0 || j == rows || pen.below(3) == 0) {
        pen.segment(xa, y, xb, y, w);
        continue;
      }
      // A door: the wall broken, the leaf and its swing.
      const double door = pen.uniform(xa + 120, xb - 220), leaf = 90;
      pen.segment(xa, y, door, y, w);
      pen.segment(door + leaf, y, xb, y, w);
      pen.segment(door, y, door, y + leaf, 2);
      pen.arc(door, y, leaf, 0, kPi / 2, 1);
    }
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const double x = x0 + i * cell, ya = y0 + j * cell, yb = ya + cell;
      pen.segment(x, ya, x, yb, (i == 0 || i == columns) ? wall : inner);
      if (i == 0 || i == columns) {
        // A window: three thin lines across the wall's gap.
        const double w = pen.uniform(ya + 150, yb - 300);
        for (int k = -1; k <= 1; ++k) pen.segment(x + 4 * k, w, x + 4 * k, w + 150, 1);
      }
    }
  // Stairs, a tiled floor, a hatched wall section.
  for (int s = 0; s < 12; ++s) pen.segment(x0 + 60, y0 + 60 + 22 * s, x0 + 300, y0 + 60 + 22 * s, 1.5);
  pen.segment(x0 + 180, y0 + 60, x0 + 180, y0 + 302, 1);
  for (double t = 0; t <= 400; t += 40) {
    pen.segment(x0 + 2 * cell + 80 + t, y0 + cell + 80, x0 + 2 * cell + 80 + t, y0 + cell + 480, 1);
    pen.segment(x0 + 2 * cell + 80, y0 + cell + 80 + t, x0 + 2 * cell + 480, y0 + cell + 80 + t, 1);
  }
  pen.hatch(x0 + 4 * cell + 100, y0 + 2 * cell + 100, x0 + 4 * cell + 500, y0 + 2 * cell + 260, 10, 1);
  pen.rectangle(x0 + 4 * cell + 100, y0 + 2 * cell + 100, x0 + 4 * cell + 500, y0 + 2 * cell + 260, 2);
  // Furniture and labels in every room.
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const double cx = x0 + i * cell + cell / 2, cy = y0 + j * cell + cell / 2;
      if ((i + j) % 2 == 0) {
        pen.circle(cx + 120, cy + 100, pen.uniform(35, 70), 1.5);
      } else {
        pen.rectangle(cx + 40, cy + 60, cx + 260, cy + 170, 1.5);
      }
      pen.text(cx - 200, cy - 120, pen.uniform(24, 36), 6);
      pen.text(cx - 200, cy - 60, 16, 8);
    }
  // Dimensions: thin lines with ticks and figures, above and left.
  for (int i = 0; i < columns; ++i) {
    const double xa = x0 + i * cell, xb = xa + cell, y = y0 + rows * cell + 120;
    pen.segment(xa, y, xb, y, 1);
    for (const double x : {xa, xb}) {
      pen.segment(x - 10, y + 10, x + 10, y - 10, 2);
      pen.segment(x, y - 30, x, y + 30, 1);
    }
    pen.text(xa + cell / 2 - 50, y - 40, 18, 4);
  }
  for (int j = 0; j < rows; ++j) {
    const double ya = y0 + j * cell, yb = ya + cell, x = x0 + columns * cell + 120;
    pen.segment(x, ya, x, yb, 1);
    for (const double y : {ya, yb}) pen.segment(x - 10, y + 10, x + 10, y - 10, 2);
    pen.text(x + 20, ya + cell / 2, 18, 4);
  }
  // A north arrow and a site outline at the right.
  pen.circle(kWidth - 600, 600, 120, 2);
  pen.segment(kWidth - 600, 460, kWidth - 600, 740, 3);
  for (int k = 0; k < 40; ++k)
    pen.segment(kWidth - 900 + 15 * k, 900 + 8 * std::sin(k), kWidth - 890 + 15 * k,
                900 + 8 * std::sin(k + 1), 1);
  return pen.take();
}

// A circuit: a grid of parts joined by orthogonal wires, junctions as dots.
std::vector<Primitive> schematic() {
  Pen pen(4044);
  pen.frame();
  const double wire = 1.5;
  const double x0 = 400, y0 = 400, dx = 360, dy = 300;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 8; ++j) {
      const double x = x0 + i * dx, y = y0 + j * dy;
      if (x > kWidth - 1700 && y > kHeight - 900) continue;
      switch (pen.below(4)) {
        case 0: {  // a resistor
          std::vector<Vec2> zig{{x, y}};
          for (int k = 0; k < 6; ++k) zig.push_back({x + 20 + 12 * k, y + (k % 2 ? 14 : -14)});
          zig.push_back({x + 100, y});
          pen.chain(std::move(zig), wire);
          break;
        }
        case 1:  // a capacitor
          pen.segment(x + 44, y - 30, x + 44, y + 30, 2.5);
          pen.segment(x + 56, y - 30, x + 56, y + 30, 2.5);
          pen.segment(x, y, x + 44, y, wire);
          pen.segment(x + 56, y, x + 100, y, wire);
          break;
        case 2: {  // a chip with pins
          pen.rectangle(x, y - 80, x + 120, y + 80, 2);
          for (int k = 0; k < 4; ++k) {
            const double py = y - 60 + 40 * k;
            pen.segment(x - 40, py, x, py, wire);
            pen.circle(x - 44, py, 4, 1);
          }
          pen.text(x + 20, y - 10, 14, 4);
          break;
        }
        default:  // a transistor
          pen.circle(x + 50, y, 40, 1.5);
          pen.segment(x + 35, y - 25, x + 35, y + 25, 3);
          pen.segment(x + 35, y - 8, x + 70, y - 35, wire);
          pen.segment(x + 35, y + 8, x + 70, y + 35, wire);
          break;
      }
      // Wires to the next part along and below, junctions where they meet.
      if (i < 9) pen.segment(x + 100, y, x + dx, y, wire);
      if (j < 7 && pen.below(2) == 0) {
        pen.segment(x + 100 + 40, y, x + 140, y + dy, wire);
        pen.dot(x + 140, y, pen.uniform(7, 10));
      }
      pen.text(x + 10, y + 40, pen.uniform(12, 20), 5);
    }
  // Dotted boundaries of the blocks: dots 4 px across, 12 px apart.
  for (int b = 0; b < 3; ++b) {
    const double bx = 330 + 1200 * b, by = 330, bw = 1100, bh = 2300;
    for (double t = 0; t < bw; t += 12) {
      pen.dot(bx + t, by, 4);
      pen.dot(bx + t, by + bh, 4);
    }
    for (double t = 0; t < bh; t += 12) {
      pen.dot(bx, by + t, 4);
      pen.dot(bx + bw, by + t, 4);
    }
  }
  // A bus of close parallel wires.
  for (int k = 0; k < 8; ++k) pen.segment(400, 2900 + 9 * k, 3000, 2900 + 9 * k, 1);
  return pen.take();
}

}  // namespace

std::vector<std::string> drawingNames() { return {"mechanical", "plan", "schematic"}; }

std::vector<Primitive> drawingPrimitives(const std::string& name) {
  if (name == "mechanical") return mechanical();
  if (name == "plan") return plan();
  if (name == "schematic") return schematic();
  return {};
}

}  // namespace rl::bench
