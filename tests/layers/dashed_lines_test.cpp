// The dashes of one regular dashed line, straight or round, joined into one
// LINE, ARC or CIRCLE in its line type; irregular dashes, and other
// strokes, kept as they are.
#include "layers/dashed_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rl::layers {
namespace {

// Dashes along the direction (dx, dy) from (x0, y0): each {start, length}
// along it (length 0 a POINT); reversed ones drawn from their far end.
std::vector<Entity> DashesAlong(Vec2 origin, Vec2 direction,
                                const std::vector<std::pair<double, double>>& dashes,
                                bool alternateReversed = false) {
  std::vector<Entity> entities;
  bool reversed = false;
  for (const auto& [from, length] : dashes) {
    const Vec2 a{origin.x + from * direction.x, origin.y + from * direction.y};
    const Vec2 b{a.x + length * direction.x, a.y + length * direction.y};
    if (length == 0.0) {
      entities.push_back(PointEntity{a, 3.0});
    } else {
      entities.push_back(reversed ? LineEntity{b, a, 3.0} : LineEntity{a, b, 3.0});
    }
    reversed = alternateReversed && !reversed;
  }
  return entities;
}

// Pieces on a circle, each {start angle, sweep}: an ARC, a LINE (its chord)
// or, with sweep 0, a POINT.
std::vector<Entity> DashesRound(Vec2 centre, double radius,
                                const std::vector<std::pair<double, double>>& dashes, bool asChords) {
  std::vector<Entity> entities;
  const auto at = [&](double t) {
    return Vec2{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
  };
  for (const auto& [from, sweep] : dashes) {
    if (sweep == 0.0) {
      entities.push_back(PointEntity{at(from), 3.0});
    } else if (asChords) {
      entities.push_back(LineEntity{at(from), at(from + sweep), 3.0});
    } else {
      entities.push_back(ArcEntity{centre, radius, from, sweep, 3.0});
    }
  }
  return entities;
}

// count pieces of the given sweep, spaced evenly from start over a turn of total.
std::vector<std::pair<double, double>> Spaced(int count, double sweep, double start = 0.0,
                                              double total = 2 * std::numbers::pi, int of = 0) {
  std::vector<std::pair<double, double>> pieces;
  const int places = of > 0 ? of : count;
  for (int i = 0; i < count; ++i) pieces.push_back({start + i * total / places, sweep});
  return pieces;
}

const std::vector<std::pair<double, double>> kRegular = {{0, 10}, {15, 10}, {30, 11}, {45, 10}, {60, 10}};
const double kDiagonal = std::sqrt(0.5);

struct DashCase {
  const char* name;
  std::vector<Entity> entities;
  std::optional<Entity> joined;      // unset: nothing joined
  std::string lineType;              // its line type's name
  std::vector<double> pattern = {};  // checked within 0.2 px
};

class JoinDashes : public ::testing::TestWithParam<DashCase> {};

// Within half a pixel (a fit to chords sits a little inside the circle) and
// a hundredth of a radian.
bool Near(const Entity& a, const Entity& b) {
  if (a.index() != b.index()) return false;
  const auto close = [](double x, double y) { return std::fabs(x - y) < 0.5; };
  const auto closeAngle = [](double x, double y) { return std::fabs(x - y) < 0.01; };
  const auto closeV = [&](Vec2 p, Vec2 q) { return close(p.x, q.x) && close(p.y, q.y); };
  if (const auto* l = std::get_if<LineEntity>(&a)) {
    const auto& m = std::get<LineEntity>(b);
    return (closeV(l->start, m.start) && closeV(l->end, m.end)) ||
           (closeV(l->start, m.end) && closeV(l->end, m.start));
  }
  if (const auto* c = std::get_if<CircleEntity>(&a)) {
    const auto& d = std::get<CircleEntity>(b);
    return closeV(c->centre, d.centre) && close(c->radius, d.radius);
  }
  if (const auto* c = std::get_if<ArcEntity>(&a)) {
    const auto& d = std::get<ArcEntity>(b);
    return closeV(c->centre, d.centre) && close(c->radius, d.radius) &&
           closeAngle(c->startAngle, d.startAngle) && closeAngle(c->sweep, d.sweep);
  }
  return false;
}

TEST_P(JoinDashes, OneEntityInItsLineTypeOnlyWhenRegular) {
  const DashCase& c = GetParam();
  const JoinedDashes result = joinDashes(c.entities);
  if (!c.joined) {
    EXPECT_EQ(result.entities, c.entities);
    EXPECT_TRUE(result.lineTypes.empty());
    return;
  }
  ASSERT_EQ(result.entities.size(), 1u);
  EXPECT_TRUE(Near(result.entities[0], *c.joined)) << c.name;
  EXPECT_EQ(std::visit([](const auto& e) { return e.width; }, result.entities[0]), 3.0);
  ASSERT_EQ(result.lineTypes.size(), 1u);
  EXPECT_EQ(result.lineType.at(0), 0);
  EXPECT_EQ(result.lineTypes[0].name, c.lineType);
  ASSERT_EQ(result.lineTypes[0].pattern.size(), c.pattern.size());
  for (std::size_t i = 0; i < c.pattern.size(); ++i)
    EXPECT_NEAR(result.lineTypes[0].pattern[i], c.pattern[i], 0.2) << i;
}

constexpr double kPi = std::numbers::pi;

INSTANTIATE_TEST_SUITE_P(
    Lines, JoinDashes,
    ::testing::Values(
        DashCase{"Horizontal",
                 DashesAlong({5, 20}, {1, 0}, kRegular),
                 LineEntity{{5, 20}, {75, 20}},
                 "DASHED",
                 {10, -5}},
        DashCase{"DiagonalSomeReversed",
                 DashesAlong({5, 20}, {kDiagonal, kDiagonal}, kRegular, true),
                 LineEntity{{5, 20}, {5 + 70 * kDiagonal, 20 + 70 * kDiagonal}},
                 "DASHED",
                 {10, -5}},
        DashCase{"DashDot",
                 DashesAlong({0, 50}, {0, 1}, {{0, 30}, {38, 0}, {46, 30}, {84, 0}, {92, 30}}),
                 LineEntity{{0, 50}, {0, 172}},
                 "CENTER",
                 {30, -8, 0, -8}},
        DashCase{
            "LongShortShort",
            DashesAlong({0, 0}, {1, 0}, {{0, 30}, {37, 0}, {44, 0}, {51, 30}, {88, 0}, {95, 0}, {102, 30}}),
            LineEntity{{0, 0}, {132, 0}},
            "PHANTOM",
            {30, -7, 0, -7, 0, -7}},
        // The tracer fits a small arc to a short dash now and then: its ends still lie on the line.
        DashCase{"ShortDashTracedAsArc",
                 {LineEntity{{0, 0}, {30, 0}, 3},
                  ArcEntity{{42, 3}, 5, kPi + std::atan2(3.0, 4.0), 2 * std::atan2(4.0, 3.0), 3},
                  LineEntity{{54, 0}, {84, 0}, 3}, LineEntity{{92, 0}, {100, 0}, 3},
                  LineEntity{{108, 0}, {138, 0}, 3}},
                 LineEntity{{0, 0}, {138, 0}},
                 "CENTER",
                 {30, -8, 8, -8}},
        DashCase{"Dotted",
                 DashesAlong({10, 10}, {kDiagonal, -kDiagonal}, {{0, 0}, {9, 0}, {18, 0}, {27, 0}}),
                 LineEntity{{10, 10}, {10 + 27 * kDiagonal, 10 - 27 * kDiagonal}},
                 "DOT",
                 {0, -9}},
        DashCase{"IrregularLengths", DashesAlong({5, 20}, {1, 0}, {{0, 10}, {15, 3}, {23, 10}, {38, 18}}),
                 std::nullopt, ""},
        DashCase{"IrregularGaps", DashesAlong({5, 20}, {1, 0}, {{0, 10}, {14, 10}, {33, 10}, {44, 10}}),
                 std::nullopt, ""},
        // Traced dashes tilt a hair either way of the horizontal: directions
        // either side of 0 and π are one line.
        DashCase{"WobblingAroundHorizontal",
                 {LineEntity{{5, 20.05}, {15, 19.95}, 3}, LineEntity{{20, 19.95}, {30, 20.05}, 3},
                  LineEntity{{35, 20.05}, {46, 19.95}, 3}, LineEntity{{50, 19.95}, {60, 20.05}, 3},
                  LineEntity{{65, 20.05}, {75, 19.95}, 3}},
                 LineEntity{{5, 20}, {75, 20}},
                 "DASHED",
                 {10, -5}},
        DashCase{"TwoDashesOnly", DashesAlong({5, 20}, {1, 0}, {{0, 10}, {15, 10}}), std::nullopt, ""},
        // Parallel dashes 4 px apart are two lines of two dashes each, not one.
        DashCase{"ParallelNeighbours",
                 {LineEntity{{0, 0}, {10, 0}, 3}, LineEntity{{15, 4}, {25, 4}, 3},
                  LineEntity{{30, 0}, {40, 0}, 3}, LineEntity{{45, 4}, {55, 4}, 3}},
                 std::nullopt,
                 ""},
        // Dots far apart on one line are no dotted line.
        DashCase{"DotsFarApart", DashesAlong({0, 0}, {1, 0}, {{0, 0}, {60, 0}, {120, 0}}), std::nullopt, ""},
        // Round: twelve dashes of 0.25 rad on r = 60 (15 px, gaps 16.4 px).
        DashCase{"CircleOfArcs",
                 DashesRound({100, 100}, 60, Spaced(12, 0.25), false),
                 CircleEntity{{100, 100}, 60},
                 "DASHED",
                 {15, -16.4}},
        DashCase{"CircleOfChords",
                 DashesRound({100, 100}, 60, Spaced(12, 0.25, 0.1), true),
                 CircleEntity{{100, 100}, 60},
                 "DASHED",
                 {15, -16.4}},
        DashCase{"DottedCircle",
                 DashesRound({0, 0}, 40, Spaced(20, 0), false),
                 CircleEntity{{0, 0}, 40},
                 "DOT",
                 {0, -12.6}},
        // Five dashes of a quarter turn's twelve: an ARC from the first to the last.
        DashCase{"ArcOfDashes",
                 DashesRound({100, 100}, 60, Spaced(5, 0.25, 1.0, 2 * kPi, 12), true),
                 ArcEntity{{100, 100}, 60, 1.0, 4 * 2 * kPi / 12 + 0.25},
                 "DASHED",
                 {15, -16.4}},
        DashCase{
            "IrregularRound",
            DashesRound({100, 100}, 60, {{0, 0.25}, {0.5, 0.1}, {1.1, 0.25}, {1.5, 0.4}, {2.4, 0.25}}, false),
            std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Other strokes stay where they were; the joined line takes its first dash's place.
TEST(JoinDashes, OtherEntitiesKeepTheirOrder) {
  std::vector<Entity> entities = {CircleEntity{{50, 50}, 20, 2}};
  for (const Entity& dash : DashesAlong({5, 100}, {1, 0}, kRegular)) entities.push_back(dash);
  entities.push_back(LineEntity{{0, 0}, {0, 80}, 2});
  const JoinedDashes result = joinDashes(entities);
  ASSERT_EQ(result.entities.size(), 3u);
  EXPECT_EQ(result.entities[0], entities[0]);
  EXPECT_TRUE(Near(result.entities[1], LineEntity{{5, 100}, {75, 100}, 3.0}));
  EXPECT_EQ(result.entities[2], entities.back());
  EXPECT_EQ(result.lineType, (std::vector<int>{-1, 0, -1}));
}

// Far from the origin the direction of a short dash is a few degrees off
// its line's: the dashes are still one line, fitted to them all.
TEST(JoinDashes, ShortTiltedDashesFarFromTheOrigin) {
  const double tilt = 0.057;  // about 3.25°
  const Vec2 d{std::cos(tilt), std::sin(tilt)}, n{-d.y, d.x};
  std::vector<Entity> dashes;
  for (int i = 0; i < 12; ++i) {
    const double from = 24.0 * i;
    // The ends a third of a pixel either side of the line, in turn.
    const double off = i % 2 ? 0.35 : -0.35;
    const Vec2 a{1500 + from * d.x + off * n.x, 900 + from * d.y + off * n.y};
    const Vec2 b{1500 + (from + 16) * d.x - off * n.x, 900 + (from + 16) * d.y - off * n.y};
    dashes.push_back(LineEntity{a, b, 2.5});
  }
  const JoinedDashes result = joinDashes(dashes);
  ASSERT_EQ(result.entities.size(), 1u);
  EXPECT_TRUE(Near(result.entities[0], LineEntity{{1500, 900}, {1500 + 280 * d.x, 900 + 280 * d.y}}));
  ASSERT_EQ(result.lineTypes.size(), 1u);
  EXPECT_NEAR(result.lineTypes[0].pattern[0], 16, 0.2);
}

// Lines of one kind but other patterns get line types of their own; lines
// with one pattern share one.
TEST(JoinDashes, OneLineTypeAPattern) {
  std::vector<Entity> entities = DashesAlong({0, 0}, {1, 0}, kRegular);
  for (const Entity& e : DashesAlong({0, 50}, {1, 0}, kRegular)) entities.push_back(e);
  for (const Entity& e : DashesAlong({0, 100}, {1, 0}, {{0, 20}, {30, 20}, {60, 20}, {90, 20}}))
    entities.push_back(e);
  const JoinedDashes result = joinDashes(entities);
  ASSERT_EQ(result.entities.size(), 3u);
  EXPECT_EQ(result.lineType, (std::vector<int>{0, 0, 1}));
  ASSERT_EQ(result.lineTypes.size(), 2u);
  EXPECT_EQ(result.lineTypes[0].name, "DASHED");
  EXPECT_EQ(result.lineTypes[1].name, "DASHED-2");
  EXPECT_NEAR(result.lineTypes[1].pattern[0], 20, 1e-9);
}

// The sides of a polygon meet at its corners: no gap, no dashed circle.
TEST(JoinDashes, PolygonSidesAreNoDashes) {
  std::vector<Entity> sides;
  for (int i = 0; i < 24; ++i) {
    const double a = i * 2 * kPi / 24, b = (i + 1) * 2 * kPi / 24;
    sides.push_back(LineEntity{{100 + 50 * std::cos(a), 100 + 50 * std::sin(a)},
                               {100 + 50 * std::cos(b), 100 + 50 * std::sin(b)},
                               3});
  }
  EXPECT_EQ(joinDashes(sides).entities, sides);
}

}  // namespace
}  // namespace rl::layers
