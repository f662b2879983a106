#pragma once
// Plane arithmetic on pixel-frame points, for the tracer's own use.
#include <cmath>
#include <vector>

#include "geometry/entities.h"

namespace rl::centerline {

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator*(double s, Vec2 a) { return {s * a.x, s * a.y}; }
constexpr double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline double distance(Vec2 a, Vec2 b) { return length(a - b); }
inline Vec2 unit(Vec2 a) {
  const double n = length(a);
  return n > 0.0 ? Vec2{a.x / n, a.y / n} : Vec2{1.0, 0.0};
}
constexpr Vec2 normalOf(Vec2 direction) { return {-direction.y, direction.x}; }
// The length of a polyline through the points.
inline double pathLength(const std::vector<Vec2>& points) {
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
  return total;
}

inline constexpr double kPi = 3.14159265358979323846;

// An angle difference brought into (−π, π].
inline double wrapAngle(double a) {
  while (a <= -kPi) a += 2.0 * kPi;
  while (a > kPi) a -= 2.0 * kPi;
  // The lower bound is excluded, so −π comes out as π.
  return a;
}

}  // namespace rl::centerline
