#include "fit/transform_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "geometry/correction.h"
#include "linalg/least_squares.h"
#include "linalg/linear_system.h"

namespace rl {
namespace {

using Extended = long double;

// Relative size below which a spread or a cross product counts as none.
constexpr Extended kFlatTolerance = 1e-12L;
// Gauss–Newton stops once a step changes no parameter by more than this
// (relative), once a step no longer lowers the error, or after
// kMaxIterations, fewer for many points: its steps shrink only slowly where
// no map fits the points, and each step solves over every point (10⁶
// points: about a second a step).
constexpr Extended kStepTolerance = 1e-16L;
constexpr int kMaxIterations = 50;
constexpr int kFewestIterations = 4;
constexpr std::size_t kPointStepBudget = 4'000'000;
// The largest coordinate whose square is still a double.
const Extended kLargestSquarable = std::sqrt(Extended{std::numeric_limits<double>::max()});

struct Point {
  Extended x, y;
};

// Shift to the centroid and scale to unit root-mean-square distance.
struct Frame {
  Extended cx = 0, cy = 0, scale = 1;
  Point to(Extended x, Extended y) const { return {(x - cx) / scale, (y - cy) / scale}; }
};

Frame frameOf(const std::vector<Point>& points) {
  Frame f;
  for (const Point& p : points) {
    f.cx += p.x;
    f.cy += p.y;
  }
  const auto n = static_cast<Extended>(points.size());
  f.cx /= n;
  f.cy /= n;
  Extended sum = 0;
  for (const Point& p : points) sum += (p.x - f.cx) * (p.x - f.cx) + (p.y - f.cy) * (p.y - f.cy);
  f.scale = std::sqrt(sum / n);
  if (!(f.scale > 0) || !std::isfinite(f.scale)) f.scale = 1;
  return f;
}

Extended cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
Extended squared(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

bool onOneLine(Point a, Point b, Point c) {
  const Extended reach = std::max({squared(a, b), squared(a, c), squared(b, c)});
  return std::fabs(cross(a, b, c)) <= kFlatTolerance * reach;
}

bool allCoincide(const std::vector<Point>& p) {
  Extended size = 0, spread = 0;
  for (const Point& q : p) {
    size = std::max({size, std::fabs(q.x), std::fabs(q.y)});
    spread = std::max(spread, squared(q, p.front()));
  }
  return std::sqrt(spread) <= kFlatTolerance * std::max<Extended>(size, 1);
}

bool allOnOneLine(const std::vector<Point>& p) {
  // The point farthest from the first spans the line, if there is one.
  std::size_t far = 0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (squared(p[i], p[0]) > squared(p[far], p[0])) far = i;
  }
  const Extended reach = squared(p[far], p[0]);
  for (const Point& q : p) {
    if (std::fabs(cross(p[0], p[far], q)) > kFlatTolerance * reach) return false;
  }
  return true;
}

bool anyThreeOnALine(const std::vector<Point>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = i + 1; j < p.size(); ++j) {
      for (std::size_t k = j + 1; k < p.size(); ++k) {
        if (onOneLine(p[i], p[j], p[k])) return true;
      }
    }
  }
  return false;
}

using Bilinear = std::array<Extended, 8>;  // A..H

// Coefficients found in the normalised frames, taken back to pixels and world:
// X = X0 + S·f((c − c0)/s, (r − r0)/s).
Bilinear denormalise(const Bilinear& n, const Frame& pixel, const Frame& world) {
  const Extended s = pixel.scale, c0 = pixel.cx, r0 = pixel.cy, S = world.scale;
  Bilinear out{};
  for (int axis = 0; axis < 2; ++axis) {
    const Extended a = n[4 * axis], b = n[4 * axis + 1], c = n[4 * axis + 2], d = n[4 * axis + 3];
    const Extended origin = axis == 0 ? world.cx : world.cy;
    out[4 * axis] = S * (a / s - c * r0 / (s * s));
    out[4 * axis + 1] = S * (b / s - c * c0 / (s * s));
    out[4 * axis + 2] = S * c / (s * s);
    out[4 * axis + 3] = origin + S * (d - a * c0 / s - b * r0 / s + c * c0 * r0 / (s * s));
  }
  return out;
}

struct Normalised {
  Frame pixelFrame, worldFrame;
  std::vector<Point> pixel, world;  // enabled points in the frames
};

Normalised normalise(const std::vector<Point>& pixel, const std::vector<Point>& world) {
  Normalised n{frameOf(pixel), frameOf(world), {}, {}};
  for (std::size_t i = 0; i < pixel.size(); ++i) {
    n.pixel.push_back(n.pixelFrame.to(pixel[i].x, pixel[i].y));
    n.world.push_back(n.worldFrame.to(world[i].x, world[i].y));
  }
  return n;
}

