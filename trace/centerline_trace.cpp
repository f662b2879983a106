#include "trace/centerline_trace.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/chain_shape.h"
#include "trace/dots.h"
#include "trace/fill_regions.h"
#include "trace/junctions.h"
#include "trace/outline.h"
#include "trace/simplify.h"
#include "trace/skeleton_graph.h"
#include "trace/thinning.h"
#include "trace/trace_gate.h"

namespace rl {
namespace {

using namespace centerline;

constexpr std::int32_t kRowsPerReadingCheckpoint = 50;
// Fill outlines run through the midpoints of pixel edges, within half a
// pixel of the true edge.
constexpr double kOutlineTolerance = 0.75;
constexpr std::size_t kOutlineSmoothing = 2;
// Tracing progress in rows of the sheet, by phase.
constexpr std::int64_t kFillRows = 2, kThinRows = 10, kGraphRows = 3, kShapeRows = 1;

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

std::vector<Entity> traceSheet(BitRaster& ink, TraceGate& gate) {
  const std::int64_t h = ink.height();
  gate.enter(TraceStage::Tracing, (kFillRows + kThinRows + kGraphRows + kShapeRows) * h);
  std::vector<Entity> entities;
  const BitRaster fills = takeFills(ink, gate, 0);
  if (fills.height() > 0) addOutlines(fills, gate, kFillRows * h, entities);
  SkeletonGraph graph;
  {
    BitRaster skeleton = ink;
    thin(skeleton, gate);
    graph = extractGraph(skeleton, gate, (kFillRows + kThinRows) * h);
  }
  const ResolvedGraph resolved = resolveJunctions(graph, ink, gate);
  const std::int64_t shapeBase = (kFillRows + kThinRows + kGraphRows) * h;
  const std::int64_t chains = static_cast<std::int64_t>(resolved.chains.size());
  ChainPoints points;
  for (std::int64_t c = 0; c < chains; ++c) {
    gate.poll(shapeBase + (chains > 0 ? c * kShapeRows * h / chains : 0));
    decodeChain(graph, resolved, resolved.chains[static_cast<std::size_t>(c)], points);
    if (!points.points.empty()) entities.push_back(shapeChain(points, ink, fills));
  }
  for (const std::int32_t node : resolved.lonelyNodes)
    entities.push_back(dotAt(ink, graph.nodes[node].anchor));
  return entities;
}

}  // namespace

TraceResult traceCenterlines(InkRows& rows, DrawingSink& sink, TraceProgress& progress) {
  TraceGate gate(progress);
  TraceResult result;
  try {
    BitRaster ink = readInk(rows, gate);
    const std::vector<Entity> entities = traceSheet(ink, gate);
    const auto total = static_cast<std::int64_t>(entities.size());
    gate.enter(TraceStage::Writing, total);
    for (const Entity& entity : entities) {
      gate.poll(result.entities);
      sink.add(entity);
      ++result.entities;
    }
  } catch (const TraceStopped&) {
    result.finished = false;
  }
  return result;
}

}  // namespace rl
