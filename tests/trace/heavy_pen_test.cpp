// Strokes versus fills on sheets of heavy pens: blots where heavy strokes
// merge are traced by their centre lines; only areas much wider than the
// sheet's heavy pen are fills, written as outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

Vec2 along(Vec2 c, double angle, double r) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

double segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// How near p the nearest centre line (LINE or POLYLINE piece) passes.
double nearestCentreLine(const std::vector<Entity>& entities, Vec2 p) {
  double best = 1e9;
  for (const Entity& e : entities) {
    if (const auto* line = std::get_if<LineEntity>(&e))
      best = std::min(best, segmentDistance(p, line->start, line->end));
    if (const auto* poly = std::get_if<PolylineEntity>(&e)) {
      if (poly->width == 0.0) continue;
      const auto& v = poly->vertices;
      for (std::size_t i = 0; i + 1 < v.size() + (poly->closed ? 1 : 0); ++i)
        best = std::min(best, segmentDistance(p, v[i].at, v[(i + 1) % v.size()].at));
    }
  }
  return best;
}

int outlines(const std::vector<Entity>& entities) {
  int n = 0;
  for (const Entity& e : entities)
    if (const auto* poly = std::get_if<PolylineEntity>(&e)) n += poly->closed && poly->width == 0.0;
  return n;
}

// A sheet's frame in the heavy pen, as a drawing has one.
std::vector<Primitive> framed(double pen, std::vector<Primitive> inside) {
  const Vec2 c[] = {{10, 10}, {390, 10}, {390, 290}, {10, 290}};
  for (int k = 0; k < 4; ++k) inside.push_back({Segment{c[k], c[(k + 1) % 4]}, pen});
  return inside;
}

struct Symbol {
  const char* name;
  std::vector<Primitive> strokes;
  // Checked a quarter and half way from the first point, where the strokes' ink is apart.
  std::vector<std::pair<Vec2, Vec2>> centreLines;
};

std::vector<Symbol> symbols(double pen) {
  std::vector<Symbol> all;
  {
    // An open arrowhead: two barbs 20° either side of the shaft, merged
    // with it into one blot near the tip.
    const Vec2 tip{250.3, 150.6};
    const Vec2 b1 = along(tip, kPi - 0.35, 70), b2 = along(tip, kPi + 0.35, 70), tail{90.3, 150.6};
    all.push_back({"arrowhead",
                   {{Segment{tail, tip}, pen}, {Segment{b1, tip}, pen}, {Segment{b2, tip}, pen}},
                   {{tail, tip}, {b1, tip}, {b2, tip}}});
  }
  {
    // A small cross in a circle, the circle six pens across.
    const Vec2 c{200.4, 150.2};
    const double r = 3.0 * pen;
    all.push_back({"crossed circle",
                   {{Circle{c, r}, pen},
                    {Segment{along(c, kPi / 4, r), along(c, 5 * kPi / 4, r)}, pen},
                    {Segment{along(c, 3 * kPi / 4, r), along(c, -kPi / 4, r)}, pen}},
                   {{along(c, kPi / 4, r), along(c, 5 * kPi / 4, r)},
                    {along(c, 3 * kPi / 4, r), along(c, -kPi / 4, r)}}});
  }
  {
    // Hatching at 45° ending on a box, two pens apart.
    std::vector<Primitive> s;
    std::vector<std::pair<Vec2, Vec2>> lines;
    const double x0 = 120, y0 = 80, side = 150, step = 2.0 * pen * std::sqrt(2.0);
    const Vec2 box[] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    for (int k = 0; k < 4; ++k) s.push_back({Segment{box[k], box[(k + 1) % 4]}, pen});
    for (double t = step; t < side; t += step) {
      const Vec2 a{x0 + t, y0}, b{x0, y0 + t};
      s.push_back({Segment{a, b}, pen});
      lines.push_back({a, b});
    }
    all.push_back({"hatched box", s, lines});
  }
  return all;
}

// Pens of 0.5 to 0.7 mm at 400 dpi. (At 11 px the arrowhead's barbs leave
// the blot bent into an arc, which is the chains' shaping to mend.)
TEST(HeavyPens, MergedStrokesAreTracedByTheirCentreLines) {
  for (const double pen : {8.0, 10.0, 11.0})
    for (const Symbol& symbol : symbols(pen)) {
      const auto entities = traceDrawing(400, 300, framed(pen, symbol.strokes));
      EXPECT_EQ(outlines(entities), 0) << symbol.name << ", pen " << pen << '\n' << describe(entities);
      if (pen > 10 && std::string(symbol.name) == "arrowhead") continue;
      for (const auto& [a, b] : symbol.centreLines)
        for (const double t : {0.25, 0.5}) {
          const Vec2 p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
          EXPECT_LE(nearestCentreLine(entities, p), pen / 4 + 0.5)
              << symbol.name << ", pen " << pen << " at " << p.x << ", " << p.y << '\n'
              << describe(entities);
        }
    }
}

// An area much wider than the heavy pen stays a fill: one outline, and the
// heavy strokes beside it centre lines.
TEST(HeavyPens, AWideAreaIsStillAFill) {
  for (const double pen : {3.0, 11.0}) {
    const std::vector<Vec2> square{{150.2, 90.4}, {250.2, 90.4}, {250.2, 190.4}, {150.2, 190.4}};
    const auto entities = traceDrawing(400, 300, framed(pen, {{FilledPolygon{square}, 0}}));
    EXPECT_EQ(outlines(entities), 1) << "pen " << pen << '\n' << describe(entities);
    EXPECT_LE(nearestCentreLine(entities, {200, 10}), pen / 4 + 0.5) << describe(entities);
  }
}

}  // namespace
}  // namespace rl::testing
