#include "fit/transform_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "calibration/correction_solve.h"
#include "geometry/correction.h"

namespace rl {
namespace {

using Extended = long double;
using Model = std::function<std::vector<Extended>(Extended c, Extended r, int axis)>;

// The reference: the least-squares problem in raw pixel and world units, its
// columns scaled to unit length, solved through the normal equations by
// Gaussian elimination in long double. Nothing shared with the fit but the
// model's definition.
std::vector<Extended> normalEquations(const std::vector<std::vector<Extended>>& rows,
                                      const std::vector<Extended>& rhs) {
  const std::size_t n = rows.front().size();
  std::vector<Extended> norm(n, 0);
  for (const auto& row : rows)
    for (std::size_t j = 0; j < n; ++j) norm[j] += row[j] * row[j];
  for (Extended& v : norm) v = std::sqrt(v);
  std::vector<std::vector<Extended>> m(n, std::vector<Extended>(n + 1, 0));
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) m[i][j] += rows[k][i] / norm[i] * rows[k][j] / norm[j];
      m[i][n] += rows[k][i] / norm[i] * rhs[k];
    }
  }
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t i = c + 1; i < n; ++i)
      if (std::fabs(m[i][c]) > std::fabs(m[pivot][c])) pivot = i;
    std::swap(m[c], m[pivot]);
    for (std::size_t i = c + 1; i < n; ++i) {
      const Extended f = m[i][c] / m[c][c];
      for (std::size_t j = c; j <= n; ++j) m[i][j] -= f * m[c][j];
    }
  }
  std::vector<Extended> x(n);
  for (std::size_t i = n; i-- > 0;) {
    Extended s = m[i][n];
    for (std::size_t j = i + 1; j < n; ++j) s -= m[i][j] * x[j];
    x[i] = s / m[i][i];
  }
  for (std::size_t j = 0; j < n; ++j) x[j] /= norm[j];
  return x;
}

std::array<Extended, 8> referenceLinear(TransformKind kind, const std::vector<ControlPoint>& points) {
  std::vector<std::vector<Extended>> rows;
  std::vector<Extended> rhs;
  std::array<Extended, 8> out{};
  if (kind == TransformKind::Similarity) {
    for (const ControlPoint& p : points) {
      rows.push_back({p.pixel.x, p.pixel.y, 1, 0});
      rhs.push_back(p.world.x);
      rows.push_back({-p.pixel.y, p.pixel.x, 0, 1});
      rhs.push_back(p.world.y);
    }
    const auto x = normalEquations(rows, rhs);
    return {x[0], x[1], 0, x[2], x[1], -x[0], 0, x[3]};
  }
  const bool xy = kind == TransformKind::BilinearLeastSquares;
  for (int axis = 0; axis < 2; ++axis) {
    rows.clear();
    rhs.clear();
    for (const ControlPoint& p : points) {
      const Extended c = p.pixel.x, r = p.pixel.y;
      rows.push_back(xy ? std::vector<Extended>{c, r, c * r, 1} : std::vector<Extended>{c, r, 1});
      rhs.push_back(axis == 0 ? p.world.x : p.world.y);
    }
    const auto x = normalEquations(rows, rhs);
    out[4 * axis] = x[0];
    out[4 * axis + 1] = x[1];
    out[4 * axis + 2] = xy ? x[2] : 0;
    out[4 * axis + 3] = xy ? x[3] : x[2];
  }
  return out;
}

