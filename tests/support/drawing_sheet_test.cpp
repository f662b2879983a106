// The exact drawings the tracer is measured on: every pixel's ink against
// the rule, worked out by hand or by brute force.
#include "tests/support/drawing_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

// Columns of ink in row y, as first..last; "" when none, "gap" when not one run.
std::string inkSpan(const BitSheet& sheet, int y) {
  int first = -1;
  int last = -1;
  for (int x = 0; x < sheet.width(); ++x)
    if (sheet.get(x, y)) {
      if (first < 0)
        first = x;
      else if (last != x - 1)
        return "gap";
      last = x;
    }
  return first < 0 ? "" : std::to_string(first) + ".." + std::to_string(last);
}

struct StrokeRows {
  double y;
  double width;
  std::vector<std::string> spans;  // rows 8 to 13; every other row is white
};

TEST(DrawingSheet, HorizontalSegmentCoversTheRowsWithinHalfItsWidth) {
  // The segment runs from x = 5 to 20; its round ends reach past them only
  // on the rows near its centre line.
  const StrokeRows cases[] = {
      {10, 1, {"", "", "5..20", "", "", ""}},
      {10, 2, {"", "5..20", "4..21", "5..20", "", ""}},  // rows at exactly 1 px are ink
      {10, 3, {"", "4..21", "4..21", "4..21", "", ""}},  // three rows
      {10.5, 3, {"", "5..20", "4..21", "4..21", "5..20", ""}},
      {10.5, 2, {"", "", "5..20", "5..20", "", ""}},
      {10, 5, {"4..21", "3..22", "3..22", "3..22", "4..21", ""}},
  };
  for (const StrokeRows& c : cases) {
    SCOPED_TRACE("y " + std::to_string(c.y) + " width " + std::to_string(c.width));
    const BitSheet sheet = renderSheet(40, 24, {{Segment{{5, c.y}, {20, c.y}}, c.width}});
    for (int y = 0; y < sheet.height(); ++y)
      EXPECT_EQ(inkSpan(sheet, y), y >= 8 && y <= 13 ? c.spans[y - 8] : "") << "row " << y;
  }
}

// Distance to a curve by its points every 0.005 px, worked out without the
// library's geometry; only the sign of the distance less h counts past
// h + 0.5 px. Every 100th point first: those are at most 0.5 px apart.
double sampledDistance(const std::vector<Vec2>& points, Vec2 p, double h) {
  const auto nearest = [&](std::size_t step) {
    double best = INFINITY;
    for (std::size_t i = 0; i < points.size(); i += step)
      best = std::min(best, std::hypot(p.x - points[i].x, p.y - points[i].y));
    return best;
  };
  const double coarse = nearest(100);
  return coarse > h + 1 ? coarse : nearest(1);
}

std::vector<Vec2> alongArc(Vec2 c, double r, double start, double sweep) {
  std::vector<Vec2> points;
  const int n = static_cast<int>(std::abs(sweep) * r / 0.005) + 1;
  for (int i = 0; i <= n; ++i) {
    const double t = start + sweep * i / n;
    points.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return points;
}

std::vector<Vec2> alongSegments(const std::vector<Vec2>& corners) {
  std::vector<Vec2> points;
  for (std::size_t k = 1; k < corners.size(); ++k) {
    const Vec2 a = corners[k - 1];
    const Vec2 b = corners[k];
    const int n = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 0.005) + 1;
    for (int i = 0; i <= n; ++i) points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
  }
  return points;
}

struct CurveCase {
  const char* name;
  Primitive primitive;
  std::vector<Vec2> curve;  // the centre curve, densely
};

