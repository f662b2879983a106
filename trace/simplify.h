#pragma once
// Fewest vertices that keep a path within a tolerance: Douglas and Peucker's
// recursive split at the point farthest from the chord.
#include <cstddef>
#include <span>
#include <vector>

#include "geometry/entities.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

// For a closed ring (the last point joins the first): indices of the points
// kept, in order, split first at the point farthest from points[0].
std::vector<std::size_t> simplifyRing(std::span<const Vec2> points, double tolerance,
                                      const TraceParameters::Simplify& parameters);

}  // namespace rl::centerline
