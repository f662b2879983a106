#pragma once
// The line and the circle nearest a row of dashes' sample points.
#include <optional>
#include <vector>

#include "geometry/entities.h"

namespace rl::layers {

struct Line {
  Vec2 at;         // a point on it
  Vec2 direction;  // of unit length
};

struct Circle {
  Vec2 centre;
  double radius = 0.0;
};

// The line nearest the points (total least squares), through their mean;
// nothing when they are all one point.
std::optional<Line> fitLine(const std::vector<Vec2>& points);

// The circle nearest the points in the algebraic sense (Kåsa); nothing when
// they lie on one line.
std::optional<Circle> fitCircle(const std::vector<Vec2>& points);

// A point's place along the line from its point, and its signed offset across.
double along(const Line& line, Vec2 p);
double across(const Line& line, Vec2 p);

}  // namespace rl::layers
