// Strokes a scan broke into fragments, dashes, noise and dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

Vec2 along(Vec2 c, double angle, double r) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// A stroke from a to b of width w, cut by `cuts` gaps of `gap` px between
// the centre-line ends of its pieces; `even` pieces all of one length (a
// dashed line), else of lengths as uneven as a scan's breaks.
std::vector<Primitive> brokenLine(Vec2 a, Vec2 b, double width, int cuts, double gap, bool even = false) {
  const double length = std::hypot(b.x - a.x, b.y - a.y), angle = std::atan2(b.y - a.y, b.x - a.x);
  std::vector<double> share;
  for (int k = 0; k <= cuts; ++k) share.push_back(even ? 1.0 : 1.0 + 0.6 * (k % 3));
  double total = 0;
  for (const double s : share) total += s;
  std::vector<Primitive> pieces;
  double from = 0;
  for (int k = 0; k <= cuts; ++k) {
    const double piece = (length - cuts * gap) * share[k] / total;
    pieces.push_back({Segment{along(a, angle, from), along(a, angle, from + piece)}, width});
    from += piece + gap;
  }
  return pieces;
}

// An arc (or a whole circle, sweep 2π) cut the same way, into uneven pieces.
std::vector<Primitive> brokenArc(Vec2 centre, double radius, double start, double sweep, double width,
                                 int cuts, double gap) {
  const bool whole = std::abs(sweep) >= 2 * kPi;
  const int pieces = whole ? cuts : cuts + 1;
  const double gapAngle = gap / radius;
  double total = 0;
  for (int k = 0; k < pieces; ++k) total += 1.0 + 0.6 * (k % 3);
  std::vector<Primitive> out;
  double from = start;
  for (int k = 0; k < pieces; ++k) {
    const double piece = (std::abs(sweep) - cuts * gapAngle) * (1.0 + 0.6 * (k % 3)) / total;
    out.push_back({Arc{centre, radius, from, piece}, width});
    from += piece + gapAngle;
  }
  return out;
}

template <typename T>
int count(const std::vector<Entity>& entities) {
  int n = 0;
  for (const Entity& e : entities) n += std::holds_alternative<T>(e);
  return n;
}

struct BrokenCase {
  const char* name;
  double width;
  double gap;  // between centre-line ends
};

// Gaps of ink up to max(2, w) px, a faint 1-px stroke's up to a pixel more
// (a scan's blur breaks it over wider gaps): a gap g between the pieces'
// centre-line ends leaves g − w to g − w + 1 pixels without ink.
const BrokenCase kBroken[] = {
    {"1 px, 1 px of ink missing", 1, 1.8}, {"1 px, up to 2 px missing", 1, 2.2},
    {"1 px, up to 4 px missing", 1, 4.0},  {"2 px, up to 2 px missing", 2, 3.2},
    {"3 px, up to 3 px missing", 3, 5.5},  {"5 px, up to 5 px missing", 5, 9.5},
};

TEST(BrokenStrokes, LineIsOneLine) {
  for (const BrokenCase& c : kBroken)
    for (const double degrees : {0.0, 37.0, 90.0}) {
      const Vec2 a{20.3, 30.6}, b = along(a, degrees * kPi / 180, 150);
      const auto entities = traceDrawing(200, 200, brokenLine(a, b, c.width, 4, c.gap));
      ASSERT_EQ(entities.size(), 1u) << c.name << ", " << degrees << " deg\n" << describe(entities);
      const auto* line = std::get_if<LineEntity>(&entities[0]);
      ASSERT_TRUE(line) << c.name << '\n' << describe(entities);
      EXPECT_NEAR(std::hypot(line->end.x - line->start.x, line->end.y - line->start.y), 150, 1.5 + c.width)
          << c.name << '\n'
          << describe(entities);
    }
}

