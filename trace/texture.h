#pragma once
// Texture: ink that is no line work — noise, halftone and dither, shading
// scanned bilevel, a checkerboard of single pixels. No centre line means
// anything there, and its skeleton is one junction with ends by the
// thousand, so it is taken out of the ink before thinning and drawn as the
// outline of the area it covers, as a fill is.
//
// Texture is told by its topological events: ink pixels where three or more
// strokes would meet, lone ink pixels and lone paper pixels (pinholes), and
// small pieces of ink (a block's Euler number, pieces less holes, when above
// zero: the dots of a halftone; holes are no events, a hatch's mesh has as
// many). Random ink of any density from 5 % to 95 %, error-diffused grey
// from 3 % to 97 % and halftone dots on a 6-px screen up to 30 % have at
// least 0.028 of them a pixel (but grey near a third, which the dither draws
// as 1-px diagonals 2 px apart: 0.018). Line work keeps below 0.015 even in
// cross-hatching of 2-px lines 3 px apart, 1-px text about 0.01, dashes
// 12 px long in rows 6 px apart 0.011 (ends of strokes are no events: dense
// dashes would have as many as noise). Blocks of a few thousand pixels are
// judged whole, by their count
// (TraceParameters::Texture).
#include "trace/bit_raster.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

class WorkPool;

// Removes the texture's ink from ink and returns the area it covered, or a
// 0 × 0 raster when there is none. The texture's ink is the ink within
// reach px (a square's reach) of the events of texture blocks and
// of the corners of their pieces of ink (pixels alone in a 2 × 2 window), and
// the ink joined to it within reach steps more; its area is that ink
// closed by the square of side 2 reach + 1. Linear in the sheet,
// 5 + reach passes over it; polls gate once a row of each. The blocks are
// counted in bands of whole block rows on pool, the same on any number of
// threads; the texture's area, on the few sheets that have one, on the
// caller's thread.
BitRaster takeTexture(BitRaster& ink, TraceGate& gate, std::int64_t progressBase, WorkPool& pool,
                      const TraceParameters::Work::Bands& shape, const TraceParameters::Texture& parameters);

}  // namespace rl::centerline