std::optional<Bilinear> fitLinearForm(TransformKind kind, const Normalised& n) {
  Bilinear f{};
  if (kind == TransformKind::Similarity) {
    LeastSquares ls(4);  // a, b, tx, ty
    for (std::size_t i = 0; i < n.pixel.size(); ++i) {
      const Point p = n.pixel[i], w = n.world[i];
      ls.addRow({p.x, p.y, 1, 0}, w.x);
      ls.addRow({-p.y, p.x, 0, 1}, w.y);
    }
    const auto x = ls.solve();
    if (!x) return std::nullopt;
    const Extended a = (*x)[0], b = (*x)[1];
    return Bilinear{a, b, 0, (*x)[2], b, -a, 0, (*x)[3]};
  }
  const bool withXY = kind == TransformKind::BilinearLeastSquares;
  for (int axis = 0; axis < 2; ++axis) {
    LeastSquares ls(withXY ? 4 : 3);
    for (std::size_t i = 0; i < n.pixel.size(); ++i) {
      const Point p = n.pixel[i];
      const Extended target = axis == 0 ? n.world[i].x : n.world[i].y;
      if (withXY) {
        ls.addRow({p.x, p.y, p.x * p.y, 1}, target);
      } else {
        ls.addRow({p.x, p.y, 1}, target);
      }
    }
    const auto x = ls.solve();
    if (!x) return std::nullopt;
    f[4 * axis] = (*x)[0];
    f[4 * axis + 1] = (*x)[1];
    f[4 * axis + 2] = withXY ? (*x)[2] : 0;
    f[4 * axis + 3] = withXY ? (*x)[3] : (*x)[2];
  }
  return f;
}

using Homography = std::array<Extended, 8>;  // p1..p8, p9 = 1

struct ProjectedPoint {
  Extended u, v, w;
};

ProjectedPoint project(const Homography& q, Point p) {
  return {q[0] * p.x + q[1] * p.y + q[2], q[3] * p.x + q[4] * p.y + q[5], q[6] * p.x + q[7] * p.y + 1};
}

std::optional<Homography> linearisedProjective(const Normalised& n) {
  LeastSquares ls(8);
  for (std::size_t i = 0; i < n.pixel.size(); ++i) {
    const Point p = n.pixel[i], w = n.world[i];
    ls.addRow({p.x, p.y, 1, 0, 0, 0, -w.x * p.x, -w.x * p.y}, w.x);
    ls.addRow({0, 0, 0, p.x, p.y, 1, -w.y * p.x, -w.y * p.y}, w.y);
  }
  const auto x = ls.solve();
  if (!x) return std::nullopt;
  Homography q{};
  std::copy(x->begin(), x->end(), q.begin());
  return q;
}

// Σ |world − u/w|² in the frames; infinite where a point meets the pole.
Extended squaredError(const Homography& q, const Normalised& n) {
  Extended sum = 0;
  for (std::size_t i = 0; i < n.pixel.size(); ++i) {
    const ProjectedPoint m = project(q, n.pixel[i]);
    if (m.w == 0) return std::numeric_limits<Extended>::infinity();
    const Extended dx = n.world[i].x - m.u / m.w, dy = n.world[i].y - m.v / m.w;
    sum += dx * dx + dy * dy;
  }
  return sum;
}

int iterationsFor(std::size_t points) {
  return static_cast<int>(std::clamp<std::size_t>(kPointStepBudget / std::max<std::size_t>(points, 1),
                                                  kFewestIterations, kMaxIterations));
}

// Gauss–Newton on Σ |world − u/w|², each step a linear least-squares solve.
std::optional<Homography> refineProjective(Homography q, const Normalised& n) {
  Extended error = squaredError(q, n);
  const int iterations = iterationsFor(n.pixel.size());
  for (int iteration = 0; iteration < iterations; ++iteration) {
    LeastSquares ls(8);
    for (std::size_t i = 0; i < n.pixel.size(); ++i) {
      const Point p = n.pixel[i], t = n.world[i];
      const ProjectedPoint m = project(q, p);
      if (m.w == 0) return std::nullopt;
      const Extended X = m.u / m.w, Y = m.v / m.w;
      ls.addRow({p.x / m.w, p.y / m.w, 1 / m.w, 0, 0, 0, -X * p.x / m.w, -X * p.y / m.w}, t.x - X);
      ls.addRow({0, 0, 0, p.x / m.w, p.y / m.w, 1 / m.w, -Y * p.x / m.w, -Y * p.y / m.w}, t.y - Y);
    }
    const auto step = ls.solve();
    if (!step) return std::nullopt;
    Homography next = q;
    Extended largest = 0, size = 0;
    for (std::size_t k = 0; k < 8; ++k) {
      next[k] += (*step)[k];
      largest = std::max(largest, std::fabs((*step)[k]));
      size = std::max(size, std::fabs(next[k]));
    }
    const Extended nextError = squaredError(next, n);
    // A step that makes the error no smaller ends the refinement without it.
    if (!(nextError < error)) break;
    q = next;
    error = nextError;
    if (largest <= kStepTolerance * std::max<Extended>(size, 1)) break;
  }
  return q;
}

