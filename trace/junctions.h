#pragma once
// Junction resolution: which skeleton edges make one centre line. Short
// links inside one junction close up, short spurs from ragged edges go, and
// at a junction the edges that run on straight through it are joined.
#include <cstdint>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/skeleton_graph.h"
#include "trace/trace_gate.h"

namespace rl::centerline {

// Spurs no longer than this many stroke widths and a little vanish.
inline constexpr double kSpurWidths = 1.5;
inline constexpr double kSpurSlack = 2.0;
// Two edges continue through a junction when their directions away from it
// are opposite within this angle.
inline constexpr double kStraightThroughDegrees = 25.0;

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

ResolvedGraph resolveJunctions(const SkeletonGraph& graph, const BitRaster& ink, TraceGate& gate);

// A chain's centre line: points along it, with each junction it passes or
// ends on as a point of its own.
struct ChainPoints {
  std::vector<Vec2> points;
  std::vector<std::size_t> junctions;  // indices into points
  bool closed = false;
  ChainEnd startEnd = ChainEnd::Free;
  ChainEnd endEnd = ChainEnd::Free;
};

void decodeChain(const SkeletonGraph& graph, const ResolvedGraph& resolved, const ChainPlan& plan,
                 ChainPoints& out);

}  // namespace rl::centerline
