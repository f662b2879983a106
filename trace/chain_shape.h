#pragma once
// What a centre line becomes: one LINE, CIRCLE or ARC when it fits within
// the tolerance of its width, else a POLYLINE of the fewest vertices within
// it; a POINT when the stroke is a dot. Free ends are carried out to where
// the stroke's ink ends, less half its width (thinning eats that much).
#include "geometry/entities.h"
#include "trace/bit_raster.h"
#include "trace/junctions.h"

namespace rl::centerline {

// How near a centre line of width w must stay to the stroke's: max(1, w/4).
double centreTolerance(double width);

// The stroke width along a chain: the median of strokeWidthAt at its pixels.
double chainWidth(const ChainPoints& chain, const BitRaster& ink);

// At least one point.
Entity shapeChain(const ChainPoints& chain, const BitRaster& ink);

}  // namespace rl::centerline
