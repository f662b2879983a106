#pragma once
// Filled areas: ink much wider than any stroke. They are drawn as their
// outline, not thinned, so they are taken out of the ink first.
#include "trace/bit_raster.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"
#include "trace/work_pool.h"

namespace rl::centerline {

// A fill holds a square of side 2 reach + 1 px of ink: wider than the
// broadest stroke, ragged edges and the joins of strokes included, on a
// sheet of light pens, and on a sheet of heavier pens that many times its
// heavy pen, so that their small symbols, arrowheads and hatching, merged
// into blots, are still strokes (TraceParameters::Fills).
// The reach for a sheet whose heavy pen (pen_widths.h) is heavyPen px.
int fillReachFor(double heavyPen, const TraceParameters::Fills& parameters);

// The opening of the ink by that square, grown by a pixel within the ink to
// take its ragged rim; removed from ink. Empty (0 × 0) when the sheet has no
// fill. The filters run in bands of rows on the pool, the same on any
// number of threads. Polls gate once a row (of the caller's, in bands) of
// each of its four passes, progressBase + 0 to progressBase + 4 height.
BitRaster takeFills(BitRaster& ink, int reach, TraceGate& gate, WorkPool& pool,
                    const TraceParameters::Work::Bands& shape, std::int64_t progressBase);

}  // namespace rl::centerline
