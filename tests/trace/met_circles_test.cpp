// Circles and arcs met by other strokes: a junction on a circle is passed
// through along the circle, so the circle stays one CIRCLE however small
// and whatever ends on it or crosses it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

Vec2 onCircle(Vec2 c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

struct MetCircle {
  const char* name;
  double radius;
  double pen;
  // Strokes from the circle outwards (ending on it), and lines through it.
  std::vector<double> spokes;
  std::vector<double> crossings;
};

std::vector<Primitive> drawing(const MetCircle& c, Vec2 centre) {
  std::vector<Primitive> all{{Circle{centre, c.radius}, c.pen}};
  for (const double a : c.spokes)
    all.push_back({Segment{onCircle(centre, c.radius, a), onCircle(centre, c.radius + 60, a)}, c.pen});
  for (const double a : c.crossings)
    all.push_back(
        {Segment{onCircle(centre, c.radius + 50, a), onCircle(centre, c.radius + 50, a + kPi)}, c.pen});
  return all;
}

TEST(MetCircles, StayOneCircleThroughTheirJunctions) {
  const MetCircle cases[] = {
      {"small, one spoke", 10.0, 4.0, {0.3}, {}},
      {"small heavy, one spoke", 11.5, 8.0, {1.2}, {}},
      {"small, two spokes", 12.0, 4.0, {0.2, 2.5}, {}},
      {"mid, four spokes", 30.0, 5.0, {0.1, 1.7, 3.2, 4.8}, {}},
      {"large, one spoke", 90.0, 8.0, {2.0}, {}},
      {"crossed through its centre", 20.0, 4.0, {}, {0.4}},
      {"crossed twice", 40.0, 3.0, {}, {0.3, 1.9}},
      {"thin, a spoke", 25.0, 2.0, {4.0}, {}},
      // A line through and one ending on it, square to each other.
      {"crossed, a spoke square to it", 19.7, 4.0, {kPi}, {kPi / 2}},
      {"crossed twice square, heavy", 17.5, 6.0, {}, {0.0, kPi / 2}},
  };
  const Vec2 centre{150.3, 150.6};
  for (const MetCircle& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Entity> entities = traceDrawing(300, 300, drawing(c, centre));
    const auto circles = only<CircleEntity>(entities);
    EXPECT_EQ(circles.size(), 1u) << c.name << ": " << describe(entities);
    if (circles.size() != 1) continue;
    EXPECT_NEAR(circles[0].centre.x, centre.x, 1.0) << c.name;
    EXPECT_NEAR(circles[0].centre.y, centre.y, 1.0) << c.name;
    EXPECT_NEAR(circles[0].radius, c.radius, 1.0) << c.name;
    // The other strokes stay straight lines of their own.
    EXPECT_EQ(only<LineEntity>(entities).size(), c.spokes.size() + c.crossings.size())
        << c.name << ": " << describe(entities);
  }
}

// A line ending on a circle at a glancing angle runs on nearly straight
// into one side of it; the circle's own sides continue one another better.
TEST(MetCircles, GlancingLinesLeaveTheCircleWhole) {
  struct Glancing {
    double radius, pen, degrees;
  };
  for (const Glancing& c : {Glancing{30.0, 4.0, 15.0}, Glancing{25.0, 5.0, 20.0}}) {
    const Vec2 centre{150.3, 150.6};
    const double at = 0.7, off = c.degrees * kPi / 180.0;
    const Vec2 foot = onCircle(centre, c.radius, at);
    // The tangent at the foot, turned outwards by the glancing angle.
    const double heading = at + kPi / 2 - off;
    const Vec2 far{foot.x - 90.0 * std::cos(heading), foot.y - 90.0 * std::sin(heading)};
    const std::vector<Primitive> drawing{{Circle{centre, c.radius}, c.pen}, {Segment{foot, far}, c.pen}};
    const std::vector<Entity> entities = traceDrawing(300, 300, drawing);
    EXPECT_EQ(only<CircleEntity>(entities).size(), 1u)
        << "r " << c.radius << " at " << c.degrees << " deg: " << describe(entities);
    EXPECT_EQ(only<LineEntity>(entities).size(), 1u)
        << "r " << c.radius << " at " << c.degrees << " deg: " << describe(entities);
  }
}

// Strokes meeting at a corner fit a circle near the junction too; they
// stay apart, each on its own line.
TEST(MetCircles, CornersJoinNoCircle) {
  for (const double pen : {2.8, 4.0, 8.0}) {
    const Vec2 a{60.3, 80.6}, b{200.3, 80.6}, c{200.3, 220.6}, out{250.3, 30.6};
    const std::vector<Primitive> drawing{{Segment{a, b}, pen}, {Segment{b, c}, pen}, {Segment{b, out}, pen}};
    const std::vector<Entity> entities = traceDrawing(300, 300, drawing);
    EXPECT_TRUE(only<ArcEntity>(entities).empty() && only<CircleEntity>(entities).empty())
        << "pen " << pen << ": " << describe(entities);
    bool diagonal = false;
    for (const LineEntity& line : only<LineEntity>(entities))
      diagonal = diagonal ||
                 (std::hypot(line.end.x - line.start.x, line.end.y - line.start.y) > 60 &&
                  std::abs(std::abs(line.end.x - line.start.x) - std::abs(line.end.y - line.start.y)) < 2);
    EXPECT_TRUE(diagonal) << "pen " << pen << ": " << describe(entities);
  }
}

}  // namespace
}  // namespace rl::testing
