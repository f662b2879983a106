#pragma once
// Least-squares fits of a line and of a circle to points of a centre line,
// with how far the points stray from the fit.
#include <span>

#include "geometry/entities.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

struct LineFit {
  Vec2 centre;                // mean of the points
  Vec2 direction;             // unit; the principal axis (total least squares)
  double maxDeviation = 0.0;  // largest distance of a point from the line
  double rms = 0.0;           // root mean square of those distances
};

// At least one point.
LineFit fitLine(std::span<const Vec2> points);

struct CircleFit {
  bool valid = false;  // false for fewer than 3 points or points (nearly) on a line
  Vec2 centre;
  double radius = 0.0;
  double maxDeviation = 0.0;  // largest | |p − centre| − radius |
  double rms = 0.0;           // root mean square of those
};

// Kåsa's algebraic fit, refined by Gauss–Newton on the geometric distances
// unless `refine` is false (a quick look whether a circle fits at all).
CircleFit fitCircle(std::span<const Vec2> points, const TraceParameters::Circles& parameters,
                    bool refine = true);

// The signed angle swept going through the points in order around centre.
double sweptAngle(std::span<const Vec2> points, Vec2 centre);

}  // namespace rl::centerline
