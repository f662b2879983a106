#pragma once
// Curves as points: pure arithmetic for maps that do not keep arcs.
#include <vector>

#include "geometry/entities.h"

namespace rl {

// How far the stroke of width w may stray: max(1, w / 4) pixels.
double strokeTolerance(double width);

// Points on the arc from startAngle through sweep, both ends included, no
// chord farther than tolerance from the arc.
std::vector<Vec2> arcPoints(Vec2 centre, double radius, double startAngle, double sweep, double tolerance);

// The arc from a to b whose sweep is 4·atan(bulge), without its last point.
void appendBulgeArc(Vec2 a, Vec2 b, double bulge, double tolerance, std::vector<Vec2>& out);

// Splits the segment a–b into n equal pieces, without the end point.
void appendSegment(Vec2 a, Vec2 b, int pieces, std::vector<Vec2>& out);

}  // namespace rl