// H = M · H' · N, with N the pixel frame's normaliser and M the world frame's
// denormaliser, scaled so that its last entry is 1.
std::optional<Homography> denormaliseProjective(const Homography& q, const Frame& pixel, const Frame& world) {
  const Extended h[3][3] = {{q[0], q[1], q[2]}, {q[3], q[4], q[5]}, {q[6], q[7], 1}};
  const Extended nm[3][3] = {{1 / pixel.scale, 0, -pixel.cx / pixel.scale},
                             {0, 1 / pixel.scale, -pixel.cy / pixel.scale},
                             {0, 0, 1}};
  const Extended mm[3][3] = {{world.scale, 0, world.cx}, {0, world.scale, world.cy}, {0, 0, 1}};
  Extended hn[3][3]{}, out[3][3]{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) hn[i][j] += h[i][k] * nm[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) out[i][j] += mm[i][k] * hn[k][j];
  const Extended last = out[2][2];
  if (last == 0 || !std::isfinite(last)) return std::nullopt;
  return Homography{out[0][0] / last, out[0][1] / last, out[0][2] / last, out[1][0] / last,
                    out[1][1] / last, out[1][2] / last, out[2][0] / last, out[2][1] / last};
}

// The eight equations of the first four points, solved as the calibration
// window's compute button solves them.
std::optional<Bilinear> solveThroughFour(const std::vector<Point>& pixel, const std::vector<Point>& world) {
  ClearSystem(SystemSize, SystemMatrix, SystemRhs);
  for (std::size_t i = 0; i < 4; ++i)
    SetPointEquations(static_cast<std::int32_t>(i + 1), static_cast<double>(pixel[i].x),
                      static_cast<double>(pixel[i].y), static_cast<double>(world[i].x),
                      static_cast<double>(world[i].y));
  SolveBilinearSystem();
  if (SolveStatus != SolveCode::Solved) return std::nullopt;
  Bilinear b{};
  std::copy_n(SystemSolution.begin(), 8, b.begin());
  return b;
}

std::string pointsText(int n) { return std::to_string(n) + (n == 1 ? " point" : " points"); }

std::string causeOf(FitFailure failure, TransformKind kind, int n) {
  const std::string name = kind == TransformKind::None ? "none" : transformLabel(kind);
  switch (failure) {
    case FitFailure::TooFewPoints:
      return "too few points: " + name + " needs at least " + std::to_string(minimumPoints(kind)) +
             " enabled points, " + std::to_string(n) + " given";
    case FitFailure::Coincident:
      return "the points do not fix the transform: the " + pointsText(n) + " share one pixel position";
    case FitFailure::Collinear:
      return "the points do not fix the transform: the " + pointsText(n) + " lie on one line";
    case FitFailure::ThreeOnALine:
      return "the points do not fix the transform: three of the four points lie on one line";
    case FitFailure::Undetermined:
      return "the points do not fix the transform " + name;
    case FitFailure::PoleOnSheet:
      return "the projective map found has its pole (where its denominator is 0) on the sheet";
    case FitFailure::Overflow:
      break;
  }
  return "the values overflow";
}

std::string userTextOf(FitFailure failure, TransformKind kind, int n) {
  const std::string name = kind == TransformKind::None ? "変換式" : transformLabel(kind);
  switch (failure) {
    case FitFailure::TooFewPoints:
      return name + "には有効な点が" + std::to_string(minimumPoints(kind)) + "点以上必要です（" +
             std::to_string(n) + "点）";
    case FitFailure::Coincident:
      return "有効な点の画素位置がすべて同じです。" + name + "が決まりません";
    case FitFailure::Collinear:
      return "有効な点がすべて一直線上にあります。" + name + "が決まりません";
    case FitFailure::ThreeOnALine:
      return "4点のうち3点が一直線上にあります。" + name + "が決まりません";
    case FitFailure::Undetermined:
      return "この点の配置では" + name + "が決まりません";
    case FitFailure::PoleOnSheet:
      return "求めた射影変換の極（分母が 0 になる直線）が画像の中を通ります";
    case FitFailure::Overflow:
      break;
  }
  return "計算結果が大きすぎます（桁あふれ）";
}

