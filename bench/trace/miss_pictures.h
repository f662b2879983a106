#pragma once
// Pictures of the economy cases a trace missed, to see why: for each, the
// sheet's ink around the primitive with the drawing's centre curves (the
// missed one red) on the left, the entities traced there on the right (those
// on the primitive by kind in colour, the rest gray, vertices marked), with
// a second picture closer in where two entities on it end nearest, and a
// line of misses.txt naming the picture, what the primitive is part of (a
// symbol) and why it failed.
#include <functional>
#include <string>
#include <vector>

#include "bench/trace/test_sheets.h"
#include "bench/trace/trace_measures.h"
#include "geometry/entities.h"
#include "tests/support/drawing_sheet.h"

namespace rl::bench {

// Writes into folder `dir` (which must exist) one PNG a miss of `figures`
// (measured on `sheet`, traced from `ink`), named from `prefix`, the line
// of misses.txt saying partOf(primitive); returns the pictures written.
// Throws std::runtime_error when misses.txt or a picture cannot be written.
int writeMissPictures(const std::string& dir, const std::string& prefix, const TestSheet& sheet,
                      const std::function<std::string(int)>& partOf, const testing::BitSheet& ink,
                      const std::vector<Entity>& entities, const Figures& figures);

}  // namespace rl::bench
