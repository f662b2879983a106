#pragma once
// A gray scan of exact primitives: ink 0 on paper 255, as a conversion reads it.
#include <memory>
#include <vector>

#include "imaging/row_source.h"
#include "tests/support/drawing_sheet.h"

namespace rl::testing {

std::unique_ptr<RowSource> drawnScan(int width, int height, const std::vector<Primitive>& primitives);

}  // namespace rl::testing
