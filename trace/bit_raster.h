#pragma once
// A whole sheet at one bit a pixel, laid out as the ink rows hand it over:
// bit (x % 64) of word (x / 64) of a row is pixel x, 1 = ink.
#include <cstdint>
#include <vector>

#include "ink/ink_rows.h"

namespace rl::centerline {

class BitRaster {
 public:
  BitRaster() = default;
  BitRaster(std::int32_t width, std::int32_t height);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t stride() const { return stride_; }  // words a row

  InkWord* row(std::int32_t y) { return words_.data() + static_cast<std::size_t>(y) * stride_; }
  const InkWord* row(std::int32_t y) const { return words_.data() + static_cast<std::size_t>(y) * stride_; }

  bool contains(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  // Outside the sheet is paper.
  bool at(std::int32_t x, std::int32_t y) const {
    return contains(x, y) && ((row(y)[x >> 6] >> (x & 63)) & 1);
  }
  void set(std::int32_t x, std::int32_t y) { row(y)[x >> 6] |= InkWord{1} << (x & 63); }
  void clear(std::int32_t x, std::int32_t y) { row(y)[x >> 6] &= ~(InkWord{1} << (x & 63)); }

  bool empty() const;
  // Frees the pixels; the raster is 0 × 0 afterwards.
  void release();

 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t stride_ = 0;
  std::vector<InkWord> words_;
};

// The pixels of a row as words shifted by one pixel, so that bit x holds the
// neighbour to the west (x − 1) or east (x + 1) of pixel x; outside is paper.
inline InkWord westOf(const InkWord* row, std::int32_t i) {
  return (row[i] << 1) | (i > 0 ? row[i - 1] >> 63 : 0);
}
inline InkWord eastOf(const InkWord* row, std::int32_t i, std::int32_t stride) {
  return (row[i] >> 1) | (i + 1 < stride ? row[i + 1] << 63 : 0);
}

}  // namespace rl::centerline
