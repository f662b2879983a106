#pragma once
// The whole sheet at one bit a pixel, for the stages that must see all of it
// before the trace: finding text needs every glyph of a string at once, and
// the trace then reads the sheet back with the glyphs taken out.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/stop_check.h"
#include "ink/ink_rows.h"

namespace rl::text {

class SheetBits {
 public:
  SheetBits() = default;
  SheetBits(std::int32_t width, std::int32_t height);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int64_t stride() const { return stride_; }  // words a row

  InkWord* row(std::int32_t y) { return words_.data() + y * stride_; }
  const InkWord* row(std::int32_t y) const { return words_.data() + y * stride_; }
  // Outside the sheet is paper.
  bool at(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && ((row(y)[x >> 6] >> (x & 63)) & 1);
  }
  void set(std::int32_t x, std::int32_t y) { row(y)[x >> 6] |= InkWord{1} << (x & 63); }
  // Pixels first..last of row y become paper.
  void clearRun(std::int32_t y, std::int32_t first, std::int32_t last);

 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int64_t stride_ = 0;
  std::vector<InkWord> words_;
};

// Reads every row of ink; throws Stopped when stop (null: none) says so,
// every kStopCheckRows rows, and ImageError for rows that end early.
SheetBits readSheet(InkRows& rows, const StopCheck* stop);

// The sheet's rows handed out again, as the trace reads them (the sheet must
// outlive the rows).
std::unique_ptr<InkRows> sheetRows(const SheetBits& sheet);

}  // namespace rl::text
