#pragma once
// Thinning: ink strokes become centre lines one pixel wide, 8-connected, with
// the connectivity and the ends of every stroke kept.
#include "trace/bit_raster.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"
#include "trace/work_pool.h"

namespace rl::centerline {

// Guo and Hall's two-pass parallel rule, 64 pixels at a time and only near
// words that the two passes before changed; then the staircase corners the
// rule leaves are dropped, so that a plain path has two neighbours a pixel.
// The rule's passes run in bands of rows on the pool, with the same result
// on any number of threads. Polls gate once a row of the caller's.
void thin(BitRaster& raster, TraceGate& gate, WorkPool& pool, const TraceParameters::Work::Bands& shape);

// Whether a pixel whose 8 neighbours are the bits of `ring` (bit 0 north,
// then clockwise: NE, E, SE, S, SW, W, NW) can go without splitting or
// joining anything: its ink neighbours form one 8-connected group and one of
// its 4-neighbours is paper.
bool isSimple(unsigned ring);

}  // namespace rl::centerline
