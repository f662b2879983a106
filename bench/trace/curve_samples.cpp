#include "bench/trace/curve_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rl::bench {

namespace {

// A wild entity (a huge radius) is still measured, more coarsely.
constexpr double kMostSteps = 1 << 20;

// Rounds up so that samples are never further apart than kSampleStep below the cap: 3.2 px gives 7
// steps. The result is at least 1, because callers divide by it, and the cap is applied before the
// cast to int.
int steps(double length) {
  const double n = std::ceil(length / kSampleStep);
  return n >= 1 ? static_cast<int>(std::min(n, kMostSteps)) : 1;  // NaN too
}

// Gives n + 1 points with both ends included; a segment of no length gives the same point twice.
std::vector<Vec2> sampleSegment(Vec2 a, Vec2 b) {
  const int n = steps(std::hypot(b.x - a.x, b.y - a.y));
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
  return points;
}

// The sweep is signed: a negative one runs from start the other way. A full turn ends where it
// began, so the polyline closes by itself.
std::vector<Vec2> sampleArc(Vec2 centre, double radius, double start, double sweep) {
  const int n = steps(std::abs(sweep) * radius);
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = start + sweep * i / n;
    points.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
  }
  return points;
}

// Each side becomes a part of its own. Closing needs more than two points, as with two the closing
// side would only retrace the first. One point gives a single sample, none gives no parts.
Polylines samplePieces(const std::vector<Vec2>& points, bool closed) {
  Polylines parts;
  if (points.size() == 1) parts.push_back({points[0]});
  for (std::size_t i = 1; i < points.size(); ++i) parts.push_back(sampleSegment(points[i - 1], points[i]));
  if (closed && points.size() > 2) parts.push_back(sampleSegment(points.back(), points[0]));
  return parts;
}

std::vector<Vec2> sampleBulge(Vec2 a, Vec2 b, double bulge) {
  if (bulge == 0) return sampleSegment(a, b);
  const auto arc = bulgeArc(a, b, bulge);
  if (!arc) return {a};
  return sampleArc(arc->centre, arc->radius, arc->startAngle, arc->sweep);
}

// Joins the lambdas into one visitor whose overloads are chosen by the variant's alternative; an
// alternative that no lambda accepts fails to compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

std::optional<ArcEntity> bulgeArc(Vec2 a, Vec2 b, double bulge) {
  const double sweep = 4 * std::atan(bulge);
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (bulge == 0 || chord == 0) return std::nullopt;
  const double offset = chord / 2 / std::tan(sweep / 2);
  const Vec2 centre{(a.x + b.x) / 2 - dy / chord * offset, (a.y + b.y) / 2 + dx / chord * offset};
  const double radius = std::hypot(a.x - centre.x, a.y - centre.y);
  return ArcEntity{centre, radius, std::atan2(a.y - centre.y, a.x - centre.x), sweep};
}

// A filled polygon's outline is closed in any case, while a chain follows its own flag.
Polylines sampleShape(const testing::Shape& shape) {
  using namespace testing;
  constexpr double kTurn = 2 * std::numbers::pi;
  return std::visit(
      Overload{
          [](const Segment& s) { return Polylines{sampleSegment(s.a, s.b)}; },
          [](const Circle& c) { return Polylines{sampleArc(c.centre, c.radius, 0, kTurn)}; },
          [](const Arc& a) { return Polylines{sampleArc(a.centre, a.radius, a.startAngle, a.sweep)}; },
          [](const Chain& c) { return samplePieces(c.points, c.closed); },
          [](const FilledPolygon& f) { return samplePieces(f.outline, true); },
          [](const Dot& d) { return Polylines{{d.centre}}; },
      },
      shape);
}

Polylines sampleEntity(const Entity& entity) {
  constexpr double kTurn = 2 * std::numbers::pi;
  return std::visit(
      Overload{
          [](const LineEntity& l) { return Polylines{sampleSegment(l.start, l.end)}; },
          [](const ArcEntity& a) { return Polylines{sampleArc(a.centre, a.radius, a.startAngle, a.sweep)}; },
          [](const CircleEntity& c) { return Polylines{sampleArc(c.centre, c.radius, 0, kTurn)}; },
          [](const PolylineEntity& p) {
            Polylines parts;
            const auto& v = p.vertices;
            // A vertex's bulge belongs to the stretch that leaves it, towards the next vertex.
            for (std::size_t i = 0; i + 1 < v.size(); ++i)
              parts.push_back(sampleBulge(v[i].at, v[i + 1].at, v[i].bulge));
            // The last vertex's bulge shapes the closing stretch. Two vertices are enough here,
            // unlike in samplePieces, because two bulged stretches can enclose an area: two of
            // bulge 1 make a circle.
            if (p.closed && v.size() > 1) parts.push_back(sampleBulge(v.back().at, v[0].at, v.back().bulge));
            if (v.size() == 1) parts.push_back({v[0].at});
            return parts;
          },
          [](const PointEntity& p) { return Polylines{{p.at}}; },
      },
      entity);
}

Entity perfectEntity(const testing::Primitive& primitive) {
  using namespace testing;
  const double w = primitive.width;
  // Every bulge is 0, so all sides are straight. Chains keep the primitive's width; a filled
  // polygon becomes its closed outline with width 0.
  const auto polyline = [&](const std::vector<Vec2>& points, bool closed, double width) -> Entity {
    PolylineEntity p{{}, closed, width};
    for (const Vec2 at : points) p.vertices.push_back({at, 0.0});
    return p;
  };
  return std::visit(Overload{
                        [&](const Segment& s) -> Entity {
                          return LineEntity{s.a, s.b, w};
                        },
                        [&](const Circle& c) -> Entity {
                          return CircleEntity{c.centre, c.radius, w};
                        },
                        [&](const Arc& a) -> Entity {
                          return ArcEntity{a.centre, a.radius, a.startAngle, a.sweep, w};
                        },
                        [&](const Chain& c) { return polyline(c.points, c.closed, w); },
                        [&](const FilledPolygon& f) { return polyline(f.outline, true, 0); },
                        [&](const Dot& d) -> Entity {
                          return PointEntity{d.centre, w};
                        },
                    },
                    primitive.shape);
}

// Works on its own copy. Arc angles stay as they are, which is right for a positive scale only.
// The stroke width is not part of the shape, so the caller has to scale it too.
testing::Shape movedShape(testing::Shape shape, double scale, Vec2 offset) {
  using namespace testing;
  const auto move = [&](Vec2& p) { p = {scale * p.x + offset.x, scale * p.y + offset.y}; };
  std::visit(Overload{
                 [&](Segment& s) {
                   move(s.a);
                   move(s.b);
                 },
                 [&](Circle& c) {
                   move(c.centre);
                   c.radius *= scale;
                 },
                 [&](Arc& a) {
                   move(a.centre);
                   a.radius *= scale;
                 },
                 [&](Chain& c) {
                   for (Vec2& p : c.points) move(p);
                 },
                 [&](FilledPolygon& f) {
                   for (Vec2& p : f.outline) move(p);
                 },
                 [&](Dot& d) { move(d.centre); },
             },
             shape);
  return shape;
}

}  // namespace rl::bench
