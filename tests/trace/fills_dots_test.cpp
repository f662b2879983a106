// Fills and dots, each stage on its own, on small drawings.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "tests/trace/trace_fixtures.h"
#include "trace/dots.h"
#include "trace/fill_regions.h"
#include "trace/work_pool.h"

namespace rl::centerline {
namespace {

using testing::Dot;
using testing::FilledPolygon;
using testing::Primitive;
using testing::Segment;

std::int64_t inkOf(const BitRaster& raster) {
  std::int64_t n = 0;
  for (std::int32_t y = 0; y < raster.height(); ++y)
    for (std::int32_t i = 0; i < raster.stride(); ++i) n += std::popcount(raster.row(y)[i]);
  return n;
}

TEST(Fills, ReachFollowsTheHeavyPenWithinItsBounds) {
  const TraceParameters::Fills fills;
  const struct {
    double heavyPen;
    int reach;
  } cases[] = {{1.0, 6}, {7.0, 6}, {8.0, 7}, {20.0, 18}, {40.0, 24}};
  for (const auto& c : cases) EXPECT_EQ(fillReachFor(c.heavyPen, fills), c.reach) << c.heavyPen;
}

// What takeFills takes out of the ink at reach 6 (a square of 13 px), and what it leaves.
TEST(Fills, OnlyInkTheSquareFitsInIsAFillWithItsRim) {
  const struct {
    const char* name;
    std::vector<Primitive> drawing;
    std::int64_t leastFill, mostFill;  // px
    std::int64_t inkLeft;              // px, at least
    std::int64_t inkLeftAtMost;
  } cases[] = {
      {"a stroke narrower than the square", {{Segment{{10, 40}, {110, 40}}, 11}}, 0, 0, 1000, 1300},
      {"a block", {{FilledPolygon{{{20, 20}, {70, 20}, {70, 70}, {20, 70}}}, 0}}, 2601, 2601, 0, 0},
      {"a block and a stroke leaving it",
       {{FilledPolygon{{{20, 20}, {70, 20}, {70, 70}, {20, 70}}}, 0}, {Segment{{70, 45}, {170, 45}}, 3}},
       2601,
       2620,
       280,
       310},
      {"a diamond: its corners beyond the square join it",
       {{FilledPolygon{{{60, 10}, {100, 50}, {60, 90}, {20, 50}}}, 0}},
       3000,
       3400,
       0,
       0},
  };
  for (const auto& c : cases) {
    BitRaster ink = testing::rasterOfDrawing(200, 100, c.drawing);
    const std::int64_t before = inkOf(ink);
    testing::PassingProgress progress;
    TraceGate gate(progress);
    WorkPool pool(1);
    const BitRaster fills = takeFills(ink, 6, gate, pool, TraceParameters::Work{}.fills, 0);
    const std::int64_t filled = fills.height() > 0 ? inkOf(fills) : 0;
    EXPECT_GE(filled, c.leastFill) << c.name;
    EXPECT_LE(filled, c.mostFill) << c.name;
    EXPECT_EQ(inkOf(ink), before - filled) << c.name << ": the fill is taken out of the ink, nothing else";
    EXPECT_GE(inkOf(ink), c.inkLeft) << c.name;
    EXPECT_LE(inkOf(ink), c.inkLeftAtMost) << c.name;
    // In bands lower than the square, cut through the corners it leaves:
    // the same fill, the same ink left.
    BitRaster banded = testing::rasterOfDrawing(200, 100, c.drawing);
    WorkPool four(4);
    const BitRaster bandedFills = takeFills(banded, 6, gate, four, TraceParameters::Work::Bands{3, 8}, 0);
    ASSERT_EQ(bandedFills.height(), fills.height()) << c.name;
    for (std::int32_t y = 0; y < ink.height(); ++y)
      for (std::int32_t x = 0; x < ink.width(); ++x) {
        ASSERT_EQ(banded.at(x, y), ink.at(x, y)) << c.name << " at " << x << ", " << y;
        ASSERT_EQ(bandedFills.at(x, y), fills.at(x, y)) << c.name << " at " << x << ", " << y;
      }
  }
}

TEST(Dots, RoundInkIsAPointAtItsCentreAsWideAsItsArea) {
  const TraceParameters::Dots dots;
  const struct {
    const char* name;
    std::vector<Primitive> drawing;
    Pixel seed;
    bool round;
    Vec2 at;
    double width;
  } cases[] = {
      {"a disc", {{Dot{{20.3, 20.6}}, 7}}, {20, 21}, true, {20.3, 20.6}, 7},
      {"a short thick dash", {{Segment{{18, 20}, {20, 20}}, 5}}, {19, 20}, true, {19, 20}, 6.1},
      {"a dash three times as long as wide", {{Segment{{14, 20}, {26, 20}}, 4}}, {20, 20}, false, {}, 0},
      {"paper", {{Dot{{20, 20}}, 5}}, {30, 30}, false, {}, 0},
      {"a blot too large for a dot",
       {{FilledPolygon{{{2, 2}, {58, 2}, {58, 58}, {2, 58}}}, 0}},
       {30, 30},
       false,
       {},
       0},
  };
  for (const auto& c : cases) {
    const BitRaster ink = testing::rasterOfDrawing(60, 60, c.drawing);
    const std::optional<PointEntity> point = roundDotAt(ink, c.seed, dots);
    ASSERT_EQ(point.has_value(), c.round) << c.name;
    if (!point) continue;
    EXPECT_NEAR(point->at.x, c.at.x, 0.25) << c.name;
    EXPECT_NEAR(point->at.y, c.at.y, 0.25) << c.name;
    EXPECT_NEAR(point->width, c.width, 0.5) << c.name;
  }
}

// dotAt always gives a point: at the ink's centre, or where it was asked.
TEST(Dots, AnyInkIsAPointWhenOneIsAskedFor) {
  const BitRaster ink = testing::rasterOfDrawing(
      60, 60, {{FilledPolygon{{{2, 2}, {58, 2}, {58, 58}, {2, 58}}}, 0}, {Segment{{2, 59}, {6, 59}}, 1}});
  const PointEntity paper = dotAt(ink, {30, 59});
  EXPECT_EQ(paper.at.x, 30);
  EXPECT_EQ(paper.width, 1.0);
  const PointEntity blot = dotAt(ink, {30, 30});
  EXPECT_EQ(blot.at.x, 30);
  EXPECT_GT(blot.width, 20.0) << "as wide as the ink around the seed";
  const PointEntity dash = dotAt(ink, {4, 59});
  EXPECT_NEAR(dash.at.x, 4, 1e-9);
}

}  // namespace
}  // namespace rl::centerline
