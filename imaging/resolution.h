#pragma once
// Resolution arithmetic shared by everything that reads a file's dots per
// metre.
#include <cstdint>

namespace rl {

// Whole dots per inch from dots per metre, nearest (halves to even); 72 for
// a missing (0 or negative) resolution, at least 1 otherwise.
std::int32_t dpiFromDotsPerMeter(int dotsPerMeter);

}  // namespace rl
