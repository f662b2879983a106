#pragma once
// Speck removal: small ink components dropped as the rows stream.
#include <memory>

#include "imaging/stop_check.h"
#include "ink/ink_rows.h"

namespace rl {

// Drops every ink component of at most maxPixels pixels (0: passes rows
// through), pixels joining a component when they lie within `gap` columns
// and rows of it (1: touching at an edge or a corner, 8-connected). Holds
// about maxPixels · gap + 1 rows; while reading them ahead, throws Stopped
// when stop (null: none) says so, every kStopCheckRows rows. Throws
// std::invalid_argument for a negative size or a gap below 1.
std::unique_ptr<InkRows> removeSpecks(std::unique_ptr<InkRows> rows, int maxPixels,
                                      const StopCheck* stop = nullptr, int gap = 1);

}  // namespace rl
