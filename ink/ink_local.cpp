// The local white rule: the paper under each pixel is estimated by a
// grayscale closing of the lightness (a max filter, then a min filter, over
// the same square window), which fills in every mark narrower than the
// window, hatching included, and follows lighting gradients, shadows and
// dark margins wider than it. A pixel is ink when it lies past 3/5 of the
// way from that paper to the darkest ink just around it (Bernsen's local
// mid-range, moved towards the ink so that blurred thin strokes are not
// widened, and taken over a small window so that a faint stroke beside a
// dark one keeps its own level), and clearly below the paper: by more than
// an eighth of it and by more than seven times the sheet's noise, the median
// step between neighbouring pixels, so that noise on bare paper and in
// shadows stays white.
//
// Every filter is separable and streamed: van Herk / Gil-Werman along each
// row and down each column, about three comparisons a pixel whatever the
// window, holding two windows of rows a filter.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "ink/ink_rows.h"

namespace rl {

namespace {

constexpr std::int64_t kAssumedDotsPerMeter = 11811;  // 300 dpi, as for the adaptive rule
constexpr int kMaxSide = (1 << 24) - 1;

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

// The half side of the darkest ink's window: an eighth of the paper's, so
// that it reaches the core of the pixel's own stroke but seldom another.
int inkHalf(int side) { return std::max(1, side / 8); }

class LocalInk : public InkRows {
 public:
  LocalInk(std::unique_ptr<RowSource> source, int side)
      : source_(std::move(source)),
        halfX_(std::min<std::int32_t>(side / 2, std::max(source_->info().width - 1, 0))),
        halfY_(std::min<std::int32_t>(side / 2, std::max(source_->info().height - 1, 0))),
        dilateRow_(source_->info().width, halfX_),
        erodeRow_(source_->info().width, halfX_),
        inkRow_(source_->info().width, std::min(halfX_, inkHalf(side))),
        dilateColumn_(source_->info().width, halfY_),
        erodeColumn_(source_->info().width, halfY_),
        inkColumn_(source_->info().width, std::min(halfY_, inkHalf(side))) {
    const RasterInfo& info = source_->info();
    width_ = info.width;
    height_ = info.height;
    for (int i = 0; i < 256; ++i) {
      const Rgb c = info.palette[i];
      paletteL_[i] = lightness(c.r, c.g, c.b);
    }
    const auto w = static_cast<std::size_t>(width_);
    raw_.resize(static_cast<std::size_t>(rowBytes(info)));
    lightness_.resize(static_cast<std::size_t>(2 * halfY_ + 1) * w);
    // The darkest ink comes out before the paper: kept until its row is decided.
    darkest_.resize(static_cast<std::size_t>(2 * halfY_ + 1) * w);
    scratch_.resize(w);
    ink_.assign(static_cast<std::size_t>(inkWordCount(width_)), 0);
  }

  const InkWord* next() override {
    if (row_ == height_) return nullptr;
    // Row y is decided once rows up to y + 2 · half are in: the closing
    // reaches that far.
    while (fed_ < std::min<std::int64_t>(row_ + 2 * std::int64_t{halfY_}, height_ - 1) + 1) feed();
    while (paperOut_ <= row_) flush();
    decide();
    ++row_;
    return ink_.data();
  }

 private:
  std::uint8_t* lightnessRow(std::int64_t y) {
    return lightness_.data() +
           static_cast<std::size_t>(y % (2 * halfY_ + 1)) * static_cast<std::size_t>(width_);
  }
  std::uint8_t* darkestRow(std::int64_t y) {
    return darkest_.data() +
           static_cast<std::size_t>(y % (2 * halfY_ + 1)) * static_cast<std::size_t>(width_);
  }

