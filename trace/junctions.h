#pragma once
// Junction resolution: which skeleton edges make one centre line. Short
// links inside one junction close up, short spurs from ragged edges go, and
// at a junction the edges that run on straight through it or along one
// circle are joined, the pairs that fit their line or circle best first.
#include <cstdint>
#include <functional>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/skeleton_graph.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

struct ChainPiece {
  std::int32_t edge = 0;
  bool reversed = false;  // run from the edge's last pixel to its first
};

// What one end of a chain meets.
enum class ChainEnd {
  Free,      // the stroke ends there
  Junction,  // another stroke; the end lies on its centre line
};

struct ChainPlan {
  std::vector<ChainPiece> pieces;
  bool closed = false;
  ChainEnd startEnd = ChainEnd::Free;
  ChainEnd endEnd = ChainEnd::Free;
};

struct ResolvedGraph {
  std::vector<ChainPlan> chains;
  std::vector<Vec2> nodeAt;               // by node: where the merged junction sits
  std::vector<std::int32_t> nodeOf;       // by node: the node it was merged into
  std::vector<std::int32_t> lonelyNodes;  // nodes no edge is left at: dots
};

// Short spurs, straight and circular continuation, and the bound on a
// junction's ends by parameters.junctions (circles fitted by parameters.circles).
// Counts the gate's part in steps of its own, a node or an edge each.
ResolvedGraph resolveJunctions(const SkeletonGraph& graph, const BitRaster& ink, TraceGate& gate,
                               const TraceParameters& parameters);

// A chain's centre line: points along it, with each junction it passes or
// ends on as a point of its own.
struct ChainPoints {
  std::vector<Vec2> points;
  std::vector<std::size_t> junctions;  // indices into points
  bool closed = false;
  ChainEnd startEnd = ChainEnd::Free;
  ChainEnd endEnd = ChainEnd::Free;
};

// Calls piece() with the chain's centre line in `points`, whole when it has
// no more than maxPoints points, else in pieces of maxPoints (at least 2),
// each starting on the last point of the one before. The ends where a chain
// was cut are ChainEnd::Junction ends; a ring in pieces is open pieces, the
// last ending on the first point.
void decodeChain(const SkeletonGraph& graph, const ResolvedGraph& resolved, const ChainPlan& plan,
                 std::size_t maxPoints, ChainPoints& points,
                 const std::function<void(const ChainPoints&)>& piece);

}  // namespace rl::centerline
