// Rings whose splits are lopsided (zigzags) are simplified in bounded work,
// still keeping every point within the tolerance, with no more vertices
// than the zigzags need and a few on long straight stretches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "trace/simplify.h"

namespace rl::centerline {
namespace {

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

TEST(SimplifyBound, ZigzagsKeepEveryCornerAndStraightStretchesFewVertices) {
  constexpr int kZigs = 6000, kStraight = 30000;
  constexpr double kTolerance = 1.0;
  std::vector<Vec2> path;
  const auto zigzag = [&] {
    for (int k = 0; k < kZigs; ++k) path.push_back({path.size() * 2.0, k % 2 ? 3.0 : 0.0});
  };
  zigzag();
  for (int k = 0; k < kStraight; ++k) path.push_back({path.size() * 2.0, 0.0});
  zigzag();
  // A ring: the last point joins the first along the zigzags' foot.
  const std::vector<std::size_t> kept = simplifyRing(path, kTolerance, TraceParameters{}.simplify);
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const std::size_t from = kept[k], to = k + 1 < kept.size() ? kept[k + 1] : path.size();
    for (std::size_t i = from + 1; i < to; ++i)
      ASSERT_LE(distanceToSegment(path[i], path[from], path[to % path.size()]), kTolerance) << i;
  }
  EXPECT_LE(kept.size(), 2u * kZigs + 2 + kStraight / 1000);
}

}  // namespace
}  // namespace rl::centerline
