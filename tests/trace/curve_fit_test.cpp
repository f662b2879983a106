#include "trace/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "trace/simplify.h"

namespace rl::centerline {
namespace {

constexpr double kPi = std::numbers::pi;

std::vector<Vec2> arcPoints(Vec2 c, double r, double from, double sweep, int n, double wobble) {
  std::vector<Vec2> points;
  for (int i = 0; i <= n; ++i) {
    // Odd points move out by wobble and even ones in, so r stays the middle: 25 with 0.3 gives
    // 24.7 and 25.3 in turn.
    const double t = from + sweep * i / n, rr = r + ((i % 2) ? wobble : -wobble);
    points.push_back({c.x + rr * std::cos(t), c.y + rr * std::sin(t)});
  }
  return points;
}

TEST(FitLine, FindsTheAxisAndTheWorstPoint) {
  const std::vector<Vec2> points{{0, 1}, {1, 2}, {2, 3}, {3, 4.5}};
  const LineFit fit = fitLine(points);
  EXPECT_NEAR(std::abs(fit.direction.x), std::abs(fit.direction.y), 0.2);
  EXPECT_GT(fit.maxDeviation, 0.1);
  EXPECT_GE(fit.maxDeviation, fit.rms);
  // Upright points have no finite slope, so the fit must work with a direction.
  const LineFit straight = fitLine(std::vector<Vec2>{{5, 7}, {5, 8}, {5, 12}});
  EXPECT_NEAR(std::abs(straight.direction.y), 1.0, 1e-12);
  EXPECT_NEAR(straight.maxDeviation, 0.0, 1e-12);
}

TEST(FitCircle, RecoversCircleFromShortNoisyArcs) {
  const struct {
    double sweep;
    double wobble;
  } cases[] = {{2 * kPi, 0.0}, {kPi / 2, 0.3}, {kPi / 6, 0.0}, {-kPi, 0.4}};
  for (const auto& c : cases) {
    const auto points = arcPoints({40, -20}, 25, 0.3, c.sweep, 60, c.wobble);
    const CircleFit fit = fitCircle(points, TraceParameters{}.circles);
    ASSERT_TRUE(fit.valid) << c.sweep;
    EXPECT_NEAR(fit.centre.x, 40, 0.3 + c.wobble);
    EXPECT_NEAR(fit.centre.y, -20, 0.3 + c.wobble);
    EXPECT_NEAR(fit.radius, 25, 0.3 + c.wobble);
    EXPECT_LE(fit.maxDeviation, c.wobble + 0.3);
    EXPECT_NEAR(sweptAngle(points, fit.centre), c.sweep, 0.02);
  }
}

TEST(FitCircle, RefusesTooFewOrCollinearPoints) {
  EXPECT_FALSE(fitCircle(std::vector<Vec2>{{0, 0}, {1, 1}}, TraceParameters{}.circles).valid);
  EXPECT_FALSE(fitCircle(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, TraceParameters{}.circles).valid);
}

TEST(Simplify, KeepsCornersAndDropsWhatLiesWithinTolerance) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  EXPECT_EQ(simplifyRing(square, 0.1, TraceParameters{}.simplify), (std::vector<std::size_t>{0, 2, 4, 6}));
}

}  // namespace
}  // namespace rl::centerline
