#include "trace/chain_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

double tau(double width) { return std::max(1.0, width / 4.0); }
double gap(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vec2 at(Vec2 c, double r, double degrees) {
  return {c.x + r * std::cos(degrees * kPi / 180.0), c.y + r * std::sin(degrees * kPi / 180.0)};
}
Arc arc(Vec2 c, double r, double fromDegrees, double sweepDegrees) {
  return {c, r, fromDegrees * kPi / 180.0, sweepDegrees * kPi / 180.0};
}

// Points every ~0.25 px along a stretch of a polyline: straight, or the arc
// of sweep 4 atan(bulge), its middle off the chord's by bulge · chord / 2 to
// the side a positive sweep (from +x towards +y) turns away from.
std::vector<Vec2> stretchPoints(Vec2 a, Vec2 b, double bulge) {
  const double chord = gap(a, b);
  const int n = std::max(2, static_cast<int>(chord * 4));
  std::vector<Vec2> points;
  if (bulge == 0.0) {
    for (int i = 0; i <= n; ++i) points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
    return points;
  }
  const double sweep = 4.0 * std::atan(bulge);
  const double radius = chord / (2.0 * std::sin(std::abs(sweep) / 2.0));
  const Vec2 u{(b.x - a.x) / chord, (b.y - a.y) / chord}, normal{-u.y, u.x};
  const Vec2 middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const double sagitta = bulge * chord / 2.0;
  const Vec2 top{middle.x - sagitta * normal.x, middle.y - sagitta * normal.y};
  const Vec2 towards{middle.x - top.x, middle.y - top.y};
  const double away = std::hypot(towards.x, towards.y);
  const Vec2 centre{top.x + radius * towards.x / away, top.y + radius * towards.y / away};
  const double from = std::atan2(a.y - centre.y, a.x - centre.x);
  const int m = std::max(8, static_cast<int>(std::abs(sweep) * radius * 4));
  for (int i = 0; i <= m; ++i) points.push_back(at(centre, radius, (from + sweep * i / m) * 180.0 / kPi));
  return points;
}

// Every entity's centre curve as points, and its stretches' kinds in order:
// L a line, A an arc (a bulge piece, or an ARC), C a circle, P a point.
struct Traced {
  std::vector<Vec2> points;
  std::vector<std::string> kinds;  // by entity
  bool endsMatch = true;           // every bulge arc ends on its next vertex
};

Traced traced(const std::vector<Entity>& entities) {
  Traced t;
  for (const Entity& e : entities) {
    std::string kind;
    if (const auto* line = std::get_if<LineEntity>(&e)) {
      kind = "L";
      const auto p = stretchPoints(line->start, line->end, 0.0);
      t.points.insert(t.points.end(), p.begin(), p.end());
    } else if (const auto* a = std::get_if<ArcEntity>(&e)) {
      kind = "A";
      for (int i = 0; i <= 400; ++i)
        t.points.push_back(at(a->centre, a->radius, (a->startAngle + a->sweep * i / 400) * 180.0 / kPi));
    } else if (const auto* c = std::get_if<CircleEntity>(&e)) {
      kind = "C";
      for (int i = 0; i < 400; ++i) t.points.push_back(at(c->centre, c->radius, i * 0.9));
    } else if (const auto* poly = std::get_if<PolylineEntity>(&e)) {
      const auto& v = poly->vertices;
      const std::size_t stretches = poly->closed ? v.size() : v.size() - 1;
      for (std::size_t i = 0; i < stretches; ++i) {
        const Vec2 to = v[(i + 1) % v.size()].at;
        kind += v[i].bulge == 0.0 ? 'L' : 'A';
        const auto p = stretchPoints(v[i].at, to, v[i].bulge);
        if (gap(p.back(), to) > 1e-6) t.endsMatch = false;
        t.points.insert(t.points.end(), p.begin(), p.end());
      }
    } else {
      kind = "P";
    }
    t.kinds.push_back(kind);
  }
  return t;
}

// Whether `kinds` is `ring` read from some start (a closed polyline may start anywhere).
bool sameRing(const std::string& kinds, const std::string& ring) {
  if (kinds.size() != ring.size()) return false;
  const std::string twice = ring + ring;
  return twice.find(kinds) != std::string::npos;
}

// Points every ~0.25 px along the drawn centre curves.
std::vector<Vec2> drawnPoints(const std::vector<Primitive>& drawing) {
  std::vector<Vec2> points;
  for (const Primitive& p : drawing) {
    if (const auto* s = std::get_if<Segment>(&p.shape)) {
      const auto q = stretchPoints(s->a, s->b, 0.0);
      points.insert(points.end(), q.begin(), q.end());
    } else if (const auto* a = std::get_if<Arc>(&p.shape)) {
      const int n = static_cast<int>(std::abs(a->sweep) * a->radius * 4) + 8;
      for (int i = 0; i <= n; ++i)
        points.push_back(at(a->centre, a->radius, (a->startAngle + a->sweep * i / n) * 180.0 / kPi));
    } else if (const auto* c = std::get_if<Chain>(&p.shape)) {
      const std::size_t n = c->points.size();
      for (std::size_t i = 0; i + (c->closed ? 0 : 1) < n; ++i) {
        const auto q = stretchPoints(c->points[i], c->points[(i + 1) % n], 0.0);
        points.insert(points.end(), q.begin(), q.end());
      }
    }
  }
  return points;
}

double farthest(const std::vector<Vec2>& from, const std::vector<Vec2>& to) {
  double worst = 0.0;
  for (const Vec2 p : from) {
    double nearest = INFINITY;
    for (const Vec2 q : to) nearest = std::min(nearest, gap(p, q));
    worst = std::max(worst, nearest);
  }
  return worst;
}

struct PiecesCase {
  const char* name;
  std::vector<Primitive> drawing;  // widths set by the test
  std::vector<std::string> kinds;  // by entity, in any order; a closed polyline's from any start
  std::vector<Vec2> corners;       // where a vertex must lie
  std::vector<Vec2> tangents;      // where a line and an arc meet smoothly: a vertex, less sharply placed
};

std::vector<PiecesCase> piecesCases() {
  const Vec2 hinge{40, 160};
  return {
      {"line tangent into an arc",
       {{Segment{{30, 150}, {120, 150}}}, {arc({120, 90}, 60, 90, -90)}},
       {"LA"},
       {},
       {{120, 150}}},
      // The leaf meets the swing at a corner; both end on the wall.
      {"door swing",
       {{Segment{{10, 160}, {200, 160}}}, {Segment{hinge, {40, 40}}}, {arc(hinge, 120, -90, 90)}},
       {"L", "LA"},
       {{40, 40}}},
      {"fillet",
       {{Segment{{30, 40}, {30, 120}}}, {arc({60, 120}, 30, 180, -90)}, {Segment{{60, 150}, {170, 150}}}},
       {"LAL"},
       {},
       {{30, 120}, {60, 150}}},
      {"slot",
       {{Segment{{70, 50}, {170, 50}}},
        {arc({170, 80}, 30, -90, 180)},
        {Segment{{170, 110}, {70, 110}}},
        {arc({70, 80}, 30, 90, 180)}},
       {"LALA"},
       {},
       {{170, 50}, {170, 110}, {70, 110}, {70, 50}}},
      {"rounded rectangle",
       {{Segment{{50, 30}, {210, 30}}},
        {arc({210, 50}, 20, -90, 90)},
        {Segment{{230, 50}, {230, 130}}},
        {arc({210, 130}, 20, 0, 90)},
        {Segment{{210, 150}, {50, 150}}},
        {arc({50, 130}, 20, 90, 90)},
        {Segment{{30, 130}, {30, 50}}},
        {arc({50, 50}, 20, 180, 90)}},
       {"LALALALA"},
       {},
       {{210, 30}, {230, 50}, {230, 130}, {210, 150}, {50, 150}, {30, 130}, {30, 50}, {50, 30}}},
      // An arc whose both ends stand on a line that runs on through them.
      {"arch on a line", {{Segment{{20, 150}, {220, 150}}}, {arc({120, 150}, 70, 180, 180)}}, {"L", "A"}, {}},
      {"line into an arc at a corner",
       {{Segment{{30, 40}, {100, 110}}}, {arc({160, 110}, 60, 180, -120)}},
       {"LA"},
       {{100, 110}}},
  };
}

class ChainPieces : public ::testing::TestWithParam<double> {};

// Each drawing, at each width: the entities and the kinds of their pieces,
// within tau of the drawn centre curves both ways, every corner a vertex.
TEST_P(ChainPieces, SplitWhereTheGeometryChanges) {
  const double width = GetParam();
  for (PiecesCase c : piecesCases()) {
    for (Primitive& p : c.drawing) p.width = width;
    const auto entities = traceDrawing(260, 200, c.drawing);
    const Traced t = traced(entities);
    std::vector<std::string> kinds = t.kinds, expected = c.kinds;
    std::sort(kinds.begin(), kinds.end());
    std::sort(expected.begin(), expected.end());
    bool same = kinds.size() == expected.size();
    for (std::size_t i = 0; same && i < kinds.size(); ++i) same = sameRing(kinds[i], expected[i]);
    EXPECT_TRUE(same) << c.name << ", width " << width << ": " << ::testing::PrintToString(t.kinds) << '\n'
                      << describe(entities);
    EXPECT_TRUE(t.endsMatch) << c.name;
    const double slack = tau(width) + 0.5;
    EXPECT_LE(farthest(t.points, drawnPoints(c.drawing)), slack) << c.name << ", width " << width << '\n'
                                                                 << describe(entities);
    // The drawing's free ends are looked at by the line tests.
    EXPECT_LE(farthest(drawnPoints(c.drawing), t.points), slack + width / 2.0 + 1.0)
        << c.name << ", width " << width << '\n'
        << describe(entities);
    for (const Vec2 corner : c.corners) {
      double nearest = INFINITY;
      for (const Entity& e : entities)
        if (const auto* poly = std::get_if<PolylineEntity>(&e))
          for (const PolylineVertex& v : poly->vertices) nearest = std::min(nearest, gap(v.at, corner));
      EXPECT_LE(nearest, 0.5 + width / 8.0) << c.name << ", width " << width << '\n' << describe(entities);
    }
    // A line runs on into a tangent arc within the tolerance for a while;
    // the pieces meet at the tangent point all the same.
    for (const Vec2 tangent : c.tangents) {
      double nearest = INFINITY;
      for (const Entity& e : entities)
        if (const auto* poly = std::get_if<PolylineEntity>(&e))
          for (const PolylineVertex& v : poly->vertices) nearest = std::min(nearest, gap(v.at, tangent));
      EXPECT_LE(nearest, 1.0 + width / 2.0)
          << c.name << ", width " << width << " at " << tangent.x << ", " << tangent.y << '\n'
          << describe(entities);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, ChainPieces, ::testing::Values(1.0, 3.0, 5.0));

// Lines running on from a half circle's ends at right angles: the whole
// half circle is one bulge, its ends at the corners, however heavy the pen
// that rounds the corners off (a short line down the arc's flat end, or a
// corner not taken back because the arc's far end lies beyond the line).
TEST(ChainPieces, HalfCircleEndsAtItsCornersWithLines) {
  const Vec2 left{70, 80}, right{190, 80};
  for (const double width : {3.0, 6.0, 8.0}) {
    const std::vector<Primitive> drawing{{Segment{{20, 80}, left}, width},
                                         {arc({130, 80}, 60, 180, -180), width},
                                         {Segment{right, {240, 80}}, width}};
    const auto entities = traceDrawing(260, 200, drawing);
    const auto polylines = only<PolylineEntity>(entities);
    ASSERT_EQ(polylines.size(), 1u) << "width " << width << ": " << describe(entities);
    const auto& v = polylines[0].vertices;
    ASSERT_EQ(v.size(), 4u) << "width " << width << ": " << describe(entities);
    EXPECT_LE(gap(v[1].at, left), 0.5 + width / 8.0) << "width " << width << ": " << describe(entities);
    EXPECT_LE(gap(v[2].at, right), 0.5 + width / 8.0) << "width " << width << ": " << describe(entities);
    EXPECT_NEAR(std::abs(v[1].bulge), 1.0, 0.05) << "width " << width << ": " << describe(entities);
  }
}

// An ellipse, which R12 cannot hold, is arcs (bulges) within tau: fewer
// pieces than the chords that would follow it as closely.
TEST(FreeCurves, EllipseIsOneClosedPolylineOfArcs) {
  for (const double width : {1.0, 3.0, 5.0}) {
    Chain ellipse{{}, true};
    for (int i = 0; i < 720; ++i) {
      const double t = i * kPi / 360.0;
      ellipse.points.push_back({130 + 100 * std::cos(t), 90 + 50 * std::sin(t)});
    }
    const std::vector<Primitive> drawing{{ellipse, width}};
    const auto entities = traceDrawing(260, 180, drawing);
    const auto polylines = only<PolylineEntity>(entities);
    ASSERT_EQ(entities.size(), 1u) << describe(entities);
    ASSERT_EQ(polylines.size(), 1u) << describe(entities);
    EXPECT_TRUE(polylines[0].closed);
    const Traced t = traced(entities);
    const std::string& kinds = t.kinds[0];
    EXPECT_LE(kinds.size(), 12u) << describe(entities);
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), 'A'), static_cast<std::ptrdiff_t>(kinds.size()) - 2)
        << kinds;
    EXPECT_TRUE(t.endsMatch);
    EXPECT_LE(farthest(t.points, drawnPoints(drawing)), tau(width) + 0.5) << describe(entities);
    EXPECT_LE(farthest(drawnPoints(drawing), t.points), tau(width) + 0.5) << describe(entities);
  }
}

