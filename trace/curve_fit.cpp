#include "trace/curve_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "trace/plane.h"

namespace rl::centerline {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

// Gaussian elimination with partial pivoting; nothing for a singular system.
std::optional<Vector3> solve3(Matrix3 a, Vector3 b) {
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    // Even the largest pivot left is almost zero, as happens when the points of a circle fit lie
    // on one line.
    if (std::abs(a[pivot][col]) < 1e-12) return std::nullopt;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int r = col + 1; r < 3; ++r) {
      const double f = a[r][col] / a[col][col];
      for (int c = col; c < 3; ++c) a[r][c] -= f * a[col][c];
      b[r] -= f * b[col];
    }
  }
  Vector3 x{};
  for (int r = 2; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < 3; ++c) s -= a[r][c] * x[c];
    x[r] = s / a[r][r];
  }
  return x;
}

// Needs at least one point, as it divides by the count.
Vec2 meanOf(std::span<const Vec2> points) {
  Vec2 sum;
  for (const Vec2 p : points) sum = sum + p;
  return (1.0 / static_cast<double>(points.size())) * sum;
}

}  // namespace

LineFit fitLine(std::span<const Vec2> points) {
  LineFit fit;
  fit.centre = meanOf(points);
  double sxx = 0.0, sxy = 0.0, syy = 0.0;
  for (const Vec2 p : points) {
    const Vec2 d = p - fit.centre;
    sxx += d.x * d.x;
    sxy += d.x * d.y;
    syy += d.y * d.y;
  }
  // Half the angle of the doubled moments is the axis of greatest spread. Points (-1,-1), (0,0),
  // (1,1) give sxx = sxy = syy = 2, so atan2(4, 0) / 2 = 45°. The sign of the direction says
  // nothing about the order of the points; lineFrom turns it to suit the chain.
  const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
  fit.direction = {std::cos(angle), std::sin(angle)};
  const Vec2 normal = normalOf(fit.direction);
  double squares = 0.0;
  for (const Vec2 p : points) {
    const double d = std::abs(dot(p - fit.centre, normal));
    fit.maxDeviation = std::max(fit.maxDeviation, d);
    squares += d * d;
  }
  fit.rms = std::sqrt(squares / static_cast<double>(points.size()));
  return fit;
}

CircleFit fitCircle(std::span<const Vec2> points, const TraceParameters::Circles& parameters, bool refine) {
  CircleFit fit;
  if (points.size() < 3) return fit;
  // Kåsa: x² + y² + D x + E y + F = 0 by least squares, about the mean.
  const Vec2 origin = meanOf(points);
  Matrix3 a{};
  Vector3 b{};
  for (const Vec2 q : points) {
    const Vec2 p = q - origin;
    const Vector3 row{p.x, p.y, 1.0};
    const double rhs = -(p.x * p.x + p.y * p.y);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) a[r][c] += row[r] * row[c];
      b[r] += row[r] * rhs;
    }
  }
  const auto algebraic = solve3(a, b);
  if (!algebraic) return fit;
  double cx = -(*algebraic)[0] / 2.0, cy = -(*algebraic)[1] / 2.0;
  double r2 = cx * cx + cy * cy - (*algebraic)[2];
  if (!(r2 > 0.0) || !std::isfinite(r2)) return fit;
  double radius = std::sqrt(r2);
  // Points this flat to their circle are a line.
  double spread = 0.0;
  for (const Vec2 q : points) spread = std::max(spread, length(q - origin));
  if (radius > parameters.flatRadius * spread) return fit;

  // Gauss–Newton on the distances |p − c| − r, of a few dozen points.
  const std::size_t stride = std::max<std::size_t>(1, points.size() / parameters.refinePoints);
  for (int iteration = 0; refine && iteration < parameters.iterations; ++iteration) {
    Matrix3 jtj{};
    Vector3 jtr{};
    for (std::size_t i = 0; i < points.size(); i += stride) {
      const Vec2 p = points[i] - origin;
      const double dx = p.x - cx, dy = p.y - cy;
      const double d = std::max(std::sqrt(dx * dx + dy * dy), 1e-9);
      const Vector3 j{-dx / d, -dy / d, -1.0};
      const double residual = d - radius;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) jtj[r][c] += j[r] * j[c];
        jtr[r] -= j[r] * residual;
      }
    }
    const auto step = solve3(jtj, jtr);
    if (!step) break;
    cx += (*step)[0];
    cy += (*step)[1];
    radius += (*step)[2];
    if (std::abs((*step)[0]) + std::abs((*step)[1]) + std::abs((*step)[2]) < 1e-6) break;
  }
  if (!(radius > 0.0) || !std::isfinite(radius)) return fit;
  fit.valid = true;
  fit.centre = origin + Vec2{cx, cy};
  fit.radius = radius;
  double squares = 0.0;
  for (const Vec2 p : points) {
    const double d = std::abs(distance(p, fit.centre) - radius);
    fit.maxDeviation = std::max(fit.maxDeviation, d);
    squares += d * d;
  }
  fit.rms = std::sqrt(squares / static_cast<double>(points.size()));
  return fit;
}

// Adds up signed turns between neighbouring points, so the total can pass half a turn without
// wrapping: three quarter turns give 270°, where comparing the two ends alone would give -90°.
// Each step must turn by less than 180° about the centre.
double sweptAngle(std::span<const Vec2> points, Vec2 centre) {
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 a = points[i - 1] - centre, b = points[i] - centre;
    total += std::atan2(cross(a, b), dot(a, b));
  }
  return total;
}

}  // namespace rl::centerline
