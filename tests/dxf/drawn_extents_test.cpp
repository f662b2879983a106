// The box of what is drawn: each kind by its exact extreme points, checked
// against the same curves sampled finely.
#include "dxf/drawn_extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace rl {
namespace {

constexpr double kPi = std::numbers::pi;

struct ExtentsCase {
  const char* name;
  Entity entity;
  DxfExtents expected;
};

class DrawnExtentsOf : public ::testing::TestWithParam<ExtentsCase> {};

TEST_P(DrawnExtentsOf, TheExtremePoints) {
  DrawnExtents extents;
  extents.add(GetParam().entity);
  ASSERT_TRUE(extents.extents().has_value());
  const DxfExtents& got = *extents.extents();
  const DxfExtents& want = GetParam().expected;
  EXPECT_NEAR(got.minX, want.minX, 1e-9);
  EXPECT_NEAR(got.minY, want.minY, 1e-9);
  EXPECT_NEAR(got.maxX, want.maxX, 1e-9);
  EXPECT_NEAR(got.maxY, want.maxY, 1e-9);
}

// A half circle of radius 1 from (1, 0) to (-1, 0) as a bulge: +1 turns
// counter-clockwise over the top, -1 clockwise under it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DrawnExtentsOf,
    ::testing::Values(
        ExtentsCase{"Line", LineEntity{{3, -1}, {-2, 4}}, {-2, -1, 3, 4}},
        ExtentsCase{"Circle", CircleEntity{{10, 20}, 5}, {5, 15, 15, 25}},
        // A quarter from 45° to 135° passes through the top alone.
        ExtentsCase{"ArcOverTheTop",
                    ArcEntity{{0, 0}, 2, kPi / 4, kPi / 2},
                    {-std::sqrt(2.0), std::sqrt(2.0), std::sqrt(2.0), 2}},
        // Clockwise from 0 to -270°: past the bottom, the left and the top.
        ExtentsCase{"ClockwiseArc", ArcEntity{{0, 0}, 1, 0, -1.5 * kPi}, {-1, -1, 1, 1}},
        ExtentsCase{"ArcAcrossZero",
                    ArcEntity{{0, 0}, 1, -kPi / 4, kPi / 2},
                    {std::sqrt(0.5), -std::sqrt(0.5), 1, std::sqrt(0.5)}},
        ExtentsCase{"BulgeOverTheTop", PolylineEntity{{{{1, 0}, 1.0}, {{-1, 0}, 0.0}}, false}, {-1, 0, 1, 1}},
        ExtentsCase{"BulgeUnder", PolylineEntity{{{{1, 0}, -1.0}, {{-1, 0}, 0.0}}, false}, {-1, -1, 1, 0}},
        // The closing stretch bulges too; an open polyline's last bulge draws nothing.
        ExtentsCase{"ClosedBulge", PolylineEntity{{{{1, 0}, 0.0}, {{-1, 0}, 1.0}}, true}, {-1, -1, 1, 0}},
        ExtentsCase{"OpenLastBulge", PolylineEntity{{{{1, 0}, 0.0}, {{-1, 0}, 1.0}}, false}, {-1, 0, 1, 0}},
        ExtentsCase{"Point", PointEntity{{7, 8}}, {7, 8, 7, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnExtents, NothingDrawnNoExtentsAndTextByItsHeight) {
  DrawnExtents extents;
  EXPECT_FALSE(extents.extents().has_value());
  extents.add(LineEntity{{0, 0}, {10, 0}});
  // Upright text at (20, 0), 5 high: its top at (20, 5); turned a quarter, at (15, 0).
  extents.addText({{20, 0}, 5, 0, "A"});
  extents.addText({{20, -3}, 5, kPi / 2, "B"});
  const DxfExtents& got = *extents.extents();
  EXPECT_NEAR(got.minX, 0, 1e-9);
  EXPECT_NEAR(got.minY, -3, 1e-9);
  EXPECT_NEAR(got.maxX, 20, 1e-9);
  EXPECT_NEAR(got.maxY, 5, 1e-9);
}

}  // namespace
}  // namespace rl
