#pragma once
// Fitting the calibration's transforms (geometry/transform.h) to control
// points, and their residuals. Pure arithmetic over long double; no widgets,
// no settings.
//
// With the fewest points a transform needs, it passes through them; with
// more, it is the least-squares fit over every enabled point. Pixels and
// world positions are first shifted to their centroids and scaled to unit
// spread, so that the solve (linalg/least_squares.h) sees comparable columns.
// The projective fit minimises the geometric world-space error
// Σ |world − map(pixel)|²: the linearised (algebraic) equations give the
// start, Gauss–Newton refines it. The bilinear kind keeps today's solve: the
// eight equations of the first four enabled points through linalg/partpivt.h.
//
// Switched-off points are never fitted; they get residuals all the same.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fault/fault.h"
#include "geometry/entities.h"
#include "geometry/transform.h"

namespace rl {

struct ControlPoint {
  Vec2 pixel;  // column, row from the top
  Vec2 world;
  bool enabled = true;
};

enum class FitFailure {
  TooFewPoints,  // fewer enabled points than the kind needs
  Coincident,    // every enabled point at one pixel position
  Collinear,     // every enabled point on one line
  ThreeOnALine,  // projective through four points, three of them on a line
  Undetermined,  // the points fix no unique transform of the kind otherwise
  Overflow,      // the solve or the values it gives overflow
  PoleOnSheet,   // projective, the pole of the map found crosses the sheet
};

// Why a fit failed: cause in English, user text in Japanese (FaultKind::Usage).
class CalibrationError : public Fault {
 public:
  CalibrationError(FitFailure failure, TransformKind kind, int enabledPoints);
  FitFailure failure() const { return failure_; }

 private:
  FitFailure failure_;
};

struct TransformFit {
  Transform transform;
  // map(pixel) − world for every point, enabled or not, in order.
  std::vector<Vec2> residuals;
  // The same taken back to pixels through the map's local derivatives (the
  // inverse Jacobian at each point).
  std::vector<Vec2> pixelResiduals;
  // √(Σ(dX² + dY²)/n) over the n enabled points, in world units and in
  // pixels.
  double rmsWorld = 0.0;
  double rmsPixels = 0.0;
};

// The sheet the points were taken on, in pixels.
struct SheetSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Throws CalibrationError naming the cause (Undetermined for none, which no
// points fix); nothing else changes. Given the
// sheet, a projective map whose pole crosses it (poleOffSheet,
// geometry/correction.h) is refused too.
TransformFit fitTransform(TransformKind kind, const std::vector<ControlPoint>& points,
                          std::optional<SheetSize> sheet = std::nullopt);

// Residuals and RMS of a transform found before.
TransformFit evaluateTransform(const Transform& transform, const std::vector<ControlPoint>& points);

}  // namespace rl