// Broken once, a ring faces only itself across its gap: no dash.
TEST(BrokenStrokes, CircleIsOneCircle) {
  for (const BrokenCase& c : kBroken)
    for (const int cuts : {1, 5})
      for (const double radius : {c.width < 3 ? 20.0 : c.width < 5 ? 30.0 : 45.0, 60.0}) {
        const Vec2 centre{90.4, 90.7};
        const auto entities =
            traceDrawing(180, 180, brokenArc(centre, radius, 0.3, 2 * kPi, c.width, cuts, c.gap));
        ASSERT_EQ(entities.size(), 1u) << c.name << ", " << cuts << " cuts, r " << radius << '\n'
                                       << describe(entities);
        const auto* circle = std::get_if<CircleEntity>(&entities[0]);
        ASSERT_TRUE(circle) << c.name << ", " << cuts << " cuts, r " << radius << '\n' << describe(entities);
        EXPECT_NEAR(circle->radius, radius, 0.5 + c.width / 4);
        EXPECT_NEAR(std::hypot(circle->centre.x - centre.x, circle->centre.y - centre.y), 0,
                    0.5 + c.width / 4);
      }
}

TEST(BrokenStrokes, ArcIsOneArc) {
  for (const BrokenCase& c : kBroken) {
    const Vec2 centre{100.2, 100.6};
    const double radius = 70, sweep = 200 * kPi / 180;
    const auto entities = traceDrawing(200, 200, brokenArc(centre, radius, 0.4, sweep, c.width, 4, c.gap));
    ASSERT_EQ(entities.size(), 1u) << c.name << '\n' << describe(entities);
    const auto* arc = std::get_if<ArcEntity>(&entities[0]);
    ASSERT_TRUE(arc) << c.name << '\n' << describe(entities);
    EXPECT_NEAR(arc->radius, radius, 0.5 + c.width / 4);
    EXPECT_NEAR(std::abs(arc->sweep), sweep, 0.05) << describe(entities);
  }
}

// The gaps of a dashed line are wider than max(2, w), or regular: every
// dash stays a LINE.
TEST(BrokenStrokes, DashesStayApart) {
  struct Dashes {
    double width;
    double gap;
  };
  for (const Dashes d :
       {Dashes{1, 6}, Dashes{1, 4.5}, Dashes{2, 7}, Dashes{3, 9}, Dashes{3, 5}, Dashes{5, 7}}) {
    const auto entities =
        traceDrawing(220, 60, brokenLine({10.2, 30.4}, {210.2, 38.4}, d.width, 7, d.gap, true));
    EXPECT_EQ(count<LineEntity>(entities), 8) << "w " << d.width << '\n' << describe(entities);
    EXPECT_EQ(entities.size(), 8u);
  }
}

// Two strokes meeting at a corner across a small gap are not one stroke.
TEST(BrokenStrokes, StrokesTurningAcrossAGapStayApart) {
  const Vec2 corner{100, 100};
  const auto entities = traceDrawing(
      200, 200, {{Segment{{20, 100}, {98, 100}}, 1}, {Segment{{100.5, 98}, along(corner, -1.0, 80)}, 1}});
  EXPECT_EQ(count<LineEntity>(entities), 2) << describe(entities);
  EXPECT_EQ(entities.size(), 2u);
}

