#pragma once
// Adam7, the PNG interlace: seven passes, each a sub-image of every dx-th
// pixel from x0 in every dy-th row from y0. An interlaced source decodes the
// passes in turn and scatters each pass row into one compact image.
#include <array>
#include <cstdint>

#include "imaging/row_source.h"

namespace rl {

struct Adam7Pass {
  std::uint32_t x0, y0, dx, dy;
};

inline constexpr std::array<Adam7Pass, 7> kAdam7Passes = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

// Pixels (or rows) of a pass along an image side of `size`.
constexpr std::uint32_t adam7Count(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// Bytes the passes of a width × height image of bitsPerPixel decompress to,
// filter bytes included.
std::uint64_t adam7DataBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel);

// The first image row that is not complete when decoding stopped at the row
// `row` of pass `pass` (0-based): rows of later passes are all missing.
std::int32_t adam7FirstMissingRow(std::uint32_t width, std::uint32_t height, int pass, std::uint32_t row);

// Writes `pixels` compact pixels of a pass row to x0, x0 + dx, ... of row. A
// bilevel row must start zeroed: only its set bits are written.
void scatterPassRow(RowFormat format, const std::uint8_t* pass, std::uint32_t pixels, std::uint32_t x0,
                    std::uint32_t dx, std::uint8_t* row);

}  // namespace rl
