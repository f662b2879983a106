#pragma once
// Dots: spots about as long as they are wide, too small for a centre line.
#include <optional>

#include "geometry/entities.h"
#include "trace/bit_raster.h"
#include "trace/pixel_paths.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

// The dot whose ink holds `seed`: a POINT at the centroid of its ink, as wide
// as a disc of the same area. Ink too large for a dot gives a POINT at seed.
PointEntity dotAt(const BitRaster& ink, Pixel seed);

// That POINT when the ink holding `seed` is a dot: no longer than
// parameters.aspect times as wide (by its second moments).
std::optional<PointEntity> roundDotAt(const BitRaster& ink, Pixel seed,
                                      const TraceParameters::Dots& parameters);

}  // namespace rl::centerline