// Gauss–Newton on the geometric error from the true parameters.
std::array<Extended, 8> referenceProjective(std::array<Extended, 8> p,
                                            const std::vector<ControlPoint>& points) {
  for (int iteration = 0; iteration < 30; ++iteration) {
    std::vector<std::vector<Extended>> rows;
    std::vector<Extended> rhs;
    for (const ControlPoint& q : points) {
      const Extended c = q.pixel.x, r = q.pixel.y;
      const Extended w = p[6] * c + p[7] * r + 1;
      const Extended X = (p[0] * c + p[1] * r + p[2]) / w, Y = (p[3] * c + p[4] * r + p[5]) / w;
      rows.push_back({c / w, r / w, 1 / w, 0, 0, 0, -X * c / w, -X * r / w});
      rhs.push_back(q.world.x - X);
      rows.push_back({0, 0, 0, c / w, r / w, 1 / w, -Y * c / w, -Y * r / w});
      rhs.push_back(q.world.y - Y);
    }
    const auto step = normalEquations(rows, rhs);
    for (std::size_t k = 0; k < 8; ++k) p[k] += step[k];
  }
  return p;
}

Extended rmsOf(const std::array<Extended, 8>& p, bool projective, const std::vector<ControlPoint>& points) {
  Extended sum = 0;
  for (const ControlPoint& q : points) {
    const Extended c = q.pixel.x, r = q.pixel.y;
    const Extended w = projective ? p[6] * c + p[7] * r + 1 : 1;
    const Extended X =
        projective ? (p[0] * c + p[1] * r + p[2]) / w : p[0] * c + p[1] * r + p[2] * c * r + p[3];
    const Extended Y =
        projective ? (p[3] * c + p[4] * r + p[5]) / w : p[4] * c + p[5] * r + p[6] * c * r + p[7];
    sum += (X - q.world.x) * (X - q.world.x) + (Y - q.world.y) * (Y - q.world.y);
  }
  return std::sqrt(sum / points.size());
}

// Known transforms of a 3000 × 2000 pixel sheet into world units with a far origin.
Transform knownTransform(TransformKind kind) {
  switch (kind) {
    case TransformKind::Similarity:
      return {kind, {0.0841, 0.0123, 0, 51234.5, 0.0123, -0.0841, 0, 70321.25}};
    case TransformKind::Affine:
      return {kind, {0.0841, 0.0132, 0, 51234.5, 0.0111, -0.0797, 0, 70321.25}};
    case TransformKind::Projective:
      return {kind, {0.0841, 0.0132, 51234.5, 0.0111, -0.0797, 70321.25, 2.1e-5, -3.3e-5}};
    default:
      return {kind, {0.0841, 0.0132, 1.7e-7, 51234.5, 0.0111, -0.0797, -2.3e-7, 70321.25}};
  }
}

std::vector<ControlPoint> pointsOf(const Transform& t, int count, double noise, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> column(0, 3000), row(0, 2000);
  std::normal_distribution<double> error(0, noise);
  const Correction map = Correction::of(t);
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    const Vec2 pixel{std::round(column(random) * 100) / 100, std::round(row(random) * 100) / 100};
    const Vec2 world = map.map(pixel);
    points.push_back({pixel, {world.x + error(random), world.y + error(random)}, true});
  }
  return points;
}

constexpr TransformKind kLeastSquaresKinds[] = {TransformKind::Similarity, TransformKind::Affine,
                                                TransformKind::Projective,
                                                TransformKind::BilinearLeastSquares};

TEST(FitTransform, RecoversKnownTransformsExactlyWithoutNoise) {
  for (const TransformKind kind : kLeastSquaresKinds) {
    const Transform truth = knownTransform(kind);
    for (const int count : {minimumPoints(kind), 12}) {
      const TransformFit fit = fitTransform(kind, pointsOf(truth, count, 0.0, 7));
      EXPECT_EQ(fit.transform.kind, kind);
      EXPECT_LT(fit.rmsWorld, 1e-9) << transformLabel(kind);
      // Through the fewest points the parameters are only as well fixed as
      // the points' spread allows; the map itself is exact over the sheet.
      for (const Vec2 corner : {Vec2{0, 0}, Vec2{3000, 0}, Vec2{0, 2000}, Vec2{3000, 2000}}) {
        const Vec2 want = Correction::of(truth).map(corner), got = Correction::of(fit.transform).map(corner);
        EXPECT_NEAR(got.x, want.x, 1e-6) << transformLabel(kind) << " " << count << " points";
        EXPECT_NEAR(got.y, want.y, 1e-6) << transformLabel(kind) << " " << count << " points";
      }
      if (count < 12) continue;
      for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(fit.transform.values[k], truth.values[k], 1e-9 * std::fabs(truth.values[k]))
            << transformLabel(kind) << ", parameter " << k;
      }
    }
  }
}

