// The adaptive white rule: each pixel against the mean lightness of the
// square window around it, so paper stays white under uneven lighting (a
// shadow along a fold, a darker corner) where one global threshold fails.
#include "ink/ink_adaptive.h"

#include <algorithm>
#include <stdexcept>

#include "ink/lightness_rows.h"

namespace rl {

namespace {

// A scan that states no resolution is taken at 300 dpi, the usual scanning
// resolution: a smaller window would hollow out its thicker strokes.
constexpr std::int64_t kAssumedDotsPerMeter = 11811;
// Keeps every sum of the rule inside 64 bits (and a column's inside 32):
// 255 · 2^24 < 2^32 and 100 · 255 · 2^48 < 2^63.
constexpr int kMaxSide = (1 << 24) - 1;

class AdaptiveInk : public InkRows {
 public:
  AdaptiveInk(std::unique_ptr<RowSource> source, int side, int percent)
      : rows_(std::move(source)), share_(static_cast<std::uint64_t>(100 - percent)) {
    const RasterInfo& info = rows_.info();
    width_ = info.width;
    height_ = info.height;
    // Reaches past every edge are clipped to the image: the same sums,
    // smaller buffers.
    const int half = side / 2;
    halfX_ = std::min(half, std::max(width_ - 1, 0));
    halfY_ = std::min(half, std::max(height_ - 1, 0));
    ringRows_ = std::max(1, std::min(2 * halfY_ + 1, height_));
    ring_.resize(static_cast<std::size_t>(ringRows_) * static_cast<std::size_t>(width_));
    // Column sums with halfX_ + 1 zero columns before and halfX_ after, so
    // the running window sum adds and drops a column without tests at the
    // edges.
    columns_.assign(static_cast<std::size_t>(width_) + 2 * static_cast<std::size_t>(halfX_) + 1, 0);
    ink_.assign(static_cast<std::size_t>(inkWordCount(width_)), 0);
  }

  const InkWord* next() override {
    if (row_ == height_) return nullptr;
    if (row_ == 0) {
      for (std::int32_t y = 0; y <= halfY_; ++y) enter(y);
    } else {
      const std::int32_t leaving = row_ - halfY_ - 1;
      const std::int32_t entering = row_ + halfY_;
      // An entering row takes the leaving row's slot and drops its sums on
      // the way; a slot never used before holds zeros.
      if (leaving >= 0 && (entering >= height_ || leaving % ringRows_ != entering % ringRows_))
        leave(leaving);
      if (entering < height_) enter(entering);
    }
    decide();
    ++row_;
    return ink_.data();
  }

 private:
  std::uint8_t* lightnessRow(std::int32_t y) {
    return ring_.data() + static_cast<std::size_t>(y % ringRows_) * static_cast<std::size_t>(width_);
  }

  // Puts row y's lightness in its slot, in the column sums in place of the
  // slot's old row.
  void enter(std::int32_t y) {
    std::uint8_t* slot = lightnessRow(y);
    std::uint32_t* column = columns_.data() + halfX_ + 1;
    rows_.readRow([&](std::int32_t x, std::uint8_t l) {
      column[x] = column[x] + l - slot[x];
      slot[x] = l;
    });
  }

  void leave(std::int32_t y) {
    const std::uint8_t* slot = lightnessRow(y);
    std::uint32_t* column = columns_.data() + halfX_ + 1;
    for (std::int32_t x = 0; x < width_; ++x) column[x] -= slot[x];
  }

  // Ink where 100 · L · n < (100 − percent) · S over the window.
  // Where the window lies wholly inside the row's columns, n is the same for
  // every pixel and the test is S > atMost_[L], the largest S that leaves L white.
  void decide() {
    const auto rowsIn =
        static_cast<std::uint64_t>(std::min(row_ + halfY_, height_ - 1) - std::max(row_ - halfY_, 0) + 1);
    if (rowsIn != tableRows_) {
      const std::uint64_t step = 100 * rowsIn * static_cast<std::uint64_t>(2 * halfX_ + 1);
      std::uint64_t quotient = 0;
      std::uint64_t remainder = 0;
      for (std::uint64_t& entry : atMost_) {
        entry = quotient;
        quotient += step / share_;
        remainder += step % share_;
        if (remainder >= share_) {
          remainder -= share_;
          ++quotient;
        }
      }
      tableRows_ = rowsIn;
    }
    const std::uint8_t* l = lightnessRow(row_);
    // Window of pixel x: padded columns x + 1 .. x + 1 + span; padded[0] is
    // the zero that the first step drops.
    const std::uint32_t* padded = columns_.data();
    const std::int32_t span = 2 * halfX_;
    const std::int32_t innerEnd = width_ - halfX_;
    std::uint64_t sum = 0;
    for (std::int32_t j = 0; j <= span; ++j) sum += padded[j];
    for (std::size_t i = 0; i < ink_.size(); ++i) {
      const auto from = static_cast<std::int32_t>(64 * i);
      const std::int32_t to = std::min(width_, from + 64);
      InkWord word = 0;
      for (std::int32_t x = from; x < to; ++x) {
        sum += padded[x + 1 + span];
        sum -= padded[x];
        const bool ink = x >= halfX_ && x < innerEnd ? sum > atMost_[l[x]]
                                                     : 100 * rowsIn * columnsIn(x) * l[x] < share_ * sum;
        word |= InkWord{ink} << (x - from);
      }
      ink_[i] = word;
    }
  }

  std::uint64_t columnsIn(std::int32_t x) const {
    return static_cast<std::uint64_t>(std::min(x + halfX_, width_ - 1) - std::max(x - halfX_, 0) + 1);
  }

  LightnessRows rows_;
  std::uint64_t share_;  // 100 − percent
  std::int32_t halfX_ = 0;
  std::int32_t halfY_ = 0;
  std::int32_t ringRows_ = 1;
  std::vector<std::uint8_t> ring_;      // lightness of the window's rows
  std::vector<std::uint32_t> columns_;  // sums of L down each column's window
  std::array<std::uint64_t, 256> atMost_{};
  std::uint64_t tableRows_ = 0;  // rows in the window atMost_ was made for
  std::vector<InkWord> ink_;
  std::int32_t row_ = 0;
};

}  // namespace

int adaptiveWindowSide(std::int32_t dotsPerMeter) {
  const std::int64_t d = dotsPerMeter > 0 ? dotsPerMeter : kAssumedDotsPerMeter;
  // 1/8 inch is d · 127 / 40000 pixels; the nearest odd number to it is
  // 2k + 1 with k = floor(d · 127 / 80000).
  return static_cast<int>(std::max<std::int64_t>(3, 2 * (d * 127 / 80000) + 1));
}

std::unique_ptr<InkRows> adaptiveInk(std::unique_ptr<RowSource> source, int side, int percent) {
  if (!source) throw std::invalid_argument("adaptiveInk: no source");
  if (side < 1 || side > kMaxSide || side % 2 == 0)
    throw std::invalid_argument("adaptiveInk: window side must be odd, 1..16777215");
  if (percent < kMinAdaptivePercent || percent > kMaxAdaptivePercent)
    throw std::invalid_argument("adaptiveInk: percent must be 1..50");
  return std::make_unique<AdaptiveInk>(std::move(source), side, percent);
}

}  // namespace rl
