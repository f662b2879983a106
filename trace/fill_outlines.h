#pragma once
// The outlines written for areas not traced by their centre lines: fills and
// texture, each a closed POLYLINE of width 0.
//
// A drawing's fill is nearly always bounded by a drawn stroke (a solid dot
// is a circle with its inside filled, a filled arrowhead a triangle), whose
// ink runs on half a pen width past the fill's own edge. So a fill's outline
// is written half the bounding pen's width inside the ink's edge, on that
// stroke's centre curve; the pen is the one drawing the strokes round the
// fill. Texture is written along the ink's edge.
#include <vector>

#include "geometry/entities.h"
#include "trace/bit_raster.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

// The outlines of `fills`; `strokes` is the ink left once they are taken
// out. An outer ring that a stroke leaves, or that is round (a solid dot),
// is inset by half the width of the strokes round it unless it has outer
// corners sharper than that pen draws or is too thin for it; holes, dots
// with no stroke near and other rings stay at the ink's edge. `reach` is the
// fill's (fill_regions.h); the tunables are TraceParameters::Outlines.
// Polls gate once a row.
std::vector<Entity> fillOutlines(const BitRaster& fills, const BitRaster& strokes, int reach, TraceGate& gate,
                                 std::int64_t progressBase, const TraceParameters& parameters);

// The outlines of `mask` along the ink's edge. Polls gate once a row.
std::vector<Entity> edgeOutlines(const BitRaster& mask, TraceGate& gate, std::int64_t progressBase,
                                 const TraceParameters& parameters);

}  // namespace rl::centerline
