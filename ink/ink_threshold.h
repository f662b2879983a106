#pragma once
// The exact and fixed rules, and the automatic rule's threshold chosen by
// Otsu's method from the lightness histogram.
#include <array>
#include <cstdint>
#include <memory>

#include "imaging/row_source.h"
#include "imaging/stop_check.h"
#include "ink/ink_rows.h"
#include "ink/white_rule.h"

namespace rl {

// The Exact or Fixed rule over a source. Throws std::invalid_argument for
// another kind or a threshold outside 1..255.
std::unique_ptr<InkRows> thresholdInk(std::unique_ptr<RowSource> source, const WhiteRule& rule);

// Histogram of L over every pixel the source still has (consumes it).
// Throws Stopped when stop (null: none) says so, every kStopCheckRows rows.
std::array<std::uint64_t, 256> lightnessHistogram(RowSource& source, const StopCheck* stop = nullptr);
// Otsu's threshold N (1..255, white when L >= N) of a histogram.
int otsuThreshold(const std::array<std::uint64_t, 256>& histogram);

}  // namespace rl