// Pixels within 0.01 px of the edge of the ink are left out: the sampled
// distance is only that close.
TEST(DrawingSheet, CurvedAndSlantedInkMatchesBruteForceDistance) {
  const Vec2 c{30.4, 29.7};
  const std::vector<Vec2> zigzag = {{4, 50}, {30, 8}, {33, 52}, {55, 20}};
  const std::vector<Vec2> triangle = {{6, 6}, {52, 14}, {20, 50}, {6, 6}};
  const Chain open{zigzag, false};
  const Chain closed{{triangle.begin(), triangle.end() - 1}, true};
  const std::vector<CurveCase> cases = {
      {"circle", {Circle{c, 20.3}, 2.5}, alongArc(c, 20.3, 0, 2 * kPi)},
      {"thin circle", {Circle{c, 8}, 1}, alongArc(c, 8, 0, 2 * kPi)},
      {"arc across the angle pi", {Arc{c, 18, 2.5, 2.0}, 3}, alongArc(c, 18, 2.5, 2.0)},
      {"arc of negative sweep", {Arc{c, 22, 0.3, -4.5}, 5}, alongArc(c, 22, 0.3, -4.5)},
      {"slanted segment",
       {Segment{{3.2, 50.1}, {57.6, 41.3}}, 2},
       alongSegments({{3.2, 50.1}, {57.6, 41.3}})},
      {"chain", {open, 3}, alongSegments(zigzag)},
      {"closed chain", {closed, 1.5}, alongSegments(triangle)},
  };
  for (const CurveCase& k : cases) {
    SCOPED_TRACE(k.name);
    const BitSheet sheet = renderSheet(62, 60, {k.primitive});
    int ink = 0;
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x) {
        const double h = k.primitive.width / 2;
        const double margin = sampledDistance(k.curve, {double(x), double(y)}, h) - h;
        if (std::abs(margin) < 0.01) continue;
        EXPECT_EQ(sheet.get(x, y), margin < 0) << "pixel " << x << ", " << y;
        EXPECT_EQ(isInk(k.primitive, {double(x), double(y)}), margin < 0) << "pixel " << x << ", " << y;
        ink += margin < 0;
      }
    EXPECT_GT(ink, 0);
  }
}

struct CountCase {
  const char* name;
  Primitive primitive;
  std::int64_t pixels;
};

TEST(DrawingSheet, DotsAndFilledPolygonsInkTheCountedPixels) {
  const std::vector<Vec2> square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  // An L: the square less its top right quarter (x > 15, y < 15).
  const std::vector<Vec2> ell = {{10, 10}, {15, 10}, {15, 15}, {20, 15}, {20, 20}, {10, 20}};
  const CountCase cases[] = {
      {"dot of 1 px on a pixel", {Dot{{10, 10}}, 1}, 1},
      {"dot of 1 px between pixels", {Dot{{10.5, 10.5}}, 1}, 0},
      {"dot of sqrt 2 between pixels", {Dot{{10.5, 10.5}}, std::sqrt(2.0)}, 4},
      {"dot of 5 px", {Dot{{10, 10}}, 5}, 21},  // 5 x 5 less the corners at sqrt 8
      {"square, edges included", {FilledPolygon{square}, 0}, 11 * 11},
      {"square widened by 1", {FilledPolygon{square}, 2}, 13 * 13 - 4},  // corners at sqrt 2
      {"L", {FilledPolygon{ell}, 0}, 11 * 11 - 5 * 5},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BitSheet sheet = renderSheet(31, 30, {c.primitive});
    EXPECT_EQ(sheet.inkCount(), c.pixels);
    for (int y = 0; y < sheet.height(); ++y)
      for (int x = 0; x < sheet.width(); ++x)
        EXPECT_EQ(sheet.get(x, y), isInk(c.primitive, {double(x), double(y)})) << "pixel " << x << ", " << y;
  }
}

TEST(DrawingSheet, InkOffTheSheetIsClippedAndRowsEndAtTheHeight) {
  // A circle larger than the sheet, on a width that leaves part of a word.
  const BitSheet sheet = renderSheet(70, 5, {{Circle{{35, 40}, 38}, 3}, {Segment{{-10, 2}, {90, 2}}, 1}});
  auto rows = sheetRows(sheet);
  ASSERT_EQ(rows->width(), 70);
  ASSERT_EQ(rows->height(), 5);
  for (int y = 0; y < 5; ++y) {
    const InkWord* row = rows->next();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[1] >> 6, 0u) << "ink past the width in row " << y;
    for (int x = 0; x < 70; ++x)
      EXPECT_EQ((row[x / 64] >> (x % 64)) & 1, sheet.get(x, y) ? 1u : 0u) << "pixel " << x << ", " << y;
  }
  EXPECT_EQ(inkSpan(sheet, 2), "0..69");
  EXPECT_EQ(rows->next(), nullptr);
}

}  // namespace
}  // namespace rl::testing