// Paper noise of a scan: specks and slivers of a few pixels, none wider
// than the sheet's strokes, give no entity; the stroke among them stays one.
TEST(Noise, SpecksOnThePaperGiveNothing) {
  std::mt19937 rng(7);
  std::vector<Primitive> drawing{{Segment{{20.4, 100.2}, {280.4, 110.7}}, 2}};
  std::vector<Vec2> specks;
  for (int i = 0; i < 150; ++i) {
    const Vec2 at{std::uniform_real_distribution<double>(5, 295)(rng),
                  std::uniform_real_distribution<double>(5, 195)(rng)};
    if (std::abs(at.y - 100 - (at.x - 20) * 10.5 / 260) < 8) continue;
    // Apart, as the specks of a scan's paper mostly are.
    if (std::any_of(specks.begin(), specks.end(),
                    [&](Vec2 s) { return std::hypot(s.x - at.x, s.y - at.y) < 6; }))
      continue;
    specks.push_back(at);
    const double size = std::uniform_real_distribution<double>(0.8, 1.8)(rng);
    if (i % 3 == 0)
      drawing.push_back({Segment{at, along(at, i * 0.7, 2.5)}, 1});
    else
      drawing.push_back({Dot{at}, size});
  }
  const auto entities = traceDrawing(300, 200, drawing);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  EXPECT_EQ(count<LineEntity>(entities), 1);
}

// The grain a scan's white rule leaves in a dark area: short tangled 1-px
// wisps. Among strokes of 5 px they are noise and give nothing; on a sheet
// of 1-px strokes the same wisps are strokes.
TEST(Noise, WispsFarNarrowerThanTheLightestPenGiveNothing) {
  for (const double pen : {5.0, 1.0}) {
    std::vector<Primitive> drawing;
    const Vec2 frame[] = {{10, 10}, {290, 10}, {290, 190}, {10, 190}};  // pen 1: 1 px wide
    for (int k = 0; k < 4; ++k) drawing.push_back({Segment{frame[k], frame[(k + 1) % 4]}, pen});
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> step(-5, 5);
    for (int k = 0; k < 8; ++k) {
      std::vector<Vec2> wisp{{140.0 + 3 * (k % 4), 90.0 + 4 * (k / 4)}};
      for (int j = 0; j < 3; ++j) wisp.push_back({wisp.back().x + step(rng), wisp.back().y + step(rng)});
      drawing.push_back({Chain{wisp, false}, 1});
    }
    const auto entities = traceDrawing(300, 200, drawing);
    // The wisps lie well inside the frame, the frame's entities on its sides.
    const auto inside = [](Vec2 p) { return p.x > 60 && p.x < 240 && p.y > 40 && p.y < 160; };
    const auto wisps = std::count_if(entities.begin(), entities.end(), [&](const Entity& e) {
      if (const auto* line = std::get_if<LineEntity>(&e)) return inside(line->start) || inside(line->end);
      if (const auto* poly = std::get_if<PolylineEntity>(&e))
        return std::any_of(poly->vertices.begin(), poly->vertices.end(),
                           [&](const PolylineVertex& v) { return inside(v.at); });
      if (const auto* arc = std::get_if<ArcEntity>(&e)) return inside(arc->centre);
      if (const auto* point = std::get_if<PointEntity>(&e)) return inside(point->at);
      return false;
    });
    if (pen > 1)
      EXPECT_EQ(wisps, 0) << "pen " << pen << '\n' << describe(entities);
    else
      EXPECT_GT(wisps, 0) << "pen " << pen << '\n' << describe(entities);
  }
}

// A dot as wide as the strokes is one POINT; one narrower is noise.
TEST(Dots, OnlyDotsAsWideAsTheStrokesArePoints) {
  struct DotCase {
    double stroke;
    double dot;
    bool point;
  };
  for (const DotCase c : {DotCase{1, 3, true}, DotCase{1, 2, false}, DotCase{3, 4, true}, DotCase{5, 6, true},
                          DotCase{5, 3, false}}) {
    const auto entities =
        traceDrawing(120, 60, {{Segment{{10, 10}, {110, 12}}, c.stroke}, {Dot{{60.3, 40.6}}, c.dot}});
    EXPECT_EQ(count<PointEntity>(entities), c.point ? 1 : 0)
        << "stroke " << c.stroke << ", dot " << c.dot << '\n'
        << describe(entities);
    EXPECT_EQ(count<LineEntity>(entities), 1) << describe(entities);
  }
}

}  // namespace
}  // namespace rl::testing
