// The adaptive white rule: each pixel against the mean lightness of the
// square window around it, so paper stays white under uneven lighting (a
// shadow along a fold, a darker corner) where one global threshold fails.
#include <algorithm>
#include <stdexcept>

#include "app/ink_rows.h"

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
  AdaptiveInk(std::unique_ptr<RowSource> source, int side) : source_(std::move(source)) {
    const RasterInfo& info = source_->info();
    width_ = info.width;
    height_ = info.height;
    // Reaches past every edge are clipped to the image: the same sums,
    // smaller buffers.
    const int half = side / 2;
    halfX_ = std::min(half, std::max(width_ - 1, 0));
    halfY_ = std::min(half, std::max(height_ - 1, 0));
    ringRows_ = std::max(1, std::min(2 * halfY_ + 1, height_));
    for (int i = 0; i < 256; ++i) {
      const Rgb c = info.palette[i];
      paletteL_[i] = lightness(c.r, c.g, c.b);
    }
    raw_.resize(static_cast<std::size_t>(rowBytes(info)));
    ring_.resize(static_cast<std::size_t>(ringRows_) * static_cast<std::size_t>(width_));
    // Column sums with halfX_ zero columns on each side, so the running
    // window sum adds and drops a column without tests at the edges.
    columns_.assign(static_cast<std::size_t>(width_) + 2 * static_cast<std::size_t>(halfX_), 0);
    ink_.assign(static_cast<std::size_t>(inkWordCount(width_)), 0);
  }

  const InkWord* next() override {
    if (row_ == height_) return nullptr;
    if (row_ == 0) {
      for (std::int32_t y = 0; y <= halfY_; ++y) addRow(y);
    } else {
      if (row_ - halfY_ - 1 >= 0) subtractRow(row_ - halfY_ - 1);
      if (row_ + halfY_ < height_) addRow(row_ + halfY_);
    }
    decide();
    ++row_;
    return ink_.data();
  }

 private:
  std::uint8_t* lightnessRow(std::int32_t y) {
    return ring_.data() + static_cast<std::size_t>(y % ringRows_) * static_cast<std::size_t>(width_);
  }

  void addRow(std::int32_t y) {
    source_->readRow(raw_.data());
    std::uint8_t* l = lightnessRow(y);
    const std::uint8_t* in = raw_.data();
    switch (source_->info().format) {
      case RowFormat::Bilevel:
        for (std::int32_t x = 0; x < width_; ++x) l[x] = paletteL_[(in[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case RowFormat::Indexed8:
        for (std::int32_t x = 0; x < width_; ++x) l[x] = paletteL_[in[x]];
        break;
      case RowFormat::Rgb24:
        for (std::int32_t x = 0; x < width_; ++x, in += 3) l[x] = lightness(in[0], in[1], in[2]);
        break;
    }
    std::uint32_t* column = columns_.data() + halfX_;
    for (std::int32_t x = 0; x < width_; ++x) column[x] += l[x];
  }

  void subtractRow(std::int32_t y) {
    const std::uint8_t* l = lightnessRow(y);
    std::uint32_t* column = columns_.data() + halfX_;
    for (std::int32_t x = 0; x < width_; ++x) column[x] -= l[x];
  }

  // Ink where 100 · L · n < (100 − kAdaptivePercent) · S over the window.
  void decide() {
    const std::int64_t rowsIn = std::min(row_ + halfY_, height_ - 1) - std::max(row_ - halfY_, 0) + 1;
    const std::uint64_t rowWeight = 100 * static_cast<std::uint64_t>(rowsIn);
    constexpr std::uint64_t kShare = 100 - kAdaptivePercent;
    const std::uint8_t* l = lightnessRow(row_);
    const std::uint32_t* padded = columns_.data();
    const std::int32_t span = 2 * halfX_;
    // Window of pixel x: padded columns x .. x + span.
    std::uint64_t sum = 0;
    for (std::int32_t j = 0; j < span; ++j) sum += padded[j];
    std::fill(ink_.begin(), ink_.end(), 0);
    for (std::int32_t x = 0; x < width_; ++x) {
      sum += padded[x + span];
      const std::int64_t columnsIn = std::min(x + halfX_, width_ - 1) - std::max(x - halfX_, 0) + 1;
      const std::uint64_t weighted = rowWeight * static_cast<std::uint64_t>(columnsIn) * l[x];
      ink_[static_cast<std::size_t>(x >> 6)] |= InkWord{weighted < kShare * sum} << (x & 63);
      sum -= padded[x];
    }
  }

  std::unique_ptr<RowSource> source_;
  std::int32_t halfX_ = 0;
  std::int32_t halfY_ = 0;
  std::int32_t ringRows_ = 1;
  std::uint8_t paletteL_[256] = {};
  std::vector<std::uint8_t> raw_;
  std::vector<std::uint8_t> ring_;  // lightness of the window's rows
  std::vector<std::uint32_t> columns_;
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

std::unique_ptr<InkRows> adaptiveInk(std::unique_ptr<RowSource> source, int side) {
  if (!source) throw std::invalid_argument("adaptiveInk: no source");
  if (side < 1 || side > kMaxSide || side % 2 == 0)
    throw std::invalid_argument("adaptiveInk: window side must be odd, 1..16777215");
  return std::make_unique<AdaptiveInk>(std::move(source), side);
}

}  // namespace rl
