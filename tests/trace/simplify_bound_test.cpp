// Paths whose splits are lopsided (zigzags) are simplified in bounded work,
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
  const std::vector<std::size_t> kept = simplifyPath(path, kTolerance);
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept.front(), 0u);
  EXPECT_EQ(kept.back(), path.size() - 1);
  EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
  for (std::size_t k = 0; k + 1 < kept.size(); ++k)
    for (std::size_t i = kept[k] + 1; i < kept[k + 1]; ++i)
      ASSERT_LE(distanceToSegment(path[i], path[kept[k]], path[kept[k + 1]]), kTolerance) << i;
  EXPECT_LE(kept.size(), 2u * kZigs + 2 + kStraight / 1000);
}

}  // namespace
}  // namespace rl::centerline
