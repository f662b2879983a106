/*
 * Does the size, progress and placement arithmetic for interlaced images, working from the
 * kAdam7Passes table without any state.
 */
#include "imaging/png/png_adam7.h"

#include <algorithm>

namespace rl {

std::uint64_t adam7DataBytes(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) {
  std::uint64_t bytes = 0;
  for (const Adam7Pass& p : kAdam7Passes) {
    const std::uint64_t columns = adam7Count(width, p.x0, p.dx);
    const std::uint64_t rows = adam7Count(height, p.y0, p.dy);
    // A pass without columns has no scanlines, so its rows must not add filter bytes.
    if (columns > 0) bytes += rows * (1 + (columns * bitsPerPixel + 7) / 8);
  }
  return bytes;
}

std::int32_t adam7FirstMissingRow(std::uint32_t width, std::uint32_t height, int pass, std::uint32_t row) {
  // Later passes can start higher up than the row reached. Stopped at row 20 in pass 5, the answer
  // is 1, where pass 6 starts; stopped there in pass 6, it is 20. Passes empty at this image size
  // are skipped.
  std::uint32_t first = row;
  for (std::size_t q = static_cast<std::size_t>(pass) + 1; q < kAdam7Passes.size(); ++q) {
    const Adam7Pass& p = kAdam7Passes[q];
    if (adam7Count(width, p.x0, p.dx) > 0 && adam7Count(height, p.y0, p.dy) > 0)
      first = std::min(first, p.y0);
  }
  return static_cast<std::int32_t>(first);
}

void scatterPassRow(RowFormat format, const std::uint8_t* pass, std::uint32_t pixels, std::uint32_t x0,
                    std::uint32_t dx, std::uint8_t* row) {
  switch (format) {
    case RowFormat::Bilevel:
      for (std::uint32_t k = 0, x = x0; k < pixels; ++k, x += dx)
        if (pass[k / 8] & (0x80u >> (k % 8))) row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      return;
    case RowFormat::Indexed8:
      for (std::uint32_t k = 0, x = x0; k < pixels; ++k, x += dx) row[x] = pass[k];
      return;
    case RowFormat::Rgb24:
      for (std::uint32_t k = 0, x = x0; k < pixels; ++k, x += dx) {
        row[3 * std::size_t{x}] = pass[3 * k];
        row[3 * std::size_t{x} + 1] = pass[3 * k + 1];
        row[3 * std::size_t{x} + 2] = pass[3 * k + 2];
      }
      return;
  }
}

}  // namespace rl