bool finite(const std::array<double, 8>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::array<double, 8> rounded(const std::array<Extended, 8>& values) {
  std::array<double, 8> out{};
  for (std::size_t k = 0; k < 8; ++k) out[k] = static_cast<double>(values[k]);
  return out;
}

}  // namespace

CalibrationError::CalibrationError(FitFailure failure, TransformKind kind, int enabledPoints)
    : Fault(FaultKind::Usage, causeOf(failure, kind, enabledPoints),
            userTextOf(failure, kind, enabledPoints)),
      failure_(failure) {}

TransformFit fitTransform(TransformKind kind, const std::vector<ControlPoint>& points,
                          std::optional<SheetSize> sheet) {
  std::vector<Point> pixel, world;
  for (const ControlPoint& p : points) {
    if (!p.enabled) continue;
    pixel.push_back({p.pixel.x, p.pixel.y});
    world.push_back({p.world.x, p.world.y});
  }
  const int n = static_cast<int>(pixel.size());
  auto fail = [&](FitFailure f) { return CalibrationError(f, kind, n); };
  // None is no map a point could fix.
  if (kind == TransformKind::None) throw fail(FitFailure::Undetermined);
  if (n < minimumPoints(kind)) throw fail(FitFailure::TooFewPoints);
  // Residuals are summed as squares, and a map fitted to such values
  // overflows on any sheet: refused here rather than at every sheet.
  const auto inRange = [](Point p) {
    return std::fabs(p.x) <= kLargestSquarable && std::fabs(p.y) <= kLargestSquarable;
  };
  if (!std::all_of(pixel.begin(), pixel.end(), inRange) || !std::all_of(world.begin(), world.end(), inRange))
    throw fail(FitFailure::Overflow);
  if (allCoincide(pixel)) throw fail(FitFailure::Coincident);
  if (kind != TransformKind::Similarity && allOnOneLine(pixel)) throw fail(FitFailure::Collinear);

  Transform t{kind, {}};
  if (kind == TransformKind::Bilinear) {
    pixel.resize(4);
    world.resize(4);
    const auto b = solveThroughFour(pixel, world);
    if (!b) throw fail(FitFailure::Undetermined);
    t.values = rounded(*b);
  } else if (kind == TransformKind::Projective) {
    if (n == 4 && anyThreeOnALine(pixel)) throw fail(FitFailure::ThreeOnALine);
    const Normalised norm = normalise(pixel, world);
    auto q = linearisedProjective(norm);
    if (q) q = refineProjective(*q, norm);
    if (!q) throw fail(FitFailure::Undetermined);
    const auto h = denormaliseProjective(*q, norm.pixelFrame, norm.worldFrame);
    if (!h) throw fail(FitFailure::Overflow);
    t.values = rounded(*h);
    if (sheet && !poleOffSheet(t.values, sheet->width, sheet->height)) throw fail(FitFailure::PoleOnSheet);
  } else {
    const Normalised norm = normalise(pixel, world);
    const auto f = fitLinearForm(kind, norm);
    if (!f) throw fail(FitFailure::Undetermined);
    t.values = rounded(denormalise(*f, norm.pixelFrame, norm.worldFrame));
  }
  if (!finite(t.values)) throw fail(FitFailure::Overflow);
  TransformFit fit = evaluateTransform(t, points);
  if (!std::isfinite(fit.rmsWorld) || !std::isfinite(fit.rmsPixels)) throw fail(FitFailure::Overflow);
  return fit;
}

TransformFit evaluateTransform(const Transform& transform, const std::vector<ControlPoint>& points) {
  const Correction correction = Correction::of(transform);
  TransformFit fit{transform, {}, {}, 0.0, 0.0};
  Extended sumWorld = 0, sumPixels = 0;
  int n = 0;
  for (const ControlPoint& p : points) {
    const Vec2 mapped = correction.map(p.pixel);
    const Extended dx = Extended{mapped.x} - p.world.x, dy = Extended{mapped.y} - p.world.y;
    fit.residuals.push_back({static_cast<double>(dx), static_cast<double>(dy)});
    const Jacobian j = correction.jacobian(p.pixel);
    const Extended det = Extended{j.xx} * j.yy - Extended{j.xy} * j.yx;
    const Extended px = (j.yy * dx - j.xy * dy) / det, py = (-j.yx * dx + j.xx * dy) / det;
    fit.pixelResiduals.push_back({static_cast<double>(px), static_cast<double>(py)});
    if (!p.enabled) continue;
    ++n;
    sumWorld += dx * dx + dy * dy;
    sumPixels += px * px + py * py;
  }
  if (n > 0) {
    fit.rmsWorld = static_cast<double>(std::sqrt(sumWorld / n));
    fit.rmsPixels = static_cast<double>(std::sqrt(sumPixels / n));
  }
  return fit;
}

}  // namespace rl
