#pragma once
// What the resolved centre lines and the specks become, in the order they
// are handed on: the fragments of one broken stroke (stroke_bridges.h)
// joined and shaped as one entity, every other chain shaped alone, then the
// dots. Only a dot as wide as the sheet's lightest pen (and round) is a
// POINT; paper noise — specks, slivers too short for a stroke, and short
// ink far narrower than the sheet's lightest pen (the grain of a dark area
// a scan's white rule left) — gives nothing.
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
// whatever the pool's threads (the shaping runs on them). The fits of the
// fragments' ends and bridges, then their shaping and writing, are two parts
// of gate's stage from progressBase, each as long as the fragments (chains,
// lonely nodes and lone pixels).
void writeStrokes(const SkeletonGraph& graph, const ResolvedGraph& resolved, const BitRaster& ink,
                  const PackedRows& fills, TraceGate& gate, WorkPool& pool, std::int64_t progressBase,
                  const TraceParameters& parameters, const std::function<void(const Entity&)>& hand);

}  // namespace rl::centerline
