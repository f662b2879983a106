#pragma once
// The thinned sheet as a graph: junctions (clusters of pixels with three or
// more neighbours) are nodes; the plain paths between them, and closed loops
// without any junction, are edges. Lone pixels (specks and dots, often the
// most numerous) are kept apart, a pixel each.
#include <cstdint>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/pixel_paths.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"
#include "trace/work_pool.h"

namespace rl::centerline {

struct SkeletonNode {
  Vec2 at;       // centroid of its pixels
  Pixel anchor;  // one of its pixels
  std::int32_t pixels = 0;
};

inline constexpr std::int32_t kFreeEnd = -1;

struct SkeletonEdge {
  std::int32_t from = kFreeEnd;  // node at the path's first pixel, or kFreeEnd
  std::int32_t to = kFreeEnd;    // node at its last pixel, or kFreeEnd
  bool loop = false;             // a closed path meeting no node
  PathSpan path;
};

struct SkeletonGraph {
  std::vector<SkeletonNode> nodes;
  std::vector<SkeletonEdge> edges;
  std::vector<Pixel> lone;
  PathStore paths;
};

// Takes every pixel out of skeleton (it ends empty); the pixels are told
// apart in bands of rows on the pool, the same graph on any number of
// threads. Polls gate once a row (of the caller's, while in bands).
SkeletonGraph extractGraph(BitRaster& skeleton, TraceGate& gate, WorkPool& pool,
                           const TraceParameters::Work::Bands& shape, std::int64_t progressBase);

}  // namespace rl::centerline