// A sheet's frame (A1's border at 400 dpi), slightly turned: its long sides
// take their directions from all of their points, so its corners lie within
// 0.2 px, heavy pens' hooked corners and a long chain's sparser points too.
TEST(Corners, LongFrameHasItsCornersWithinAFifthOfAPixel) {
  const double turn = 0.05 * kPi / 180.0;
  const Vec2 centre{4700, 3340};
  std::vector<Vec2> corners;
  for (const Vec2 c : {Vec2{-4677, -3307}, Vec2{4677, -3307}, Vec2{4677, 3307}, Vec2{-4677, 3307}})
    corners.push_back({centre.x + c.x * std::cos(turn) - c.y * std::sin(turn),
                       centre.y + c.x * std::sin(turn) + c.y * std::cos(turn)});
  for (const double width : {2.0, 6.0, 11.0}) {
    const auto entities = traceDrawing(9400, 6680, {{Chain{corners, true}, width}});
    const auto polylines = only<PolylineEntity>(entities);
    ASSERT_EQ(entities.size(), 1u) << describe(entities);
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polylines[0].vertices.size(), 4u) << "width " << width << '\n' << describe(entities);
    for (const Vec2 corner : corners) {
      double nearest = INFINITY;
      for (const PolylineVertex& v : polylines[0].vertices) nearest = std::min(nearest, gap(v.at, corner));
      EXPECT_LE(nearest, 0.2) << "width " << width << '\n' << describe(entities);
    }
  }
}

