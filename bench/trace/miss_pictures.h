#pragma once
// Pictures of the economy cases a trace missed, to see why: for each, the
// sheet's ink around the primitive with the drawing's centre curves (the
// missed one red) on the left, the entities traced there on the right (those
// on the primitive by kind in colour, the rest gray, vertices marked), and a
// line of misses.txt naming the picture, the symbol and why it failed.
#include <string>
#include <vector>

#include "bench/trace/real_sheets.h"
#include "bench/trace/trace_measures.h"
#include "geometry/entities.h"
#include "tests/support/drawing_sheet.h"

namespace rl::bench {

// Writes into folder `dir` (which must exist) one PNG a miss, named from
// `prefix`; returns the pictures written. Throws std::runtime_error when
// misses.txt or a picture cannot be written.
int writeMissPictures(const std::string& dir, const std::string& prefix, const FolderSheet& sheet,
                      const testing::BitSheet& ink, const std::vector<Entity>& entities,
                      const Figures& figures);

}  // namespace rl::bench
