#include "trace/centerline_trace.h"

#include <malloc.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/fill_regions.h"
#include "trace/junctions.h"
#include "trace/outline.h"
#include "trace/packed_rows.h"
#include "trace/pen_widths.h"
#include "trace/simplify.h"
#include "trace/skeleton_graph.h"
#include "trace/stroke_output.h"
#include "trace/texture.h"
#include "trace/thinning.h"
#include "trace/trace_gate.h"
#include "trace/work_pool.h"

namespace rl {
namespace {

using namespace centerline;

constexpr std::int32_t kRowsPerReadingCheckpoint = 50;
// Tracing progress in rows of the sheet, by phase (the pens, then the fills, count as fills;
// the texture's passes follow its reach).
constexpr std::int64_t kFillRows = 3, kThinRows = 10, kGraphRows = 3;

BitRaster readInk(InkRows& rows, TraceGate& gate) {
  BitRaster ink(rows.width(), rows.height());
  for (std::int32_t y = 0; y < rows.height(); ++y) {
    if (y % kRowsPerReadingCheckpoint == 0) gate.ask(TraceStage::Reading, y, rows.height());
    const InkWord* row = rows.next();
    if (row == nullptr) break;
    std::copy(row, row + ink.stride(), ink.row(y));
  }
  return ink;
}

// The staircase of a slanted edge, evened out over a few pixel edges.
std::vector<Vec2> smoothRing(const std::vector<Vec2>& ring, std::size_t smoothing) {
  const std::size_t n = ring.size();
  if (n < 2 * smoothing + 1) return ring;
  std::vector<Vec2> smooth(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 sum;
    for (std::size_t k = n - smoothing; k <= n + smoothing; ++k) {
      sum.x += ring[(i + k) % n].x;
      sum.y += ring[(i + k) % n].y;
    }
    smooth[i] = {sum.x / static_cast<double>(2 * smoothing + 1),
                 sum.y / static_cast<double>(2 * smoothing + 1)};
  }
  return smooth;
}

void addOutlines(const BitRaster& fills, TraceGate& gate, std::int64_t base,
                 const TraceParameters& parameters, std::vector<Entity>& out) {
  for (const auto& edges : traceOutlines(fills, gate, base)) {
    const std::vector<Vec2> ring = smoothRing(edges, parameters.outlines.smoothing);
    PolylineEntity outline;
    outline.closed = true;
    for (const std::size_t i : simplifyRing(ring, parameters.outlines.tolerance, parameters.simplify))
      outline.vertices.push_back({ring[i], 0.0});
    if (outline.vertices.size() >= 2) out.push_back(std::move(outline));
  }
}

// The centre lines as a graph. The raster is thinned in place while its
// ink waits packed, and gets it back once the graph holds the centre lines.
SkeletonGraph skeletonOf(BitRaster& ink, TraceGate& gate, WorkPool& pool, const TraceParameters::Work& work,
                         std::int64_t graphBase) {
  const PackedRows strokes(ink, pool, work.packing, gate);
  thin(ink, gate, pool, work.thinning);
  SkeletonGraph graph = extractGraph(ink, gate, pool, work.graph, graphBase);
  strokes.paintInto(ink);
  return graph;
}

}  // namespace

// Entities go to the sink as they are shaped, so that no more than one is
// held at a time but the few fill outlines.
TraceResult traceCenterlines(InkRows& rows, DrawingSink& sink, TraceProgress& progress,
                             const TraceParameters& parameters) {
  TraceGate gate(progress);
  WorkPool pool(std::max(1, parameters.work.threads));
  // Only threads of a pool need it, and every mapping costs: a batch's
  // sheets, one thread each, keep their heaps.
  if (pool.threads() > 1) mallopt(M_MMAP_THRESHOLD, parameters.work.largeBlockBytes);
  TraceResult result;
  try {
    BitRaster ink = readInk(rows, gate);
    const std::int64_t h = ink.height();
    const std::int64_t textureRows = 5 + parameters.texture.reach;
    gate.enter(TraceStage::Tracing, (kFillRows + textureRows + kThinRows + kGraphRows) * h);
    std::vector<Entity> outlines;
    PackedRows fills;
    {
      const int reach = fillReachFor(measurePens(ink, gate, 0, parameters.pens).heavy, parameters.fills);
      const BitRaster fillMask = takeFills(ink, reach, gate, pool, parameters.work.fills, h);
      if (fillMask.height() > 0) {
        addOutlines(fillMask, gate, kFillRows * h, parameters, outlines);
        fills = PackedRows(fillMask, pool, parameters.work.packing, gate);
      }
    }
    {
      const BitRaster textureArea = takeTexture(ink, gate, kFillRows * h, parameters.texture);
      if (textureArea.height() > 0)
        addOutlines(textureArea, gate, (kFillRows + textureRows) * h, parameters, outlines);
    }
    const SkeletonGraph graph =
        skeletonOf(ink, gate, pool, parameters.work, (kFillRows + textureRows + kThinRows) * h);
    const ResolvedGraph resolved = resolveJunctions(graph, ink, gate, parameters);

    gate.enter(TraceStage::Writing,
               static_cast<std::int64_t>(outlines.size() + resolved.chains.size() +
                                         resolved.lonelyNodes.size() + graph.lone.size()));
    const auto hand = [&](const Entity& entity) {
      gate.poll(result.entities);
      sink.add(entity);
      ++result.entities;
    };
    for (const Entity& outline : outlines) hand(outline);
    writeStrokes(graph, resolved, ink, fills, gate, pool, static_cast<std::int64_t>(outlines.size()),
                 parameters, hand);
  } catch (const TraceStopped&) {
    result.finished = false;
  }
  return result;
}

}  // namespace rl
