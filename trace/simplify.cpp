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
  // Ends that coincide give no line to project on, and the division below would be by zero.
  if (len2 == 0.0) return distance(p, a);
  // Clamping makes a point beyond either end measure to that end, not to the endless line.
  const double t = std::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
  return distance(p, a + t * ab);
}

// Appends the kept indices strictly between first and last; false, having
// appended nothing, when that would scan more than `budget` points.
bool splitSpan(std::span<const Vec2> points, std::size_t first, std::size_t last, double tolerance,
               std::size_t budget, std::vector<std::size_t>& kept) {
  std::vector<std::pair<std::size_t, std::size_t>> pending{{first, last}};
  std::vector<std::size_t> found;
  std::size_t scanned = 0;
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    scanned += b - a;
    if (scanned > budget) return false;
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
  return true;
}

// Splits scan their spans, so a path whose splits are lopsided (a zigzag
// takes one point off at a time) costs the square of its length. Past a
// budget a point the path is split at fixed points maxSpan apart first,
// and a fixed point goes again where the chord between its kept neighbours
// (no further apart than maxReach) holds the points between.

bool chordHolds(std::span<const Vec2> points, std::size_t a, std::size_t b, double tolerance) {
  for (std::size_t i = a + 1; i < b; ++i)
    if (distanceToSegment(points[i], points[a], points[b]) > tolerance) return false;
  return true;
}

// Appends the kept indices strictly between first and last.
void splitBetween(std::span<const Vec2> points, std::size_t first, std::size_t last, double tolerance,
                  const TraceParameters::Simplify& parameters, std::vector<std::size_t>& kept) {
  const std::size_t span = parameters.maxSpan;
  if (splitSpan(points, first, last, tolerance, parameters.budgetPerPoint * (last - first + 1), kept)) return;
  std::vector<std::size_t> found;
  std::vector<bool> fixed;
  for (std::size_t a = first; a < last; a += span) {
    const std::size_t b = std::min(a + span, last);
    splitSpan(points, a, b, tolerance, span * span, found);
    fixed.resize(found.size(), false);
    if (b < last) {
      found.push_back(b);
      fixed.push_back(true);
    }
  }
  std::size_t previous = first;
  for (std::size_t k = 0; k < found.size(); ++k) {
    const std::size_t next = k + 1 < found.size() ? found[k + 1] : last;
    if (fixed[k] && next - previous <= parameters.maxReach && chordHolds(points, previous, next, tolerance))
      continue;
    kept.push_back(found[k]);
    previous = found[k];
  }
}

}  // namespace

std::vector<std::size_t> simplifyRing(std::span<const Vec2> points, double tolerance,
                                      const TraceParameters::Simplify& parameters) {
  std::vector<std::size_t> kept;
  if (points.empty()) return kept;
  std::size_t far = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (distance(points[i], points[0]) > distance(points[far], points[0])) far = i;
  kept.push_back(0);
  if (far == 0) return kept;
  splitBetween(points, 0, far, tolerance, parameters, kept);
  kept.push_back(far);
  // The second half runs back to the first point, appended as a copy.
  std::vector<Vec2> back(points.begin() + static_cast<std::ptrdiff_t>(far), points.end());
  back.push_back(points[0]);
  std::vector<std::size_t> rest;
  splitBetween(back, 0, back.size() - 1, tolerance, parameters, rest);
  for (const std::size_t i : rest) kept.push_back(far + i);
  return kept;
}

}  // namespace rl::centerline
