#pragma once
// What the resolved centre lines and the specks become, in the order they
// are handed on: the fragments of one broken stroke (stroke_bridges.h)
// joined and shaped as one entity, every other chain shaped alone, then the
// dots. Only a dot as wide as the sheet's lightest pen (and round) is a
// POINT; paper noise — specks, and slivers too short for a stroke — gives
// nothing.
#include <functional>

#include "geometry/entities.h"
#include "trace/bit_raster.h"
#include "trace/junctions.h"
#include "trace/packed_rows.h"
#include "trace/skeleton_graph.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"
#include "trace/work_pool.h"

namespace rl::centerline {

// Hands every entity to hand, on the caller's thread and in the same order
// whatever the pool's threads (the shaping runs on them); polls gate with
// `done` at most the number of fragments (chains, lonely nodes and lone
// pixels) handled.
void writeStrokes(const SkeletonGraph& graph, const ResolvedGraph& resolved, const BitRaster& ink,
                  const PackedRows& fills, TraceGate& gate, WorkPool& pool, std::int64_t progressBase,
                  const TraceParameters& parameters, const std::function<void(const Entity&)>& hand);

}  // namespace rl::centerline
