#pragma once
// Filled areas: ink much wider than any stroke. They are drawn as their
// outline, not thinned, so they are taken out of the ink first.
#include "trace/bit_raster.h"
#include "trace/trace_gate.h"

namespace rl::centerline {

// A fill holds a square of side 2 kFillReach + 1 px of ink: wider than the
// broadest stroke, ragged edges and the joins of strokes included.
inline constexpr int kFillReach = 6;

// The opening of the ink by that square, grown by a pixel within the ink to
// take its ragged rim; removed from ink. Empty (0 × 0) when the sheet has no
// fill. Polls gate once a row.
BitRaster takeFills(BitRaster& ink, TraceGate& gate, std::int64_t progressBase);

}  // namespace rl::centerline
