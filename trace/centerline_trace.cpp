#include "trace/centerline_trace.h"

#include <malloc.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/fill_outlines.h"
#include "trace/fill_regions.h"
#include "trace/junctions.h"
#include "trace/packed_rows.h"
#include "trace/pen_widths.h"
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
// The tracing stage's share of each step, in rows of the sheet: about the
// passes each makes over it (the texture's follow its reach; thinning's
// follow the strokes' widths, and stay in their share).
constexpr std::int64_t kPenShare = 1, kFillShare = 3, kOutlineShare = 1, kThinShare = 10, kGraphShare = 3,
                       kJunctionShare = 3;

// The tracing stage's steps in turn, each a part of the stage's total.
class Steps {
 public:
  Steps(TraceGate& gate, std::int64_t rows) : gate_(gate), rows_(rows) {}
  // The next step: `share` rows' worth of the stage, counted in `units` of its own.
  void next(std::int64_t share, std::int64_t units) {
    gate_.part(at_ * rows_, share * rows_, units);
    at_ += share;
  }

 private:
  TraceGate& gate_;
  std::int64_t rows_;
  std::int64_t at_ = 0;
};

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

// The centre lines as a graph. The raster is thinned in place while its
// ink waits packed, and gets it back once the graph holds the centre lines.
SkeletonGraph skeletonOf(BitRaster& ink, TraceGate& gate, Steps& steps, WorkPool& pool,
                         const TraceParameters::Work& work) {
  const PackedRows strokes(ink, pool, work.packing, gate);
  steps.next(kThinShare, kThinShare * ink.height());
  thin(ink, gate, pool, work.thinning);
  steps.next(kGraphShare, kGraphShare * ink.height());
  SkeletonGraph graph = extractGraph(ink, gate, pool, work.graph, 0);
  strokes.paintInto(ink, pool, work.packing, gate);
  return graph;
}

}  // namespace

double traceFraction(TraceStage stage, std::int64_t done, std::int64_t total) {
  const double share = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  switch (stage) {
    case TraceStage::Reading:
      return 0.1 * share;
    case TraceStage::Tracing:
      return 0.1 + 0.7 * share;
    case TraceStage::Writing:
      return 0.8 + 0.2 * share;
  }
  return 1.0;
}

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
    const std::int64_t textureShare = 5 + parameters.texture.reach;
    gate.enter(TraceStage::Tracing, (kPenShare + kFillShare + 2 * kOutlineShare + textureShare + kThinShare +
                                     kGraphShare + kJunctionShare) *
                                        h);
    Steps steps(gate, h);
    std::vector<Entity> outlines;
    PackedRows fills;
    {
      steps.next(kPenShare, h);
      const int reach = fillReachFor(
          measurePens(ink, gate, 0, pool, parameters.work.pens, parameters.pens).heavy, parameters.fills);
      steps.next(kFillShare, 4 * h);
      const BitRaster fillMask = takeFills(ink, reach, gate, pool, parameters.work.fills, 0);
      steps.next(kOutlineShare, h);
      if (fillMask.height() > 0) {
        outlines = fillOutlines(fillMask, ink, reach, gate, 0, parameters);
        fills = PackedRows(fillMask, pool, parameters.work.packing, gate);
      }
    }
    {
      steps.next(textureShare, textureShare * h);
      const BitRaster textureArea =
          takeTexture(ink, gate, 0, pool, parameters.work.texture, parameters.texture);
      steps.next(kOutlineShare, h);
      if (textureArea.height() > 0)
        for (Entity& outline : edgeOutlines(textureArea, gate, 0, parameters))
          outlines.push_back(std::move(outline));
    }
    const SkeletonGraph graph = skeletonOf(ink, gate, steps, pool, parameters.work);
    steps.next(kJunctionShare, 0);
    const ResolvedGraph resolved = resolveJunctions(graph, ink, gate, parameters);

    // The outlines, then the strokes' fits and their writing, each a part as
    // long as the fragments.
    const auto outlineCount = static_cast<std::int64_t>(outlines.size());
    const auto fragments =
        static_cast<std::int64_t>(resolved.chains.size() + resolved.lonelyNodes.size() + graph.lone.size());
    gate.enter(TraceStage::Writing, outlineCount + 2 * fragments);
    gate.part(0, outlineCount, outlineCount);
    const auto hand = [&](const Entity& entity) {
      gate.poll();
      sink.add(entity);
      ++result.entities;
    };
    for (std::int64_t i = 0; i < outlineCount; ++i) {
      gate.poll(i);
      hand(outlines[static_cast<std::size_t>(i)]);
    }
    writeStrokes(graph, resolved, ink, fills, gate, pool, outlineCount, parameters, hand);
    gate.finish();
  } catch (const Stopped&) {
    result.finished = false;
  }
  return result;
}

}  // namespace rl
