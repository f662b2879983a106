#pragma once
// Outlines of areas of a mask, along the pixel edges.
#include <vector>

#include "trace/bit_raster.h"
#include "trace/trace_gate.h"

namespace rl::centerline {

// Every boundary of the set pixels of mask, outer ones and those of holes,
// as closed rings through the midpoints of the pixel edges between set and
// clear pixels (which smooths the staircase of a slanted edge); set pixels
// touching at a corner share a boundary. Polls gate once a row.
std::vector<std::vector<Vec2>> traceOutlines(const BitRaster& mask, TraceGate& gate,
                                             std::int64_t progressBase);

}  // namespace rl::centerline
