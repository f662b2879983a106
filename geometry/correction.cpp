#include "geometry/correction.h"

#include <algorithm>
#include <cmath>

namespace rl {
namespace {

using Extended = long double;

// Relative difference below which two scale factors count as one.
constexpr double kSimilarityTolerance = 1e-12;

bool nearlyEqual(double a, double b, double scale) {
  return std::fabs(a - b) <= kSimilarityTolerance * scale;
}

}  // namespace

double bilinearValue(double a, double b, double c, double d, double x, double y) {
  return static_cast<double>(((Extended{a} * x + Extended{b} * y) + (Extended{c} * x) * y) + d);
}

Correction Correction::flipRows(std::int32_t height) {
  Correction c;
  c.flip_ = true;
  c.height_ = static_cast<double>(height) - 1.0;
  c.c_ = {1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, c.height_};
  return c;
}

Correction Correction::bilinear(const Coefficients& coefficients) {
  Correction c;
  c.flip_ = false;
  c.c_ = coefficients;
  return c;
}

Vec2 Correction::map(Vec2 p) const {
  if (flip_) return {p.x, height_ - p.y};
  return {bilinearValue(c_[0], c_[1], c_[2], c_[3], p.x, p.y),
          bilinearValue(c_[4], c_[5], c_[6], c_[7], p.x, p.y)};
}

Jacobian Correction::jacobian(Vec2 p) const {
  return {c_[0] + c_[2] * p.y, c_[1] + c_[2] * p.x, c_[4] + c_[6] * p.y, c_[5] + c_[6] * p.x};
}

bool Correction::isAffine() const { return c_[2] == 0.0 && c_[6] == 0.0; }

bool Correction::isSimilarity() const {
  if (!isAffine()) return false;
  const double scale = std::max({std::fabs(c_[0]), std::fabs(c_[1]), std::fabs(c_[4]), std::fabs(c_[5])});
  if (scale == 0.0) return false;
  const bool turn = nearlyEqual(c_[0], c_[5], scale) && nearlyEqual(c_[1], -c_[4], scale);
  const bool mirror = nearlyEqual(c_[0], -c_[5], scale) && nearlyEqual(c_[1], c_[4], scale);
  return turn || mirror;
}

bool Correction::keepsStraight(Vec2 a, Vec2 b) const { return isAffine() || a.x == b.x || a.y == b.y; }

}  // namespace rl
