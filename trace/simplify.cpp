#include "trace/simplify.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "trace/plane.h"

namespace rl::centerline {
namespace {

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double len2 = dot(ab, ab);
  if (len2 == 0.0) return distance(p, a);
  const double t = std::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
  return distance(p, a + t * ab);
}

// Appends the kept indices strictly between first and last.
void splitBetween(std::span<const Vec2> points, std::size_t first, std::size_t last, double tolerance,
                  std::vector<std::size_t>& kept) {
  std::vector<std::pair<std::size_t, std::size_t>> pending{{first, last}};
  std::vector<std::size_t> found;
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    double worst = tolerance;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double d = distanceToSegment(points[i], points[a], points[b]);
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    if (at == a) continue;
    found.push_back(at);
    pending.push_back({a, at});
    pending.push_back({at, b});
  }
  std::sort(found.begin(), found.end());
  kept.insert(kept.end(), found.begin(), found.end());
}

}  // namespace

std::vector<std::size_t> simplifyRing(std::span<const Vec2> points, double tolerance) {
  std::vector<std::size_t> kept;
  if (points.empty()) return kept;
  std::size_t far = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (distance(points[i], points[0]) > distance(points[far], points[0])) far = i;
  kept.push_back(0);
  if (far == 0) return kept;
  splitBetween(points, 0, far, tolerance, kept);
  kept.push_back(far);
  // The second half runs back to the first point, appended as a copy.
  std::vector<Vec2> back(points.begin() + static_cast<std::ptrdiff_t>(far), points.end());
  back.push_back(points[0]);
  std::vector<std::size_t> rest;
  splitBetween(back, 0, back.size() - 1, tolerance, rest);
  for (const std::size_t i : rest) kept.push_back(far + i);
  return kept;
}

}  // namespace rl::centerline
