// Where a fill's outline is written: on the centre curve of the stroke that
// bounds it (a solid dot, a filled triangle with a wire leaving it), and on
// the ink's edge where nothing says a stroke bounds it (a bare fill, one
// with sharp corners).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

double segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double ringDistance(Vec2 p, const std::vector<Vec2>& ring) {
  double best = 1e9;
  for (std::size_t i = 0; i < ring.size(); ++i)
    best = std::min(best, segmentDistance(p, ring[i], ring[(i + 1) % ring.size()]));
  return best;
}

std::vector<Vec2> regular(Vec2 c, double r, int sides, double turn = 0.3) {
  std::vector<Vec2> ring;
  for (int k = 0; k < sides; ++k)
    ring.push_back(
        {c.x + r * std::cos(turn + 2 * kPi * k / sides), c.y + r * std::sin(turn + 2 * kPi * k / sides)});
  return ring;
}

std::vector<Primitive> strokesAlong(const std::vector<Vec2>& ring, double pen) {
  std::vector<Primitive> strokes;
  for (std::size_t i = 0; i < ring.size(); ++i)
    strokes.push_back({Segment{ring[i], ring[(i + 1) % ring.size()]}, pen});
  return strokes;
}

struct FillCase {
  const char* name;
  std::vector<Primitive> drawing;
  std::vector<Vec2> expected;  // where the outline belongs, or on a stroke's centre line
  double leastPen = 0.0;       // tells the case only from this pen on
};

// How near p the outline belongs: the expected ring, or a stroke's centre
// line (the fill takes the ink of a stroke crossing it).
double offBy(Vec2 p, const FillCase& fill) {
  double best = ringDistance(p, fill.expected);
  for (const Primitive& prim : fill.drawing)
    if (!std::holds_alternative<FilledPolygon>(prim.shape))
      best = std::min(best, distanceToShape(prim.shape, p));
  return best;
}

std::vector<FillCase> cases(double pen) {
  std::vector<FillCase> all;
  const Vec2 c{100.3, 100.6};
  const std::vector<Vec2> disc = regular(c, 25, 96);
  const std::vector<Primitive> dot{{Circle{c, 25}, pen}, {FilledPolygon{disc}, 0}};
  {
    // A solid dot, a circle with its inside filled, where wires join: the circle.
    std::vector<Primitive> d = dot;
    d.push_back({Segment{{c.x + 25, c.y}, {190, c.y}}, pen});
    d.push_back({Segment{{c.x, c.y + 25}, {c.x, 190}}, pen});
    all.push_back({"solid dot, wires joining", d, disc});
  }
  {
    // Such a dot that nothing touches, in a symbol of the same pen.
    std::vector<Primitive> d = dot;
    d.push_back({Segment{{20.5, 160.5}, {180.5, 160.5}}, pen});
    all.push_back({"solid dot, a stroke near", d, disc});
  }
  {
    // A disc alone says nothing of a pen: its edge.
    const std::vector<Vec2> edge = regular(c, 25 + pen / 2, 96);
    all.push_back({"solid dot alone", dot, edge});
  }
  {
    // A diode's triangle drawn and filled, a wire through it: the triangle.
    const std::vector<Vec2> triangle{{70.4, 60.2}, {70.4, 140.2}, {130.4, 100.2}};
    std::vector<Primitive> d = strokesAlong(triangle, pen);
    d.push_back({FilledPolygon{triangle}, 0});
    d.push_back({Segment{{20.4, 100.2}, {180.4, 100.2}}, pen});
    d.push_back({Segment{{130.4, 60.2}, {130.4, 140.2}}, pen});
    all.push_back({"bounded triangle", d, triangle});
  }
  {
    // A fill of its own, nothing drawn round it: its edge.
    const std::vector<Vec2> pentagon = regular(c, 40, 5);
    all.push_back({"bare pentagon", {{FilledPolygon{pentagon}, 0}}, pentagon});
  }
  {
    // A bare square a wire leaves: its corners, sharper than a pen of 8 px
    // draws, keep it at its edge (a thinner pen's rounding is within a pixel).
    const std::vector<Vec2> square{{70.2, 70.7}, {130.2, 70.7}, {130.2, 130.7}, {70.2, 130.7}};
    all.push_back({"bare square, wire leaving",
                   {{FilledPolygon{square}, 0}, {Segment{{130.2, 100.7}, {190.2, 100.7}}, pen}},
                   square,
                   8.0});
  }
  return all;
}

TEST(FillOutlines, RunOnTheBoundingStrokesCentreOrTheBareEdge) {
  for (const double pen : {4.0, 6.0, 8.0})
    for (const FillCase& fill : cases(pen)) {
      if (pen < fill.leastPen) continue;
      const auto entities = traceDrawing(200, 200, fill.drawing);
      std::vector<PolylineEntity> outlines;
      for (const PolylineEntity& p : only<PolylineEntity>(entities))
        if (p.closed && p.width == 0.0) outlines.push_back(p);
      ASSERT_EQ(outlines.size(), 1u) << fill.name << ", pen " << pen << '\n' << describe(entities);
      // A fill's outline is right within 1 px; half the pen off is the
      // fault. Where a stroke leaves, the outline crosses its ink.
      const auto& v = outlines[0].vertices;
      int samples = 0, near = 0;
      for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec2 a = v[i].at, b = v[(i + 1) % v.size()].at;
        const int steps = std::max(1, static_cast<int>(2 * std::hypot(b.x - a.x, b.y - a.y)));
        for (int k = 0; k < steps; ++k) {
          ++samples;
          near += offBy({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps}, fill) <= 1.0;
        }
      }
      EXPECT_GE(near, 0.9 * samples) << fill.name << ", pen " << pen << '\n' << describe(entities);
    }
}

}  // namespace
}  // namespace rl::testing