TEST(FitTransform, AgreesWithAnIndependentReferenceUnderNoise) {
  for (const TransformKind kind : kLeastSquaresKinds) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      const Transform truth = knownTransform(kind);
      const std::vector<ControlPoint> points = pointsOf(truth, 20, 0.5, seed);
      const bool projective = kind == TransformKind::Projective;
      std::array<Extended, 8> start{};
      for (int k = 0; k < 8; ++k) start[k] = truth.values[k];
      const auto reference = projective ? referenceProjective(start, points) : referenceLinear(kind, points);

      const TransformFit fit = fitTransform(kind, points);
      for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(fit.transform.values[k], static_cast<double>(reference[k]),
                    1e-9 * std::fabs(reference[k]))
            << transformLabel(kind) << " seed " << seed << ", parameter " << k;
      }
      const auto rms = static_cast<double>(rmsOf(reference, projective, points));
      EXPECT_NEAR(fit.rmsWorld, rms, 1e-9 * rms) << transformLabel(kind);
      EXPECT_GT(fit.rmsWorld, 0.2);
    }
  }
}

TEST(FitTransform, ProjectiveMapsAPhotographedSheetOntoItsRectangle) {
  // An A3 sheet (420 × 297 mm) photographed at an angle: its corners and a
  // few points along its edges and diagonals.
  const std::vector<Vec2> corners{{412.5, 318.25}, {3710.75, 502.5}, {3405.0, 2611.5}, {603.25, 2290.0}};
  const std::vector<Vec2> rectangle{{0, 297}, {420, 297}, {420, 0}, {0, 0}};
  std::vector<ControlPoint> points;
  for (int i = 0; i < 4; ++i) points.push_back({corners[i], rectangle[i], true});
  const TransformFit fit = fitTransform(TransformKind::Projective, points);
  const Correction map = Correction::of(fit.transform);
  for (int i = 0; i < 4; ++i) {
    const Vec2 w = map.map(corners[i]);
    EXPECT_NEAR(w.x, rectangle[i].x, 1e-6);
    EXPECT_NEAR(w.y, rectangle[i].y, 1e-6);
  }
  // More points, exactly on the sheet: the least-squares fit still lands on it.
  for (const Vec2 world : {Vec2{210, 148.5}, Vec2{100, 50}, Vec2{300, 250}}) {
    // The pixel of a world point through the inverse of the four-point map.
    const auto& p = fit.transform.values;
    const double a = p[0] - p[6] * world.x, b = p[1] - p[7] * world.x, c = world.x - p[2];
    const double d = p[3] - p[6] * world.y, e = p[4] - p[7] * world.y, f = world.y - p[5];
    const double det = a * e - b * d;
    points.push_back({{(c * e - b * f) / det, (a * f - c * d) / det}, world, true});
  }
  const TransformFit more = fitTransform(TransformKind::Projective, points);
  for (int i = 0; i < 4; ++i) {
    const Vec2 w = Correction::of(more.transform).map(corners[i]);
    EXPECT_NEAR(w.x, rectangle[i].x, 1e-6);
    EXPECT_NEAR(w.y, rectangle[i].y, 1e-6);
  }
}

TEST(FitTransform, SwitchedOffPointsAreCheckedNotFitted) {
  const Transform truth = knownTransform(TransformKind::Affine);
  std::vector<ControlPoint> points = pointsOf(truth, 5, 0.0, 11);
  points.push_back({{100, 100}, {0, 0}, false});  // far off, but switched off
  const TransformFit fit = fitTransform(TransformKind::Affine, points);
  EXPECT_LT(fit.rmsWorld, 1e-9);
  ASSERT_EQ(fit.residuals.size(), 6u);
  const Vec2 mapped = Correction::of(truth).map({100, 100});
  EXPECT_NEAR(fit.residuals[5].x, mapped.x, 1e-6);
  EXPECT_NEAR(fit.residuals[5].y, mapped.y, 1e-6);
}

