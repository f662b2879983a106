#include "layers/dash_fits.h"

#include <cmath>

namespace rl::layers {

std::optional<Line> fitLine(const std::vector<Vec2>& points) {
  Vec2 mean;
  for (const Vec2& p : points) {
    mean.x += p.x / static_cast<double>(points.size());
    mean.y += p.y / static_cast<double>(points.size());
  }
  double xx = 0, xy = 0, yy = 0;
  for (const Vec2& p : points) {
    xx += (p.x - mean.x) * (p.x - mean.x);
    xy += (p.x - mean.x) * (p.y - mean.y);
    yy += (p.y - mean.y) * (p.y - mean.y);
  }
  if (xx + yy < 1e-12) return std::nullopt;
  const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
  return Line{mean, {std::cos(angle), std::sin(angle)}};
}

double along(const Line& line, Vec2 p) {
  return (p.x - line.at.x) * line.direction.x + (p.y - line.at.y) * line.direction.y;
}
double across(const Line& line, Vec2 p) {
  return (p.y - line.at.y) * line.direction.x - (p.x - line.at.x) * line.direction.y;
}

std::optional<Circle> fitCircle(const std::vector<Vec2>& points) {
  // Solved about the points' mean, for precision.
  Vec2 mean;
  for (const Vec2& p : points) {
    mean.x += p.x / static_cast<double>(points.size());
    mean.y += p.y / static_cast<double>(points.size());
  }
  // x² + y² + D x + E y + F = 0 in least squares: the normal equations.
  double m[3][4] = {};
  for (const Vec2& q : points) {
    const double x = q.x - mean.x, y = q.y - mean.y;
    const double row[3] = {x, y, 1.0};
    const double rhs = -(x * x + y * y);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      m[i][3] += row[i] * rhs;
    }
  }
  const auto det3 = [&](int replaced) {
    const auto at = [&](int i, int j) { return j == replaced ? m[i][3] : m[i][j]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  };
  const double det = det3(-1);
  if (std::fabs(det) < 1e-9) return std::nullopt;
  const double d = det3(0) / det, e = det3(1) / det, f = det3(2) / det;
  const double squared = 0.25 * (d * d + e * e) - f;
  if (!(squared > 0.0)) return std::nullopt;
  return Circle{{mean.x - 0.5 * d, mean.y - 0.5 * e}, std::sqrt(squared)};
}

}  // namespace rl::layers
