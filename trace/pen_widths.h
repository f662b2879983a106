#pragma once
// The sheet's pens, read from how its ink wears away: eroded a pixel deep
// at a time (a 3 × 3 square and a cross in turn, near enough a disc), a
// stroke w px wide loses its two rims, about 2 px of ink a pixel of its
// length, at every step until about w / 2 steps have gone. So the ink a
// step takes, halved, is the length of ink at least twice that deep; and
// where that length falls, over two steps, a pen's strokes end. A fill's rim
// shrinks slowly from one step to the next and names no pen.
#include <cstdint>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

struct PenWidths {
  // By step k: px of length of ink more than k px deep either side of its
  // middle (lengthDeeper[0]: all of the ink's length); steps + 1 of them.
  std::vector<double> lengthDeeper;
  // The widest pen that draws a share of the sheet worth naming, px; 1 for
  // a sheet of hairlines or none.
  double heavy = 1.0;
};

class WorkPool;

// In bands of rows on pool, each fed `parameters.steps` rows past its ends;
// the same on any number of threads. Polls gate once a row with
// progressBase + the row.
PenWidths measurePens(const BitRaster& ink, TraceGate& gate, std::int64_t progressBase, WorkPool& pool,
                      const TraceParameters::Work::Bands& shape, const TraceParameters::Pens& parameters);

}  // namespace rl::centerline