TEST(FitTransform, RmsInPixelsIsTheWorldResidualThroughTheScale) {
  // A similarity of scale 0.5 (rows downwards, Y upwards); one point one world
  // unit off, so two pixels.
  std::vector<ControlPoint> points{{{0, 0}, {0, 0}, true},
                                   {{100, 0}, {50, 0}, true},
                                   {{0, 100}, {0, -50}, true},
                                   {{100, 100}, {50, -50}, true}};
  const TransformFit exact = fitTransform(TransformKind::Similarity, points);
  EXPECT_DOUBLE_EQ(exact.transform.values[0], 0.5);
  EXPECT_DOUBLE_EQ(exact.transform.values[5], -0.5);
  points[3].world.x += 1.0;
  const TransformFit fit = evaluateTransform(exact.transform, points);
  EXPECT_DOUBLE_EQ(fit.rmsWorld, 0.5);  // √(1 / 4)
  EXPECT_DOUBLE_EQ(fit.rmsPixels, 1.0);
  EXPECT_DOUBLE_EQ(fit.residuals[3].x, -1.0);
}

TEST(FitTransform, BilinearThroughFourIsTheComputeButtonsSolve) {
  const std::vector<ControlPoint> points{
      {{12, 7}, {10.5, 300.25}, true},      {{99, 0}, {0, 0}, false},
      {{1012, 33}, {850.125, 280.5}, true}, {{40, 980}, {20.75, 5.5}, true},
      {{1100, 1003}, {900.0, 1.25}, true},  {{500, 500}, {450, 150}, true}};
  std::vector<PointRowText> rows;
  for (const ControlPoint& p : points) {
    if (!p.enabled) continue;
    rows.push_back({QString::number(rows.size() + 1), QString::number(p.pixel.x), QString::number(p.pixel.y),
                    QString::number(p.world.x), QString::number(p.world.y)});
  }
  const CorrectionResult window = computeCorrection(rows);
  const TransformFit fit = fitTransform(TransformKind::Bilinear, points);
  ASSERT_EQ(window.status, SolveCode::Solved);
  EXPECT_EQ(fit.transform.values, window.coefficients);
}

struct Degenerate {
  const char* name;
  TransformKind kind;
  std::vector<Vec2> pixels;
  FitFailure failure;
};

TEST(FitTransform, NamesWhyPointsDoNotFixTheTransform) {
  const std::vector<Degenerate> cases{
      {"similarity, one point", TransformKind::Similarity, {{5, 5}}, FitFailure::TooFewPoints},
      {"similarity, two alike", TransformKind::Similarity, {{5, 5}, {5, 5}}, FitFailure::Coincident},
      {"affine, two points", TransformKind::Affine, {{0, 0}, {9, 1}}, FitFailure::TooFewPoints},
      {"affine, one line",
       TransformKind::Affine,
       {{0, 0}, {10, 5}, {20, 10}, {-4, -2}},
       FitFailure::Collinear},
      {"projective, three", TransformKind::Projective, {{0, 0}, {9, 0}, {0, 9}}, FitFailure::TooFewPoints},
      {"projective, three on a line",
       TransformKind::Projective,
       {{0, 0}, {10, 0}, {20, 0}, {5, 9}},
       FitFailure::ThreeOnALine},
      {"projective, one line",
       TransformKind::Projective,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}},
       FitFailure::Collinear},
      {"bilinear lsq, three on a row",
       TransformKind::BilinearLeastSquares,
       {{0, 0}, {10, 0}, {20, 0}, {0, 9}},
       FitFailure::Undetermined},
      {"bilinear, three on a row",
       TransformKind::Bilinear,
       {{0, 0}, {10, 0}, {20, 0}, {0, 9}, {9, 9}},
       FitFailure::Undetermined},
      {"none, points that fix any other",
       TransformKind::None,
       {{0, 0}, {10, 0}, {0, 9}, {9, 9}},
       FitFailure::Undetermined},
  };
  for (const Degenerate& c : cases) {
    std::vector<ControlPoint> points;
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
      points.push_back({c.pixels[i], {c.pixels[i].x * 2 + 1.0 * i, c.pixels[i].y * 3 - 2.0 * i}, true});
    points.push_back({{77, 13}, {1, 2}, false});  // a switched-off point fixes nothing
    try {
      fitTransform(c.kind, points);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const CalibrationError& e) {
      EXPECT_EQ(e.failure(), c.failure) << c.name << ": " << e.what();
      EXPECT_EQ(e.kind(), FaultKind::Usage);
      EXPECT_FALSE(e.userText().empty());
    }
  }
}

