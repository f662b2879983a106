#pragma once
// The transforms from pixel (c, r) — c the column, r the row from the top — to
// world (X, Y): none (the pixels with the rows counted up from the bottom row),
// or one a calibration may choose. All of these but the projective one are the
// bilinear form A..H (coefficients.h) with some of its coefficients fixed:
//   bilinear, bilinear least squares  X = A c + B r + C c r + D, Y = E c + F r + G c r + H
//   similarity                        A = −F, B = E, C = G = 0
//   affine                            C = G = 0
//   projective                        X = (p1 c + p2 r + p3) / (p7 c + p8 r + 1),
//                                     Y = (p4 c + p5 r + p6) / (p7 c + p8 r + 1)
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/coefficients.h"

namespace rl {

enum class TransformKind : std::uint8_t {
  Bilinear,              // through the first four enabled points
  Similarity,            // 2+ points
  Affine,                // 3+ points
  Projective,            // 4+ points
  BilinearLeastSquares,  // the bilinear form over all enabled points, 4+
  None,                  // no calibration: X = c, Y = (height − 1) − r; never fitted
};

// p1..p8 at indices 0..7.
using ProjectiveParameters = std::array<double, 8>;

// The one form a transform travels in, from a fit, the settings file or the
// command line to the world mapping; only the fits and Correction::of
// (geometry/correction.h) read its values.
struct Transform {
  TransformKind kind = TransformKind::Bilinear;
  // A..H, or p1..p8 for the projective kind; unused by none.
  std::array<double, 8> values = kIdentityCoefficients;
  friend bool operator==(const Transform&, const Transform&) = default;
};
inline constexpr Transform kNoTransform{TransformKind::None, kIdentityCoefficients};

// The fewest points that fix a transform of the kind (0 for none).
int minimumPoints(TransformKind kind);

// The kind's name as the window and the settings file give it (UTF-8):
// "双一次", "相似", "アフィン", "射影", "双一次（最小二乗）"; none has no name ("").
std::string transformLabel(TransformKind kind);
std::optional<TransformKind> parseTransformLabel(std::string_view label);

}  // namespace rl
