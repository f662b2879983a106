#pragma once
// What a centre line becomes: one LINE, CIRCLE or ARC when it fits within
// the tolerance of its width, else a POLYLINE of its line and arc pieces
// (chain_pieces.h), the arcs as bulges; a POINT when the stroke is a dot. Free ends are carried out to where
// the stroke's ink ends, less half its width (thinning eats that much), or
// to the edge of a fill they run into.
#include "geometry/entities.h"
#include "trace/bit_raster.h"
#include "trace/junctions.h"
#include "trace/packed_rows.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

// How near a centre line of width w must stay to the stroke's: max(1, w/4).
double centreTolerance(double width);

// A chain seen through the ink: every stride-th of its points moved to the
// middle of the ink across the stroke (junctions stay), and the stroke's
// width, the mean of the middle half of the widths across it.
struct StrokeSamples {
  std::vector<Vec2> centred;
  double width = 1.0;
};
StrokeSamples sampleStroke(const ChainPoints& chain, const BitRaster& ink, std::size_t stride,
                           const TraceParameters::Shape& shape);

// At least one point. A free end whose ink runs into a fill (fills, maybe
// 0 × 0) ends on the fill's edge.
Entity shapeChain(const ChainPoints& chain, const BitRaster& ink, const PackedRows& fills,
                  const TraceParameters& parameters);

}  // namespace rl::centerline