  void feed() {
    std::uint8_t* l = lightnessRow(fed_);
    source_->readRow(raw_.data());
    const std::uint8_t* in = raw_.data();
    switch (source_->info().format) {
      case RowFormat::Bilevel:
        for (std::int32_t x = 0; x < width_; ++x) l[x] = paletteL_[(in[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case RowFormat::Indexed8:
        for (std::int32_t x = 0; x < width_; ++x) l[x] = paletteL_[in[x]];
        break;
      case RowFormat::Rgb24:
        for (std::int32_t x = 0; x < width_; ++x) l[x] = lightness(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
        break;
    }
    ++fed_;
    pass(l);
  }

  // After the last row: neutral rows push the last windows out.
  void flush() { pass(nullptr); }

  void pass(const std::uint8_t* l) {
    const std::uint8_t* darkest = nullptr;
    const std::uint8_t* dilated = nullptr;
    if (l) {
      inkRow_.apply(l, scratch_.data());
      darkest = inkColumn_.push(scratch_.data());
      dilateRow_.apply(l, scratch_.data());
      dilated = dilateColumn_.push(scratch_.data());
    } else {
      darkest = inkColumn_.push(nullptr);
      dilated = dilateColumn_.push(nullptr);
    }
    if (darkest) {
      std::copy(darkest, darkest + width_, darkestRow(darkestOut_));
      ++darkestOut_;
    }
    // The dilation's rows run out after the image's last; the erosion is
    // then fed neutral rows until its last window is complete.
    const std::uint8_t* paper = nullptr;
    if (dilated && dilatedOut_ < height_) {
      erodeRow_.apply(dilated, scratch_.data());
      paper = erodeColumn_.push(scratch_.data());
      ++dilatedOut_;
    } else if (!l) {
      paper = erodeColumn_.push(nullptr);
    }
    if (paper) {
      paper_.assign(paper, paper + width_);
      ++paperOut_;
    }
  }

  // Counts the steps between neighbours that both lie within an eighth of
  // their paper: the noise of bare paper, whatever the drawing holds.
  void countSteps(const std::uint8_t* l, const std::uint8_t* p) {
    for (std::int32_t x = 0; x + 1 < width_; ++x)
      if (8 * (p[x] - l[x]) <= p[x] && 8 * (p[x + 1] - l[x + 1]) <= p[x + 1]) {
        ++steps_[l[x + 1] > l[x] ? l[x + 1] - l[x] : l[x] - l[x + 1]];
        ++stepCount_;
      }
  }

  // The median step counted so far.
  int noise() const {
    std::uint64_t below = 0;
    for (int d = 0; d < 256; ++d) {
      below += steps_[d];
      if (2 * below >= stepCount_) return d;
    }
    return 0;
  }

  void decide() {
    const std::uint8_t* l = lightnessRow(row_);
    const std::uint8_t* k = darkestRow(row_);
    const std::uint8_t* p = paper_.data();
    countSteps(l, p);
    const int floor = 7 * noise();
    for (std::size_t i = 0; i < ink_.size(); ++i) {
      const auto from = static_cast<std::int32_t>(64 * i);
      const std::int32_t to = std::min(width_, from + 64);
      InkWord word = 0;
      for (std::int32_t x = from; x < to; ++x) {
        const int lx = l[x];
        const int px = p[x];
        const int below = px - lx;
        const bool ink = 5 * below > 3 * (px - k[x]) && 8 * below > px && below > floor;
        word |= InkWord{ink} << (x - from);
      }
      ink_[i] = word;
    }
  }

  std::unique_ptr<RowSource> source_;
  std::int32_t halfX_;
  std::int32_t halfY_;
  RowFilter<Max> dilateRow_;
  RowFilter<Min> erodeRow_;
  RowFilter<Min> inkRow_;
  ColumnFilter<Max> dilateColumn_;
  ColumnFilter<Min> erodeColumn_;
  ColumnFilter<Min> inkColumn_;
  std::uint8_t paletteL_[256] = {};
  std::vector<std::uint8_t> raw_;
  std::vector<std::uint8_t> lightness_;  // the last 2 · half + 1 rows of L
  std::vector<std::uint8_t> darkest_;    // the last half + 1 rows of the darkest ink
  std::vector<std::uint8_t> paper_;      // the paper of the row to decide
  std::vector<std::uint8_t> scratch_;
  std::vector<InkWord> ink_;
  std::array<std::uint64_t, 256> steps_{};  // |L(x + 1, y) − L(x, y)| on paper, rows decided
  std::uint64_t stepCount_ = 0;
  std::int64_t fed_ = 0;         // rows read from the source
  std::int64_t darkestOut_ = 0;  // rows of the darkest ink made
  std::int64_t dilatedOut_ = 0;  // rows of the dilation made
  std::int64_t paperOut_ = 0;    // rows of the paper made
  std::int32_t row_ = 0;
};

}  // namespace

int localWindowSide(std::int32_t dotsPerMeter) {
  const std::int64_t d = dotsPerMeter > 0 ? dotsPerMeter : kAssumedDotsPerMeter;
  // 1/16 inch is d · 127 / 80000 pixels; the nearest odd number to it is
  // 2k + 1 with k = floor(d · 127 / 160000).
  return static_cast<int>(std::max<std::int64_t>(3, 2 * (d * 127 / 160000) + 1));
}

std::unique_ptr<InkRows> localInk(std::unique_ptr<RowSource> source, int side) {
  if (!source) throw std::invalid_argument("localInk: no source");
  if (side < 1 || side > kMaxSide || side % 2 == 0)
    throw std::invalid_argument("localInk: window side must be odd, 1..16777215");
  return std::make_unique<LocalInk>(std::move(source), side);
}

}  // namespace rl
