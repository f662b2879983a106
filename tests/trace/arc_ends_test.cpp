// Arcs whose ends meet other strokes: an arc that runs into a straight
// stroke tangentially ends at the tangent point, though the skeleton joins
// the two strokes well short of it, where their inks part by a width; an
// arc that meets a stroke at an angle ends where it did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

struct ArcEnds {
  const char* name;
  Arc arc;
  std::vector<Segment> lines;
};

Vec2 onCircle(Vec2 c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

// The angle of p about c, apart from `angle`, in (−π, π].
double apart(Vec2 c, Vec2 p, double angle) {
  return std::remainder(std::atan2(p.y - c.y, p.x - c.x) - angle, 2 * kPi);
}

TEST(ArcEnds, EndAtTheTangentPointOrWhereTheyMeet) {
  const Vec2 c{130, 110};
  const std::vector<ArcEnds> cases{
      // A connector's half circle between two lines that run on through its ends.
      {"half circle tangent to two lines",
       {c, 50, -kPi / 2, kPi},
       {{{20, 60}, {230, 60}}, {{20, 160}, {230, 160}}}},
      {"quarter circle tangent to a line at one end", {c, 70, -kPi / 2, kPi / 2}, {{{20, 40}, {230, 40}}}},
      // A door's swing, meeting the wall at right angles.
      {"quarter circle ending on a line across it", {c, 70, -kPi / 2, kPi / 2}, {{{200, 20}, {200, 200}}}},
  };
  for (const double pen : {4.0, 6.0}) {
    for (const ArcEnds& k : cases) {
      std::vector<Primitive> drawing{{k.arc, pen}};
      for (const Segment& s : k.lines) drawing.push_back({s, pen});
      const auto entities = traceDrawing(260, 220, drawing);
      // The arc is the entity of its radius, an ARC or a polyline's bulge piece.
      std::vector<std::pair<Vec2, Vec2>> ends;
      for (const ArcEntity& a : only<ArcEntity>(entities))
        if (std::abs(a.radius - k.arc.radius) <= 0.5 + pen / 4)
          ends.push_back({onCircle(a.centre, a.radius, a.startAngle),
                          onCircle(a.centre, a.radius, a.startAngle + a.sweep)});
      for (const PolylineEntity& p : only<PolylineEntity>(entities))
        for (std::size_t i = 0; i + 1 < p.vertices.size(); ++i)
          if (p.vertices[i].bulge != 0.0) ends.push_back({p.vertices[i].at, p.vertices[i + 1].at});
      ASSERT_EQ(ends.size(), 1u) << k.name << ", pen " << pen << '\n' << describe(entities);
      const double allowed = 2 * kPi / 180 + (pen / 2 + 1) / k.arc.radius;
      const double from = k.arc.startAngle, to = k.arc.startAngle + k.arc.sweep;
      const auto [a, b] = ends[0];
      const double off = std::min(std::max(std::abs(apart(c, a, from)), std::abs(apart(c, b, to))),
                                  std::max(std::abs(apart(c, a, to)), std::abs(apart(c, b, from))));
      EXPECT_LE(off, allowed) << k.name << ", pen " << pen << '\n' << describe(entities);
    }
  }
}

}  // namespace
}  // namespace rl::testing
