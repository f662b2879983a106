/*
 * Turns arcs, bulged polyline stretches and straight segments into point lists. appendBulgeArc
 * derives centre and radius from two end points and leaves the sampling to arcPoints. The two
 * append functions leave out their end point, so consecutive stretches join without duplicates and
 * the caller adds the last point of an open curve.
 */
#include "geometry/flatten.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rl {
namespace {

// More pieces than this on one curve would only hide a broken input.
constexpr int kMaxPieces = 1 << 16;

}  // namespace

double strokeTolerance(double width) { return std::max(1.0, width / 4.0); }

std::vector<Vec2> arcPoints(Vec2 centre, double radius, double startAngle, double sweep, double tolerance) {
  int pieces = 1;
  if (radius > tolerance) {
    // A chord spanning the angle s strays radius·(1 − cos(s / 2)) from its arc; solving for the
    // tolerance gives the step. With radius 100 and tolerance 0.25 the step is about 0.141, so a
    // full circle takes 45 pieces.
    const double step = 2.0 * std::acos(1.0 - tolerance / radius);
    pieces = static_cast<int>(std::clamp(std::ceil(std::fabs(sweep) / step), 1.0, double{kMaxPieces}));
  } else {
    // A radius within the tolerance could push the acos argument out of range, so quarter turns
    // are used instead: 4 pieces for a full circle.
    pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2))));
  }
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(pieces) + 1);
  for (int i = 0; i <= pieces; ++i) {
    const double t = startAngle + sweep * i / pieces;
    points.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
  }
  return points;
}

void appendBulgeArc(Vec2 a, Vec2 b, double bulge, double tolerance, std::vector<Vec2>& out) {
  const double sweep = 4.0 * std::atan(bulge);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  // Coinciding ends give no direction, and the divisions by chord below would fail.
  if (chord == 0.0) {
    out.push_back(a);
    return;
  }
  const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
  // The centre lies off the chord's middle, to the side the arc turns.
  const double offset = radius * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
  const Vec2 middle{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
  const Vec2 centre{middle.x - dy / chord * offset, middle.y + dx / chord * offset};
  std::vector<Vec2> points =
      arcPoints(centre, radius, std::atan2(a.y - centre.y, a.x - centre.x), sweep, tolerance);
  // The sampled start carries rounding error; the given vertex replaces it exactly.
  points.front() = a;
  out.insert(out.end(), points.begin(), points.end() - 1);
}

void appendSegment(Vec2 a, Vec2 b, int pieces, std::vector<Vec2>& out) {
  for (int i = 0; i < pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  }
}

}  // namespace rl
