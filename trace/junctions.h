#pragma once
// Junction resolution: which skeleton edges make one centre line. Short
// links inside one junction close up, short spurs from ragged edges go, and
// at a junction the edges that run on straight through it are joined, and
// then those that run on along one circle.
#include <cstdint>
#include <functional>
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
// Two edges that no straight pair takes continue through a junction when
// one circle fits both within this many px (the skeleton's own staircase;
// two strokes meeting at a corner stray further, the more the wider they
// are) and the junction lies on it between them.
inline constexpr double kCircleThroughDeviation = 1.0;
// Tighter circles are a corner's rounding (or too small to tell from one).
inline constexpr double kCircleThroughRadiusWidths = 2.0;
// The fewest pixels each side of the junction that a circle is fitted to.
inline constexpr std::size_t kCircleThroughPoints = 6;
// How far (px) the circle must bow away from the chord of each side's
// pixels, so that its bend shows above the skeleton's staircase.
inline constexpr double kCircleThroughSagitta = 0.75;
// More ends than a drawing's junctions have: short links no longer merge
// junctions beyond it, and a junction with more is not paired through, so
// that the work at a junction stays bounded (pairing looks at every pair).
inline constexpr std::int32_t kMaxJunctionEnds = 16;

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

// Chains longer than this are handed on in pieces: what is held, and the
// work of shaping a piece, stay bounded whatever the length of a chain.
inline constexpr std::size_t kMaxChainPoints = std::size_t{1} << 18;

// Calls piece() with the chain's centre line in `points`, whole when it has
// no more than maxPoints points, else in pieces of maxPoints (at least 2),
// each starting on the last point of the one before. The ends where a chain
// was cut are ChainEnd::Junction ends; a ring in pieces is open pieces, the
// last ending on the first point.
void decodeChain(const SkeletonGraph& graph, const ResolvedGraph& resolved, const ChainPlan& plan,
                 std::size_t maxPoints, ChainPoints& points,
                 const std::function<void(const ChainPoints&)>& piece);

}  // namespace rl::centerline
