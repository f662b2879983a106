// Writes a synthetic A0 drawing scan, 14032 × 19866 pixels (400 dpi), bilevel
// with about 5 % ink: straight lines of several widths, circles, text-like
// strokes and light speckle. Output: <dir>/a0_scan.tif (CCITT G4,
// min-is-white like a scanner) and <dir>/a0_scan.pbm. Deterministic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bilevel_sheet.h"

namespace {

constexpr int kWidth = 14032;
constexpr int kHeight = 19866;

using Sheet = rl::bench::BilevelSheet;

// All shapes draw from one generator with a fixed seed, so adding, removing or reordering a draw
// changes everything that comes after it.
void draw(Sheet& s) {
  std::mt19937 rng(20240601);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  // Border and title block.
  for (int i = 0; i < 12; ++i) {
    // Twelve one-pixel frames, each a pixel further in, make a border 12 pixels thick. At i = 0
    // the left side is column 200 and the right one column 13831, which leaves 200 blank columns
    // on either side.
    s.rect(200 + i, 200, 201 + i, kHeight - 200);
    s.rect(kWidth - 201 - i, 200, kWidth - 200 - i, kHeight - 200);
    s.rect(200, 200 + i, kWidth - 200, 201 + i);
    s.rect(200, kHeight - 201 - i, kWidth - 200, kHeight - 200 - i);
  }
  // A grid of thin lines, then long lines of widths 1 to 12.
  for (int x = 600; x < kWidth - 400; x += 700) s.line(x, 400, x, kHeight - 400, 1);
  for (int y = 600; y < kHeight - 400; y += 700) s.line(400, y, kWidth - 400, y, 1);
  for (int i = 0; i < 500; ++i) {
    // 1 and 2 stand twice in the list, so about half of the lines are thin.
    const double width = std::vector<double>{1, 1, 2, 2, 3, 4, 6, 8}[rng() % 8];
    const double x0 = uniform(400, kWidth - 400);
    const double y0 = uniform(400, kHeight - 400);
    // About a third of the lines slant freely; the rest split evenly into horizontal and vertical
    // ones, cut off 400 pixels before the far edge.
    if (rng() % 3 == 0)
      s.line(x0, y0, uniform(400, kWidth - 400), uniform(400, kHeight - 400), width);
    else if (rng() % 2)
      s.line(x0, y0, std::min(kWidth - 400.0, x0 + uniform(200, 6000)), y0, width);
    else
      s.line(x0, y0, x0, std::min(kHeight - 400.0, y0 + uniform(200, 6000)), width);
  }
  // A radius of up to 1500 around a centre as near as 600 to the edge can leave the sheet; set
  // drops that part.
  for (int i = 0; i < 250; ++i)
    s.circle(uniform(600, kWidth - 600), uniform(600, kHeight - 600), uniform(20, 1500), 1 + rng() % 4);
  // Text-like strokes: blocks of small glyphs of a few strokes each.
  for (int block = 0; block < 80; ++block) {
    const double bx = uniform(500, kWidth - 3000);
    const double by = uniform(500, kHeight - 800);
    const double size = uniform(30, 90);
    const int lines = 1 + int(rng() % 6);
    // At most 49 glyphs, 0.8 × size apart: at size 90 they span about 3500 pixels, so a block near
    // the right edge can be cut off by set.
    const int glyphs = 10 + int(rng() % 40);
    for (int l = 0; l < lines; ++l)
      for (int g = 0; g < glyphs; ++g) {
        const double gx = bx + g * size * 0.8;
        const double gy = by + l * size * 1.6;
        // Three random strokes in a box 0.6 × size wide and size high. Their width, size / 12, is
        // at least 2.5, so line stamps discs here.
        for (int k = 0; k < 3; ++k)
          s.line(gx + uniform(0, size * 0.6), gy + uniform(0, size), gx + uniform(0, size * 0.6),
                 gy + uniform(0, size), size / 12);
      }
  }
  // Filled areas (hatched regions, solid marks), then speckle.
  for (int i = 0; i < 20; ++i) {
    const int x = int(uniform(500, kWidth - 1500));
    const int y = int(uniform(500, kHeight - 1500));
    const int w = int(uniform(100, 1000));
    const int h = int(uniform(100, 1000));
    // Either solid or hatched. Each hatch line joins the points whose offsets from the corner add
    // up to d, cut to the box: with w = h = 100, d = 150 runs from (50, 100) to (100, 50).
    if (rng() % 2)
      s.rect(x, y, x + w, y + h);
    else
      for (int d = 0; d < w + h; d += 24)
        s.line(x + std::max(0, d - h), y + std::min(d, h), x + std::min(d, w), y + std::max(0, d - w), 3);
  }
  // Repeats and hits on existing ink add nothing, so speckle adds at most about 0.1 % ink.
  for (int i = 0; i < 300000; ++i) s.set(int(rng() % kWidth), int(rng() % kHeight));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp";
  Sheet sheet(kWidth, kHeight);
  draw(sheet);
  std::printf("A0 scan %d x %d, ink %.2f %%\n", kWidth, kHeight, 100 * sheet.inkShare());
  if (!rl::bench::writeG4Tiff(sheet, dir + "/a0_scan.tif", 400.0f) ||
      !rl::bench::writePbm(sheet, dir + "/a0_scan.pbm")) {
    std::fprintf(stderr, "cannot write into %s\n", dir.c_str());
    return 1;
  }
  std::printf("wrote %s/a0_scan.tif and %s/a0_scan.pbm\n", dir.c_str(), dir.c_str());
  return 0;
}
