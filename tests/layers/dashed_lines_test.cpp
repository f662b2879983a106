// The dashes of one regular dashed line joined into one LINE; irregular
// dashes, and other strokes, kept as they are.
#include "layers/dashed_lines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rl::layers {
namespace {

// Dashes along the direction (dx, dy) from (x0, y0): each {start, length}
// along it; reversed ones drawn from their far end.
std::vector<Entity> DashesAlong(Vec2 origin, Vec2 direction,
                                const std::vector<std::pair<double, double>>& dashes,
                                bool alternateReversed = false) {
  std::vector<Entity> entities;
  bool reversed = false;
  for (const auto& [from, length] : dashes) {
    const Vec2 a{origin.x + from * direction.x, origin.y + from * direction.y};
    const Vec2 b{a.x + length * direction.x, a.y + length * direction.y};
    entities.push_back(reversed ? LineEntity{b, a, 3.0} : LineEntity{a, b, 3.0});
    reversed = alternateReversed && !reversed;
  }
  return entities;
}

const std::vector<std::pair<double, double>> kRegular = {{0, 10}, {15, 10}, {30, 11}, {45, 10}, {60, 10}};

struct DashCase {
  const char* name;
  std::vector<Entity> entities;
  bool joined;
};

class JoinDashes : public ::testing::TestWithParam<DashCase> {};

TEST_P(JoinDashes, OneLineOnlyWhenRegular) {
  const JoinedDashes result = joinDashes(GetParam().entities);
  if (!GetParam().joined) {
    EXPECT_EQ(result.entities, GetParam().entities);
    EXPECT_FALSE(result.pattern.has_value());
    return;
  }
  ASSERT_EQ(result.entities.size(), 1u);
  EXPECT_TRUE(result.dashed.at(0));
  const auto& line = std::get<LineEntity>(result.entities[0]);
  EXPECT_NEAR(std::hypot(line.end.x - line.start.x, line.end.y - line.start.y), 70.0, 1e-3);
  EXPECT_EQ(line.width, 3.0);
  ASSERT_TRUE(result.pattern.has_value());
  EXPECT_NEAR(result.pattern->dash, 10.0, 1e-3);
  EXPECT_NEAR(result.pattern->gap, 5.0, 1e-3);
}

const double kDiagonal = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Lines, JoinDashes,
    ::testing::Values(
        DashCase{"Horizontal", DashesAlong({5, 20}, {1, 0}, kRegular), true},
        DashCase{"DiagonalSomeReversed", DashesAlong({5, 20}, {kDiagonal, kDiagonal}, kRegular, true), true},
        DashCase{"IrregularLengths", DashesAlong({5, 20}, {1, 0}, {{0, 10}, {15, 3}, {23, 10}, {38, 18}}),
                 false},
        DashCase{"IrregularGaps", DashesAlong({5, 20}, {1, 0}, {{0, 10}, {12, 10}, {30, 10}, {41, 10}}),
                 false},
        // Traced dashes tilt a hair either way of the horizontal: directions
        // either side of 0 and π are one line.
        DashCase{"WobblingAroundHorizontal",
                 {LineEntity{{5, 20.05}, {15, 19.95}, 3}, LineEntity{{20, 19.95}, {30, 20.05}, 3},
                  LineEntity{{35, 20.05}, {46, 19.95}, 3}, LineEntity{{50, 19.95}, {60, 20.05}, 3},
                  LineEntity{{65, 20.05}, {75, 19.95}, 3}},
                 true},
        DashCase{"TwoDashesOnly", DashesAlong({5, 20}, {1, 0}, {{0, 10}, {15, 10}}), false},
        // Parallel dashes 4 px apart are two lines of two dashes each, not one.
        DashCase{"ParallelNeighbours",
                 {LineEntity{{0, 0}, {10, 0}, 3}, LineEntity{{15, 4}, {25, 4}, 3},
                  LineEntity{{30, 0}, {40, 0}, 3}, LineEntity{{45, 4}, {55, 4}, 3}},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Other strokes stay where they were; the joined line takes its first dash's place.
TEST(JoinDashes, OtherEntitiesKeepTheirOrder) {
  std::vector<Entity> entities = {CircleEntity{{50, 50}, 20, 2}};
  for (const Entity& dash : DashesAlong({5, 100}, {1, 0}, kRegular)) entities.push_back(dash);
  entities.push_back(LineEntity{{0, 0}, {0, 80}, 2});
  const JoinedDashes result = joinDashes(entities);
  ASSERT_EQ(result.entities.size(), 3u);
  EXPECT_EQ(result.entities[0], entities[0]);
  EXPECT_EQ(result.entities[1], (Entity{LineEntity{{5, 100}, {75, 100}, 3.0}}));
  EXPECT_EQ(result.entities[2], entities.back());
  EXPECT_EQ(result.dashed, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace rl::layers
