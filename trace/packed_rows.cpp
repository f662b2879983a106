/*
 * Stores a bit raster as runs of set pixels, row by row, in variable-length numbers. The
 * constructor writes two numbers for each run, and forEachRun reads them back for both at() and
 * paintInto(). rowStart_ gives the byte range of each row, so one row can be read without decoding
 * the others.
 */
#include "trace/packed_rows.h"

#include <bit>

namespace rl::centerline {
namespace {

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02 in
// hex.
void putNumber(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  while (v >= 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes.push_back(static_cast<std::uint8_t>(v));
}

// Moves `at` past the number, so it must stand on a number's first byte.
std::uint32_t takeNumber(const std::uint8_t*& at) {
  std::uint32_t v = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = *at++;
    v |= static_cast<std::uint32_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) return v;
  }
}

// Calls visit(begin, end) for each run of row y, left to right, until it returns false.
template <typename Visit>
void forEachRun(const std::vector<std::size_t>& rowStart, const std::vector<std::uint8_t>& bytes,
                std::int32_t y, Visit visit) {
  const std::uint8_t* at = bytes.data() + rowStart[static_cast<std::size_t>(y)];
  const std::uint8_t* end = bytes.data() + rowStart[static_cast<std::size_t>(y) + 1];
  std::int32_t x = 0;
  while (at < end) {
    const auto begin = x + static_cast<std::int32_t>(takeNumber(at));
    x = begin + static_cast<std::int32_t>(takeNumber(at)) + 1;
    if (!visit(begin, x)) return;
  }
}

// Sets pixels [begin, end) of a row.
void fillRun(InkWord* row, std::int32_t begin, std::int32_t end) {
  // The run must not be empty. Using end − 1 keeps a run that ends on a word boundary out of the
  // next word: [60, 70) sets bits 60 to 63 of word 0 and 0 to 5 of word 1.
  std::int32_t i = begin >> 6;
  const std::int32_t last = (end - 1) >> 6;
  const InkWord head = ~InkWord{0} << (begin & 63);
  const InkWord tail = ~InkWord{0} >> (63 - ((end - 1) & 63));
  if (i == last) {
    row[i] |= head & tail;
    return;
  }
  row[i++] |= head;
  for (; i < last; ++i) row[i] = ~InkWord{0};
  row[last] |= tail;
}

}  // namespace

PackedRows::PackedRows(const BitRaster& raster)
    : width_(raster.width()), height_(raster.height()), rowStart_(static_cast<std::size_t>(height_) + 1, 0) {
  for (std::int32_t y = 0; y < height_; ++y) {
    rowStart_[static_cast<std::size_t>(y)] = bytes_.size();
    const InkWord* row = raster.row(y);
    bool inRun = false;
    std::int32_t begin = 0, lastEnd = 0;
    // Writes the gap since the last run, then the length less one: runs [3, 8) and [10, 11) give
    // 3, 4, 2, 0.
    const auto close = [&](std::int32_t end) {
      putNumber(bytes_, static_cast<std::uint32_t>(begin - lastEnd));
      putNumber(bytes_, static_cast<std::uint32_t>(end - begin - 1));
      lastEnd = end;
    };
    for (std::int32_t i = 0; i < raster.stride(); ++i) {
      const InkWord word = row[i];
      // A word that wholly continues the current state has no edge to record.
      if (word == (inRun ? ~InkWord{0} : 0)) continue;
      // Each set bit of `edges` is a pixel unlike the one before it.
      for (InkWord edges = word ^ ((word << 1) | (inRun ? 1 : 0)); edges != 0; edges &= edges - 1) {
        const std::int32_t x = i * 64 + std::countr_zero(edges);
        if (inRun) close(x);
        begin = x;
        inRun = !inRun;
      }
    }
    // A run up to the right border may have no clear pixel after it to close it.
    if (inRun) close(width_);
  }
  // The extra entry marks where the last row ends.
  rowStart_.back() = bytes_.size();
  bytes_.shrink_to_fit();
}

bool PackedRows::at(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  bool inside = false;
  forEachRun(rowStart_, bytes_, y, [&](std::int32_t begin, std::int32_t end) {
    inside = x >= begin && x < end;
    // Goes on only while x lies beyond this run; otherwise the answer is settled.
    return x >= end;
  });
  return inside;
}

// Adds to what the raster holds and clears nothing; it needs at least this many rows and columns.
void PackedRows::paintInto(BitRaster& raster) const {
  for (std::int32_t y = 0; y < height_; ++y) {
    InkWord* row = raster.row(y);
    forEachRun(rowStart_, bytes_, y, [&](std::int32_t begin, std::int32_t end) {
      fillRun(row, begin, end);
      return true;
    });
  }
}

}  // namespace rl::centerline