TEST(FitTransform, OverflowingValuesFail) {
  const std::vector<ControlPoint> points{
      {{0, 0}, {0, 0}, true}, {{1e-3, 0}, {1e306, 0}, true}, {{0, 1e-3}, {0, -1e306}, true}};
  EXPECT_THROW(fitTransform(TransformKind::Affine, points), CalibrationError);
}

// One world position near the largest double among ordinary ones: whatever
// the fit makes of it, its residuals or its map overflow, and every sheet
// would then fail on its own.
TEST(FitTransform, PointsThatOverflowFailAtTheFit) {
  for (const double huge : {1e308, -1e308, 1.7e308}) {
    for (const TransformKind kind :
         {TransformKind::Similarity, TransformKind::Affine, TransformKind::Bilinear,
          TransformKind::BilinearLeastSquares, TransformKind::Projective}) {
      SCOPED_TRACE(transformLabel(kind) + " " + std::to_string(huge));
      std::vector<ControlPoint> points;
      for (const Vec2 pixel : {Vec2{0, 0}, Vec2{100, 0}, Vec2{0, 100}, Vec2{100, 100}, Vec2{50, 30}})
        points.push_back({pixel, {2 * pixel.x + 7, 2 * pixel.y - 3}, true});
      points[1].world.x = huge;
      try {
        const TransformFit fit = fitTransform(kind, points);
        ADD_FAILURE() << "RMS " << fit.rmsWorld << " (" << fit.rmsPixels << " pixels)";
      } catch (const CalibrationError& e) {
        EXPECT_EQ(e.failure(), FitFailure::Overflow);
        EXPECT_STREQ(e.what(), "the values overflow");
      }
    }
  }
}

// Points on both sides of the pole of X = x / w, Y = y / w, w = 1 − x/1000.
TEST(FitTransform, AProjectiveMapWithItsPoleOnTheSheetIsRefusedWhenTheSheetIsKnown) {
  std::vector<ControlPoint> points;
  for (const Vec2 pixel : {Vec2{100, 100}, Vec2{400, 100}, Vec2{100, 400}, Vec2{400, 400}, Vec2{1600, 300}}) {
    const double w = 1 - pixel.x / 1000;
    points.push_back({pixel, {pixel.x / w, pixel.y / w}, true});
  }
  try {
    fitTransform(TransformKind::Projective, points, SheetSize{2000, 1000});
    ADD_FAILURE() << "no failure";
  } catch (const CalibrationError& e) {
    EXPECT_EQ(e.failure(), FitFailure::PoleOnSheet) << e.what();
    EXPECT_NE(std::string(e.what()).find("pole"), std::string::npos) << e.what();
  }
  // Without the sheet, or on one left of the pole, the map is found.
  for (const std::optional<SheetSize> sheet :
       {std::optional<SheetSize>(), std::optional(SheetSize{900, 1000})}) {
    const TransformFit fit = fitTransform(TransformKind::Projective, points, sheet);
    EXPECT_NEAR(fit.transform.values[6], -0.001, 1e-12);
    EXPECT_LT(fit.rmsWorld, 1e-6);
  }
}

}  // namespace
}  // namespace rl
