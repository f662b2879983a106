#pragma once
// The adaptive rule: white at least a share of the local mean lightness.
#include <cstdint>
#include <memory>

#include "imaging/row_source.h"
#include "ink/ink_rows.h"
#include "ink/white_rule.h"

namespace rl {

// The side of the adaptive rule's square window for a resolution in dots
// per metre (0: none): about 1/8 inch, odd, at least 3.
int adaptiveWindowSide(std::int32_t dotsPerMeter);
// The adaptive rule: pixel (x, y) is white when
//   100 · L(x, y) · n >= (100 − percent) · S,
// S the sum and n the count of L over the window of side `side` centred on
// (x, y), clipped to the image. Holds side rows. Throws
// std::invalid_argument for a percent outside 1..50.
std::unique_ptr<InkRows> adaptiveInk(std::unique_ptr<RowSource> source, int side,
                                     int percent = kAdaptivePercent);

}  // namespace rl
