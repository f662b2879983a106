#pragma once
// Sheets of what real drawings have and the primitive sheets lack: arcs that
// meet other strokes (door swings, fillets, slots, rounded rectangles,
// tangent arcs, arcs crossed by lines), concentric circles and arcs, small
// symbols drawn with a heavy pen of 8 to 11 px, and hatching in a half disc.
// Deterministic for a seed.
#include <cstdint>
#include <vector>

#include "bench/trace/test_sheets.h"

namespace rl::bench {

// The kinds from Door to HalfDisc, in groups packed onto as many sheets of
// side `side` as they need.
std::vector<TestSheet> makeDrawingSheets(std::uint32_t seed, int side);

}  // namespace rl::bench
