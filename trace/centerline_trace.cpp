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
// Blocks this large come straight from the system and go back when freed:
// each of the pool's threads keeps its own heap, and would otherwise hold
// on to the peak of every stage it helped with.
constexpr int kLargeBlockBytes = 256 << 10;
// Fill outlines run through the midpoints of pixel edges, within half a
// pixel of the true edge.
constexpr double kOutlineTolerance = 0.75;
constexpr std::size_t kOutlineSmoothing = 2;
// Tracing progress in rows of the sheet, by phase (the pens, then the fills, count as fills).
constexpr std::int64_t kFillRows = 3, kTextureRows = 5 + kTextureReach, kThinRows = 10, kGraphRows = 3;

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
std::vector<Vec2> smoothRing(const std::vector<Vec2>& ring) {
  const std::size_t n = ring.size();
  if (n < 2 * kOutlineSmoothing + 1) return ring;
  std::vector<Vec2> smooth(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 sum;
    for (std::size_t k = n - kOutlineSmoothing; k <= n + kOutlineSmoothing; ++k) {
      sum.x += ring[(i + k) % n].x;
      sum.y += ring[(i + k) % n].y;
    }
    smooth[i] = {sum.x / (2 * kOutlineSmoothing + 1), sum.y / (2 * kOutlineSmoothing + 1)};
  }
  return smooth;
}

void addOutlines(const BitRaster& fills, TraceGate& gate, std::int64_t base, std::vector<Entity>& out) {
  for (const auto& edges : traceOutlines(fills, gate, base)) {
    const std::vector<Vec2> ring = smoothRing(edges);
    PolylineEntity outline;
    outline.closed = true;
    for (const std::size_t i : simplifyRing(ring, kOutlineTolerance))
      outline.vertices.push_back({ring[i], 0.0});
    if (outline.vertices.size() >= 2) out.push_back(std::move(outline));
  }
}

// The centre lines as a graph. The raster is thinned in place while its
// ink waits packed, and gets it back once the graph holds the centre lines.
SkeletonGraph skeletonOf(BitRaster& ink, TraceGate& gate, WorkPool& pool, std::int64_t graphBase) {
  const PackedRows strokes(ink, pool, gate);
  thin(ink, gate, pool);
  SkeletonGraph graph = extractGraph(ink, gate, pool, graphBase);
  strokes.paintInto(ink);
  return graph;
}

}  // namespace

// Entities go to the sink as they are shaped, so that no more than one is
// held at a time but the few fill outlines.
TraceResult traceCenterlines(InkRows& rows, DrawingSink& sink, TraceProgress& progress, int threads) {
  TraceGate gate(progress);
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
  WorkPool pool(std::max(1, threads));
  TraceResult result;
  try {
    BitRaster ink = readInk(rows, gate);
    const std::int64_t h = ink.height();
    gate.enter(TraceStage::Tracing, (kFillRows + kTextureRows + kThinRows + kGraphRows) * h);
    std::vector<Entity> outlines;
    PackedRows fills;
    {
      const int reach = fillReachFor(measurePens(ink, gate, 0).heavy);
      const BitRaster fillMask = takeFills(ink, reach, gate, pool, h);
      if (fillMask.height() > 0) {
        addOutlines(fillMask, gate, kFillRows * h, outlines);
        fills = PackedRows(fillMask, pool, gate);
      }
    }
    {
      const BitRaster textureArea = takeTexture(ink, gate, kFillRows * h);
      if (textureArea.height() > 0) addOutlines(textureArea, gate, (kFillRows + kTextureRows) * h, outlines);
    }
    const SkeletonGraph graph = skeletonOf(ink, gate, pool, (kFillRows + kTextureRows + kThinRows) * h);
    const ResolvedGraph resolved = resolveJunctions(graph, ink, gate);

    gate.enter(TraceStage::Writing,
               static_cast<std::int64_t>(outlines.size() + resolved.chains.size() +
                                         resolved.lonelyNodes.size() + graph.lone.size()));
    const auto hand = [&](const Entity& entity) {
      gate.poll(result.entities);
      sink.add(entity);
      ++result.entities;
    };
    for (const Entity& outline : outlines) hand(outline);
    writeStrokes(graph, resolved, ink, fills, gate, pool, static_cast<std::int64_t>(outlines.size()), hand);
  } catch (const TraceStopped&) {
    result.finished = false;
  }
  return result;
}

}  // namespace rl
