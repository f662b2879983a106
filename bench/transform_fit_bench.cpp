// The calibration fits: with a points file and a kind, prints the fitted
// parameters and the RMS with every digit (for transform_fit_numpy.py);
// without arguments, times each fit over 20 and 1000 noisy points, and the
// projective one over 10⁶ points that no map fits (2.4 s here, with the
// refinement's steps bounded by the points' number; 51 s at 50 steps).
//
//   transform_fit_bench POINTS.csv similarity|affine|projective|bilinear-lsq
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "fit/point_file.h"
#include "fit/transform_fit.h"
#include "geometry/correction.h"

using namespace rl;

namespace {

// The seed is fixed and the distributions are built afresh on each call, so the same transform and
// count give the same points in every run. Only the world positions get noise; the image positions
// are exact.
std::vector<ControlPoint> noisyPoints(const Transform& t, int count) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> column(0, 9000), row(0, 6000);
  std::normal_distribution<double> noise(0, 0.3);
  const Correction map = Correction::of(t);
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i) {
    // A braced list is evaluated from left to right, so the column is drawn before the row and the
    // sequence stays repeatable.
    const Vec2 p{column(random), row(random)};
    const Vec2 w = map.map(p);
    points.push_back({p, {w.x + noise(random), w.y + noise(random)}, true});
  }
  return points;
}

// Pixels and world positions drawn apart: no projective map comes near them.
std::vector<ControlPoint> inconsistentPoints(int count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> column(0, 9000), row(0, 6000), world(-5000, 5000);
  std::vector<ControlPoint> points;
  for (int i = 0; i < count; ++i)
    points.push_back({{column(random), row(random)}, {world(random), world(random)}, true});
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, TransformKind> kinds[] = {
      {"similarity", TransformKind::Similarity},
      {"affine", TransformKind::Affine},
      {"projective", TransformKind::Projective},
      {"bilinear-lsq", TransformKind::BilinearLeastSquares}};
  if (argc == 3) {
    for (const auto& [name, kind] : kinds) {
      if (std::strcmp(argv[2], name) != 0) continue;
      const TransformFit fit = fitTransform(kind, readPointsFile(QString::fromLocal8Bit(argv[1])));
      for (const double v : fit.transform.values) std::printf("%.17g\n", v);
      std::printf("%.17g\n", fit.rmsWorld);
      return 0;
    }
    std::fprintf(stderr, "unknown kind %s\n", argv[2]);
    return 2;
  }
  const Transform truth{TransformKind::Projective,
                        {0.0841, 0.0132, 51234.5, 0.0111, -0.0797, 70321.25, 2.1e-6, -3.3e-6}};
  for (const int count : {20, 1000}) {
    const std::vector<ControlPoint> points = noisyPoints(truth, count);
    for (const auto& [name, kind] : kinds) {
      constexpr int kRepeats = 200;
      const auto start = std::chrono::steady_clock::now();
      double sink = 0;
      for (int i = 0; i < kRepeats; ++i) sink += fitTransform(kind, points).rmsWorld;
      const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
      std::printf("%-13s %5d points: %9.1f µs a fit (RMS %.4g)\n", name, count, took.count() / kRepeats,
                  sink / kRepeats);
    }
  }
  // The worst case of the Gauss–Newton refinement: 10⁶ points that fit badly.
  const std::vector<ControlPoint> points = inconsistentPoints(1000000);
  const auto start = std::chrono::steady_clock::now();
  const TransformFit fit = fitTransform(TransformKind::Projective, points);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("projective    10⁶ inconsistent points: %.2f s (RMS %.4g)\n", took.count(), fit.rmsWorld);
  return 0;
}