// The pieces of exact points: a rounded-off corner between two lines gives
// way to where the lines meet; a line running on into a tangent arc is a
// line and an arc of that circle; a three-quarter arc sweeps the long way.
TEST(FitPieces, CornersAtTheMeetingOfTheFitsAndArcsOfTheirCircle) {
  using centerline::fitPieces;
  std::vector<Vec2> bent;
  for (int x = 0; x <= 96; ++x) bent.push_back({static_cast<double>(x), 0.0});
  for (int k = 1; k < 8; ++k) bent.push_back(at({96, 4}, 4, -90 + 90.0 * k / 8));  // thinning's rounding
  for (int y = 4; y <= 100; ++y) bent.push_back({100.0, static_cast<double>(y)});
  const std::vector<bool> firm(bent.size(), true);
  const auto corner = fitPieces(bent, firm, bent.front(), bent.back(), false, 1.5, 4.0, TraceParameters{});
  ASSERT_EQ(corner.pieces.size(), 2u);
  EXPECT_FALSE(corner.pieces[0].arc || corner.pieces[1].arc);
  ASSERT_EQ(corner.vertices.size(), 3u);
  EXPECT_LE(gap(corner.vertices[1], {100, 0}), 0.05);
  EXPECT_LE(gap(corner.vertices[0], {0, 0}), 1e-9);
  EXPECT_LE(gap(corner.vertices[2], {100, 100}), 1e-9);

  std::vector<Vec2> tangent;
  for (int x = 0; x <= 80; ++x) tangent.push_back({static_cast<double>(x), 50.0});
  for (int k = 1; k <= 270; ++k) tangent.push_back(at({80, 0}, 50, 90 - k));
  const auto run = fitPieces(tangent, std::vector<bool>(tangent.size(), true), tangent.front(),
                             tangent.back(), false, 1.0, 2.0, TraceParameters{});
  ASSERT_EQ(run.pieces.size(), 2u);
  EXPECT_FALSE(run.pieces[0].arc);
  ASSERT_TRUE(run.pieces[1].arc);
  EXPECT_LE(gap(run.pieces[1].centre, {80, 0}), 0.05);
  EXPECT_NEAR(run.pieces[1].radius, 50, 0.05);
  EXPECT_NEAR(run.vertices[1].y, 50, 0.05);
  EXPECT_NEAR(centerline::sweepOf(run.pieces[1], run.vertices[1], run.vertices[2]), -1.5 * kPi, 0.05);
  const auto v = centerline::bulgedVertices(run);
  EXPECT_EQ(v[0].bulge, 0.0);
  EXPECT_NEAR(v[1].bulge, std::tan(-1.5 * kPi / 4.0), 0.01);
}

}  // namespace
}  // namespace rl::testing
