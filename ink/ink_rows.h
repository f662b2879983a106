#pragma once
// Ink rows: what a white rule makes of decoded rows, one bit a pixel. Every
// stage pulls from the one before, row by row, and holds at most a window of
// rows, never the image:
//
//   RowSource → thresholdInk / adaptiveInk / localInk → removeSpecks → findInkRuns
//
// The rules are in ink_threshold.h (exact, fixed and Otsu's), ink_adaptive.h
// and ink_local.h, named by white_rule.h; speck removal in speck_filter.h and
// sheet_specks.h.
#include <cstdint>
#include <memory>
#include <vector>

namespace rl {

// Bit (x % 64) of word (x / 64) is pixel x; 1 = ink. Bits past the width are 0.
using InkWord = std::uint64_t;
constexpr std::int64_t inkWordCount(std::int32_t width) { return (std::int64_t{width} + 63) / 64; }

// L = (299 R + 587 G + 114 B + 500) div 1000; a gray pixel's L is its value.
constexpr std::uint8_t lightness(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

class InkRows {
 public:
  virtual ~InkRows() = default;
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  // The ink of the next row, top to bottom (inkWordCount(width()) words);
  // null after the last row. Valid until the next call. Throws what the
  // source throws (ImageError).
  virtual const InkWord* next() = 0;

 protected:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

// A run of ink pixels of one row, columns first..last inclusive.
struct PixelRun {
  std::int32_t first;
  std::int32_t last;
  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// Replaces runs with the runs of ink of one row, left to right.
void findInkRuns(const InkWord* row, std::int32_t width, std::vector<PixelRun>& runs);

}  // namespace rl
