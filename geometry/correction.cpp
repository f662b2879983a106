#include "geometry/correction.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rl {
namespace {

using Extended = long double;

// Relative difference below which two scale factors count as one.
constexpr double kSimilarityTolerance = 1e-12;

bool nearlyEqual(double a, double b, double scale) {
  return std::fabs(a - b) <= kSimilarityTolerance * scale;
}

// The projective map's numerators u, v and denominator w at p.
struct ProjectiveTerms {
  Extended u, v, w;
};

ProjectiveTerms projectiveTerms(const Coefficients& c, Vec2 p) {
  return {(Extended{c[0]} * p.x + Extended{c[1]} * p.y) + c[2],
          (Extended{c[3]} * p.x + Extended{c[4]} * p.y) + c[5],
          (Extended{c[6]} * p.x + Extended{c[7]} * p.y) + 1.0L};
}

}  // namespace

double bilinearValue(double a, double b, double c, double d, double x, double y) {
  return static_cast<double>(((Extended{a} * x + Extended{b} * y) + (Extended{c} * x) * y) + d);
}

bool poleOffSheet(const ProjectiveParameters& p, std::int32_t width, std::int32_t height) {
  // The denominator is linear: its extremes over the rectangle lie at the corners.
  const auto w = [&p](Extended x, Extended y) { return (Extended{p[6]} * x + Extended{p[7]} * y) + 1.0L; };
  const Extended right = static_cast<Extended>(width) - 0.5L, bottom = static_cast<Extended>(height) - 0.5L;
  const std::array<Extended, 4> corners{w(-0.5L, -0.5L), w(right, -0.5L), w(-0.5L, bottom), w(right, bottom)};
  const auto [low, high] = std::minmax_element(corners.begin(), corners.end());
  return *low > 0 || *high < 0;
}

Correction Correction::flipRows(std::int32_t height) {
  Correction c;
  c.flip_ = true;
  c.height_ = static_cast<double>(height) - 1.0;
  // The flip is also written out as A..H, because jacobian, isAffine and isSimilarity have no flip
  // branch and read c_ directly. For height 100, row 0 maps to 99 and row 99 to 0.
  c.c_ = {1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, c.height_};
  return c;
}

Correction Correction::bilinear(const Coefficients& coefficients) {
  Correction c;
  c.flip_ = false;
  c.c_ = coefficients;
  return c;
}

Correction Correction::projective(const ProjectiveParameters& parameters) {
  Correction c;
  c.flip_ = false;
  c.projective_ = true;
  c.c_ = parameters;
  return c;
}

Correction Correction::of(const Transform& transform) {
  return transform.kind == TransformKind::Projective ? projective(transform.values)
                                                     : bilinear(transform.values);
}

Vec2 Correction::map(Vec2 p) const {
  if (flip_) return {p.x, height_ - p.y};
  if (projective_) {
    const auto [u, v, w] = projectiveTerms(c_, p);
    return {static_cast<double>(u / w), static_cast<double>(v / w)};
  }
  return {bilinearValue(c_[0], c_[1], c_[2], c_[3], p.x, p.y),
          bilinearValue(c_[4], c_[5], c_[6], c_[7], p.x, p.y)};
}

Jacobian Correction::jacobian(Vec2 p) const {
  if (projective_) {
    const auto [u, v, w] = projectiveTerms(c_, p);
    const Extended ww = w * w;
    // Quotient rule: the derivative of u / w by x is (u'·w − u·w') / w², here with u' = c_[0] and
    // w' = c_[6].
    return {
        static_cast<double>((c_[0] * w - u * c_[6]) / ww), static_cast<double>((c_[1] * w - u * c_[7]) / ww),
        static_cast<double>((c_[3] * w - v * c_[6]) / ww), static_cast<double>((c_[4] * w - v * c_[7]) / ww)};
  }
  return {c_[0] + c_[2] * p.y, c_[1] + c_[2] * p.x, c_[4] + c_[6] * p.y, c_[5] + c_[6] * p.x};
}

bool Correction::isAffine() const { return !projective_ && c_[2] == 0.0 && c_[6] == 0.0; }

bool Correction::isSimilarity() const {
  if (!isAffine()) return false;
  const double scale = std::max({std::fabs(c_[0]), std::fabs(c_[1]), std::fabs(c_[4]), std::fabs(c_[5])});
  // An all-zero linear part would pass both comparisons below, yet it collapses the plane to a
  // point.
  if (scale == 0.0) return false;
  // A turn has A = F and B = −E, a mirror A = −F and B = E. The row flip, with A = 1 and F = −1,
  // counts as a mirror.
  const bool turn = nearlyEqual(c_[0], c_[5], scale) && nearlyEqual(c_[1], -c_[4], scale);
  const bool mirror = nearlyEqual(c_[0], -c_[5], scale) && nearlyEqual(c_[1], c_[4], scale);
  return turn || mirror;
}

bool Correction::keepsStraight(Vec2 a, Vec2 b) const {
  return projective_ || isAffine() || a.x == b.x || a.y == b.y;
}

}  // namespace rl
