#pragma once
// What the benches do with a sheet's ink: trace it, or give the primitives
// themselves as entities (to check the measures, which must then be 100 %).
#include <cstdint>
#include <vector>

#include "bench/trace/test_sheets.h"
#include "geometry/entities.h"

namespace rl::bench {

// The tracer's entities; the tracing time added to `seconds`.
std::vector<Entity> traceInk(const testing::BitSheet& ink, double& seconds);

// Each primitive's centre curve as one entity; every other arc as a
// POLYLINE of one bulge piece, so that the measures' bulge matching is
// checked too.
std::vector<Entity> perfectEntities(const TestSheet& sheet);

// Pixels that are ink in one sheet and not in the other.
std::int64_t pixelsApart(const testing::BitSheet& a, const testing::BitSheet& b);

}  // namespace rl::bench
