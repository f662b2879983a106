#pragma once
// Streaming maximum and minimum filters over rows of bytes: along a row,
// down the columns as rows are fed, and over a square window of both. Each
// window is clipped to the image (padded with the operation's neutral
// value). The local white rule's closing and its small windows of ink.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rl::extremes {

struct Max {
  static constexpr std::uint8_t kNeutral = 0;
  static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a > b ? a : b; }
};
struct Min {
  static constexpr std::uint8_t kNeutral = 255;
  static std::uint8_t apply(std::uint8_t a, std::uint8_t b) { return a < b ? a : b; }
};

template <typename Op>
void combine(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = Op::apply(a[i], b[i]);
}

// The extreme of each window of 2 · half + 1 pixels along a row, the window
// clipped to the row (padded with Op's neutral value). Windows of 2^j pixels
// are built by doubling, and two of the largest that fits overlap to cover
// the window: a few passes of whole-row operations, which vectorise.
template <typename Op>
class RowFilter {
 public:
  RowFilter(std::int32_t width, std::int32_t half)
      : width_(width),
        half_(half),
        padded_(static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(half), Op::kNeutral),
        spans_{padded_, padded_} {}

  void apply(const std::uint8_t* in, std::uint8_t* out) {
    std::copy(in, in + width_, padded_.begin() + half_);
    const std::size_t n = padded_.size();
    const std::size_t k = 2 * static_cast<std::size_t>(half_) + 1;
    // Extremes of span pixels from each x, in turn from the row and from
    // two buffers (separate, so that every pass vectorises).
    const std::uint8_t* m = padded_.data();
    std::size_t span = 1;
    for (int i = 0; 2 * span <= k; span *= 2, i ^= 1) {
      combine<Op>(m, m + span, spans_[i].data(), n - (2 * span - 1));
      m = spans_[i].data();
    }
    combine<Op>(m, m + (k - span), out, static_cast<std::size_t>(width_));
  }

 private:
  std::int32_t width_;
  std::int32_t half_;
  std::vector<std::uint8_t> padded_;
  std::vector<std::uint8_t> spans_[2];
};

// The extreme of each window of 2 · half + 1 rows down each column, fed row
// by row: the image is padded with half neutral rows above and below, and
// the row `half` rows above the last one fed comes out. Holds 2 · (2 · half
// + 1) + 1 rows.
template <typename Op>
class ColumnFilter {
 public:
  ColumnFilter(std::int32_t width, std::int32_t half)
      : width_(static_cast<std::size_t>(width)),
        k_(2 * half + 1),
        block_(static_cast<std::size_t>(k_) * width_),
        suffix_(static_cast<std::size_t>(k_) * width_),
        prefix_(width_),
        out_(width_) {
    for (std::int32_t i = 0; i < half; ++i) push(nullptr);
  }

  // Feeds the next row (null: a neutral row); returns the row whose window
  // it completes, or null while the first windows are not yet complete.
  const std::uint8_t* push(const std::uint8_t* row) {
    const std::int64_t p = fed_++;
    const auto inBlock = static_cast<std::size_t>(p % k_);
    std::uint8_t* slot = block_.data() + inBlock * width_;
    if (row)
      std::copy(row, row + width_, slot);
    else
      std::fill(slot, slot + width_, Op::kNeutral);
    if (inBlock == 0)
      std::copy(slot, slot + width_, prefix_.begin());
    else
      combine<Op>(prefix_.data(), slot, prefix_.data(), width_);
    const std::uint8_t* result = nullptr;
    const std::int64_t first = p - (k_ - 1);  // the window's first padded row
    if (first >= 0) {
      if (first % k_ == 0) {
        result = prefix_.data();
      } else {
        combine<Op>(suffix_.data() + static_cast<std::size_t>(first % k_) * width_, prefix_.data(),
                    out_.data(), width_);
        result = out_.data();
      }
    }
    if (inBlock == static_cast<std::size_t>(k_ - 1)) {
      // The block is whole: its suffixes serve the windows that start in it.
      std::copy(slot, slot + width_, suffix_.data() + inBlock * width_);
      for (std::size_t i = inBlock; i > 0; --i)
        combine<Op>(suffix_.data() + i * width_, block_.data() + (i - 1) * width_,
                    suffix_.data() + (i - 1) * width_, width_);
    }
    return result;
  }

 private:
  std::size_t width_;
  std::int64_t k_;
  std::int64_t fed_ = 0;
  std::vector<std::uint8_t> block_;   // the rows of the block being filled
  std::vector<std::uint8_t> suffix_;  // suffix extremes of the last whole block
  std::vector<std::uint8_t> prefix_;  // prefix extreme of the block being filled
  std::vector<std::uint8_t> out_;
};

// The extreme of the square window of 2 · half + 1 pixels around each pixel
// of row y, for rows asked in order: it reads the rows it still needs from
// `rows(v)` (rows of L, v < height), late, so that it holds no row of its
// own output but the last.
template <typename Op>
class SquareFilter {
 public:
  SquareFilter(std::int32_t width, std::int32_t halfX, std::int32_t halfY, std::int64_t height)
      : height_(height), along_(width, halfX), down_(width, halfY), scratch_(width), row_(width) {}

  template <typename Rows>
  const std::uint8_t* row(std::int64_t y, Rows rows) {
    while (out_ <= y) {
      const std::uint8_t* made = nullptr;
      if (fed_ < height_) {
        along_.apply(rows(fed_++), scratch_.data());
        made = down_.push(scratch_.data());
      } else {
        made = down_.push(nullptr);
      }
      if (made) {
        std::copy(made, made + row_.size(), row_.begin());
        ++out_;
      }
    }
    return row_.data();
  }

 private:
  std::int64_t height_;
  std::int64_t fed_ = 0;  // rows of L read
  std::int64_t out_ = 0;  // rows made
  RowFilter<Op> along_;
  ColumnFilter<Op> down_;
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> row_;
};

}  // namespace rl::extremes
