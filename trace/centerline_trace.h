#pragma once
// The centre-line tracer: reads a sheet of ink, finds the centre lines of its
// strokes and hands them to a drawing sink as CAD entities in pixel
// coordinates (geometry/entities.h):
// - a straight stroke becomes one LINE between its true ends, a circle one
//   CIRCLE, a circular arc one ARC, any other curve or chain one POLYLINE
//   within max(1, w/4) px of the centre curve (closed when it closes);
// - strokes that run straight through a crossing or a T stay whole; a stroke
//   that ends on another ends on its centre line;
// - fragments of a stroke that a scan broke, across gaps of ink up to
//   max(2, w) px, on one line or one circle, are one entity; the dashes of
//   a dashed line (wider or regular gaps) stay apart;
// - a filled area (much wider than the sheet's heavy pen) becomes its
//   outline, a closed POLYLINE of width 0 on the centre curve of the stroke
//   bounding it (trace/fill_outlines.h), and so does the area of texture
//   (noise, halftone, dither: trace/texture.h); a dot (no longer than wide,
//   as wide as the sheet's lightest pen) one POINT at its centre; specks and
//   slivers of noise give nothing;
// - every entity's width is the estimated stroke width in pixels.
// The sheet is held at one bit a pixel; the work is linear in the sheet.
#include <chrono>
#include <cstdint>

#include "geometry/drawing_sink.h"
#include "ink/ink_rows.h"
#include "trace/trace_parameters.h"

namespace rl {

enum class TraceStage { Reading, Tracing, Writing };

class TraceProgress {
 public:
  virtual ~TraceProgress() = default;
  // false asks the trace to stop; it then returns promptly (within 0.2 s).
  virtual bool checkpoint(TraceStage stage, std::int64_t done, std::int64_t total) = 0;
  // The least time between two checkpoints while tracing and writing; zero
  // asks at every point where the trace could stop.
  virtual std::chrono::milliseconds interval() const { return std::chrono::milliseconds(8); }
};

// The whole trace's share done, 0 to 1, at a checkpoint: reading the sheet
// up to 0.1, tracing it (pens, fills, texture, thinning, graph, junctions,
// each a part of the stage's total) up to 0.8, writing (the outlines, the
// fits of the strokes' ends and bridges, the strokes shaped and handed on)
// up to 1, which the last checkpoint reports. It never goes back over one
// trace's checkpoints.
double traceFraction(TraceStage stage, std::int64_t done, std::int64_t total);

struct TraceResult {
  bool finished = true;
  std::int64_t entities = 0;
};

// Reads every row of ink, traces the centre lines and hands each entity to
// sink, on the calling thread.
// During Reading: checkpoint(Reading, row, height) before rows 0, 50, 100, ...;
// during Tracing and Writing: at least every ~20 ms of work, at most every
// interval(); once every entity is handed on, checkpoint(Writing, total,
// total). Exceptions of the rows or the sink pass through. A stopped trace
// hands nothing more to sink. Every tunable of every stage comes from
// parameters; the work runs on parameters.work.threads threads in all, the
// caller's included, and gives the same entities in the same order on any
// number of them.
TraceResult traceCenterlines(InkRows& ink, DrawingSink& sink, TraceProgress& progress,
                             const TraceParameters& parameters = TraceParameters{});

}  // namespace rl
