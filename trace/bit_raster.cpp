/*
 * Allocates, tests and frees a raster of whole ink words, all paper at first.
 */
#include "trace/bit_raster.h"

#include <algorithm>

namespace rl::centerline {

BitRaster::BitRaster(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      stride_(static_cast<std::int32_t>(inkWordCount(width))),
      words_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height), 0) {}

// Compares whole words, so bits past the width count too.
bool BitRaster::empty() const {
  return std::all_of(words_.begin(), words_.end(), [](InkWord w) { return w == 0; });
}

void BitRaster::release() {
  width_ = height_ = stride_ = 0;
  // Swapping hands the memory back; clear() would keep the capacity.
  std::vector<InkWord>().swap(words_);
}

}  // namespace rl::centerline
