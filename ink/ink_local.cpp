// The local white rule: the paper under each pixel is estimated by a
// grayscale closing of the lightness (a max filter, then a min filter, over
// the same square window), which fills in every mark narrower than the
// window, hatching included, and follows lighting gradients, shadows and
// dark margins wider than it. The closing sits a little above the paper's
// own level (it keeps the lightest of the noise), so the sheet's typical
// excess, the median of closing − lightness, is taken off, and the spread
// of that difference (its median absolute deviation) is the sheet's noise.
//
// A pixel is ink when it lies clearly below that paper (four noise widths
// and a fourteenth of the paper) and reaches 45 % of the sheet's own ink
// depth (the edge of a blurred wide stroke, more than half covered) or
// nearly the darkest line around (a crisp line's end), or when its line
// lightness, the darkest mean of three pixels in a row
// through it (across, down or along a diagonal), lies clearly below the
// paper (two and a half noise widths and a fourteenth) and beyond four
// fifths of the darkest line lightness just around (a thin stroke, whose
// blurred core never reaches the ink's full depth). The mean along the
// stroke carries a third of the noise's variance: decided on single pixels,
// a faint line's pixels fell below the noise test and broke into dashes,
// while the noise pulled the darkest pixel of the window down and lifted
// the pixels beside blurred thin lines (0.7 as dark as the line) over the
// share, widening them.
// The sheet's ink depth is the two-thirds quantile of (paper − lightness) /
// paper inside strokes wide enough to fill the small window: the median
// took the blurred insides of small marks for the ink's depth, so the edges
// beside soft strokes passed 45 % of it. Every statistic is taken over the
// rows whose paper is known, down to half a window below the row decided,
// so that the rule streams and the sheet's first strokes find them.
//
// Every filter is separable and streamed: van Herk / Gil-Werman along each
// row and down each column, about three comparisons a pixel whatever the
// window, holding two windows of rows a filter.
#include "ink/ink_local.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "ink/lightness_rows.h"
#include "ink/window_extremes.h"

namespace rl {

namespace {

using extremes::ColumnFilter;
using extremes::Max;
using extremes::Min;
using extremes::RowFilter;
using extremes::SquareFilter;

constexpr std::int64_t kAssumedDotsPerMeter = 11811;  // 300 dpi, as for the adaptive rule
constexpr int kMaxSide = (1 << 24) - 1;

// The half side of the small window of the darkest and lightest ink: an
// eighth of the paper's, so that it reaches the core of the pixel's own
// stroke but seldom another.
int inkHalf(int side) { return std::max(1, side / 8); }

// The noise is σ = 1.4826 · spread (the median absolute deviation of a
// normal distribution is 0.6745 σ); the tests below are kept in integers,
// scaled by 10000.
constexpr int kSigma = 14826;
// Depths are counted in 1/256 steps of the paper's level.
constexpr int kDepthSteps = 256;

// The sheet's levels: the closing's typical excess over the paper, the
// spread of that excess (the noise), and the ink's depth (its two-thirds
// quantile) in kDepthSteps of the paper (−1 while no wide stroke has been
// seen).
struct LocalLevels {
  int excess = 0;
  int spread = 0;
  int depth = -1;
};

// The quantile num / den of a histogram: the smallest value that at least
// that share of the counts do not exceed; −1 when it is empty.
template <std::size_t N>
int quantile(const std::array<std::uint64_t, N>& counts, std::uint64_t num, std::uint64_t den) {
  std::uint64_t total = 0;
  for (const std::uint64_t c : counts) total += c;
  std::uint64_t below = 0;
  for (std::size_t v = 0; v < N; ++v) {
    below += counts[v];
    if (total > 0 && den * below >= num * total) return static_cast<int>(v);
  }
  return -1;
}

// The lower median: the smallest value at least half of the counts reach.
template <std::size_t N>
int lowerMedian(const std::array<std::uint64_t, N>& counts) {
  return quantile(counts, 1, 2);
}

// Inside a wide stroke: the lightest pixel of the small window lies more
// than 6 σ below the paper.
bool isWideStroke(int paper, int lightest, int spread) {
  return paper > 0 && 10000 * (paper - lightest) > 6 * kSigma * spread;
}

// The rule's decision for one pixel: p the closing, l the lightness, n its
// line lightness and k the darkest line lightness of the small window.
// Half a noise width is allowed for in each share of the darkest line: the
// noise pulls the darkest of a window down.
bool isLocalInk(int p, int l, int n, int k, const LocalLevels& v) {
  const int paper = p - v.excess;
  if (paper <= 0) return false;
  const int noise = kSigma * v.spread;  // σ · 10000
  // The pixel itself four noise widths and a fourteenth of the paper below
  // it, and either 45 % of the sheet's ink depth (0.45 · depth · paper: the
  // edge of a wide stroke) or nineteen twentieths of the darkest line
  // around (a crisp line's end, whose own line is a third paper).
  const int below = paper - l;
  if (10000 * below > 4 * noise && 14 * below > paper &&
      ((v.depth >= 0 && 20 * kDepthSteps * below >= 9 * v.depth * paper) ||
       200000 * below > 190000 * (paper - k) - 10 * noise))
    return true;
  // A thin stroke: its line two and a half noise widths and a fourteenth of
  // the paper below it and beyond four fifths of the darkest line around, the
  // pixel itself at least half as deep as its line (not paper beside a dot,
  // whose every line holds the dot).
  const int line = paper - n;
  return 20000 * line > 5 * noise && 14 * line > paper && 100000 * line > 80000 * (paper - k) - 5 * noise &&
         2 * below > line;
}

// The line lightness of row `mid` between rows `up` and `down` (the row
// itself at the image's top and bottom): for each pixel the darkest sum of
// three in a line through it, across, down or along either diagonal (a
// neighbour off the row taken at the row's end), divided by three, rounded
// down.
void lineLightness(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
                   const std::uint8_t* __restrict down, std::int32_t width, std::uint8_t* __restrict out) {
  // ⌊s / 3⌋ for s ≤ 765, as a multiplication the loop can vectorise.
  const auto third = [](unsigned sum) { return static_cast<std::uint8_t>((sum * 43691u) >> 17); };
  const auto edge = [&](std::int32_t x) {
    const std::int32_t left = x > 0 ? x - 1 : x;
    const std::int32_t right = x + 1 < width ? x + 1 : x;
    const unsigned pair = std::min(std::min(mid[left] + mid[right], up[x] + down[x]),
                                   std::min(up[left] + down[right], up[right] + down[left]));
    return third(mid[x] + pair);
  };
  if (width < 3) {
    for (std::int32_t x = 0; x < width; ++x) out[x] = edge(x);
    return;
  }
  out[0] = edge(0);
  for (std::int32_t x = 1; x + 1 < width; ++x) {
    const unsigned across = mid[x - 1] + mid[x + 1];
    const unsigned vertical = up[x] + down[x];
    const unsigned falling = up[x - 1] + down[x + 1];
    const unsigned rising = up[x + 1] + down[x - 1];
    out[x] = third(mid[x] + std::min(std::min(across, vertical), std::min(falling, rising)));
  }
  out[width - 1] = edge(width - 1);
}

// The sheet's statistics over the rows counted so far.
class SheetStatistics {
 public:
  // Counts one pixel: d = closing − lightness.
  void countExcess(int d) { ++excess_[static_cast<std::size_t>(d)]; }
  // Counts one pixel inside a wide stroke: the ink's depth below its paper.
  void countDepth(int depth, int paper) {
    ++depths_[static_cast<std::size_t>(std::min(kDepthSteps, kDepthSteps * depth / paper))];
  }

  LocalLevels levels() const {
    LocalLevels v;
    v.excess = lowerMedian(excess_);
    std::array<std::uint64_t, 256> spread{};
    for (int d = 0; d < 256; ++d) spread[static_cast<std::size_t>(std::abs(d - v.excess))] += excess_[d];
    v.spread = lowerMedian(spread);
    v.depth = quantile(depths_, 2, 3);
    return v;
  }

 private:
  std::array<std::uint64_t, 256> excess_{};
  std::array<std::uint64_t, kDepthSteps + 1> depths_{};
};

class LocalInk : public InkRows {
 public:
  LocalInk(std::unique_ptr<RowSource> source, int side)
      : rows_(std::move(source)),
        halfX_(std::min<std::int32_t>(side / 2, std::max(rows_.info().width - 1, 0))),
        halfY_(std::min<std::int32_t>(side / 2, std::max(rows_.info().height - 1, 0))),
        dilateRow_(rows_.info().width, halfX_),
        erodeRow_(rows_.info().width, halfX_),
        dilateColumn_(rows_.info().width, halfY_),
        erodeColumn_(rows_.info().width, halfY_),
        darkestLine_(rows_.info().width, std::min(halfX_, inkHalf(side)), std::min(halfY_, inkHalf(side)),
                     rows_.info().height),
        lightest_(rows_.info().width, std::min(halfX_, inkHalf(side)), std::min(halfY_, inkHalf(side)),
                  rows_.info().height) {
    const RasterInfo& info = rows_.info();
    width_ = info.width;
    height_ = info.height;
    const auto w = static_cast<std::size_t>(width_);
    // Rows from the one above the one to decide to the last one read.
    lightness_.resize(static_cast<std::size_t>(3 * halfY_ + 3) * w);
    lineRows_ = std::min(halfY_, inkHalf(side)) + 1;
    line_.resize(static_cast<std::size_t>(lineRows_) * w);
    paper_.resize(static_cast<std::size_t>(halfY_ + 1) * w);
    scratch_.resize(w);
    ink_.assign(static_cast<std::size_t>(inkWordCount(width_)), 0);
  }

  const InkWord* next() override {
    if (row_ == height_) return nullptr;
    // Row y is decided once the paper is known down to row y + half: the
    // sheet's statistics reach that far, so that the first strokes of the
    // sheet already find them.
    const std::int64_t want = std::min<std::int64_t>(row_ + std::int64_t{halfY_} + 1, height_);
    while (paperOut_ < want) {
      if (passed_ < height_)
        feed();
      else
        flush();
    }
    // The line lightness of the small window's last row reads the row below it.
    const std::int64_t below = std::min<std::int64_t>(row_ + std::int64_t{lineRows_} + 1, height_);
    while (read_ < below) read();
    decide();
    ++row_;
    return ink_.data();
  }

 private:
  // Row y of a ring of `rows` rows.
  std::uint8_t* ringRow(std::vector<std::uint8_t>& ring, std::int64_t rows, std::int64_t y) const {
    return ring.data() + static_cast<std::size_t>(y % rows) * static_cast<std::size_t>(width_);
  }
  std::uint8_t* heldRow(std::vector<std::uint8_t>& ring, std::int64_t y) const {
    return ringRow(ring, 3 * std::int64_t{halfY_} + 3, y);
  }
  std::uint8_t* paperRow(std::int64_t y) { return ringRow(paper_, std::int64_t{halfY_} + 1, y); }
  // The rows of L, as the small windows read them.
  auto lightnessRows() {
    return [this](std::int64_t v) { return heldRow(lightness_, v); };
  }
  // The rows of the line lightness, each made as the small window first reads it.
  auto lineRows() {
    return [this](std::int64_t v) {
      std::uint8_t* out = ringRow(line_, lineRows_, v);
      lineLightness(heldRow(lightness_, v > 0 ? v - 1 : v), heldRow(lightness_, v),
                    heldRow(lightness_, v + 1 < height_ ? v + 1 : v), width_, out);
      return out;
    };
  }

  void read() {
    rows_.readRow(heldRow(lightness_, read_));
    ++read_;
  }

  // Passes the next row read (reading it first if need be) into the closing.
  void feed() {
    if (passed_ == read_) read();
    pass(heldRow(lightness_, passed_));
    ++passed_;
  }

  // After the last row: neutral rows push the last windows out.
  void flush() { pass(nullptr); }

  void pass(const std::uint8_t* l) {
    const std::uint8_t* dilated = nullptr;
    if (l) {
      dilateRow_.apply(l, scratch_.data());
      dilated = dilateColumn_.push(scratch_.data());
    } else {
      dilated = dilateColumn_.push(nullptr);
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
      std::copy(paper, paper + width_, paperRow(paperOut_));
      count(paperOut_);
      ++paperOut_;
    }
  }

  // Adds row y, whose paper has just been made, to the sheet's statistics.
  void count(std::int64_t y) {
    const std::uint8_t* l = heldRow(lightness_, y);
    const std::uint8_t* m = lightest_.row(y, lightnessRows());
    const std::uint8_t* p = paperRow(y);
    for (std::int32_t x = 0; x < width_; ++x) statistics_.countExcess(p[x] - l[x]);
    // The excess is known before the strokes are: it sets the paper they lie below.
    const LocalLevels levels = statistics_.levels();
    for (std::int32_t x = 0; x < width_; ++x) {
      const int paper = p[x] - levels.excess;
      if (isWideStroke(paper, m[x], levels.spread)) statistics_.countDepth(paper - l[x], paper);
    }
  }

  void decide() {
    const std::uint8_t* l = heldRow(lightness_, row_);
    const std::uint8_t* k = darkestLine_.row(row_, lineRows());
    const std::uint8_t* n = ringRow(line_, lineRows_, row_);
    const std::uint8_t* p = paperRow(row_);
    const LocalLevels levels = statistics_.levels();
    for (std::size_t i = 0; i < ink_.size(); ++i) {
      const auto from = static_cast<std::int32_t>(64 * i);
      const std::int32_t to = std::min(width_, from + 64);
      InkWord word = 0;
      for (std::int32_t x = from; x < to; ++x)
        word |= InkWord{isLocalInk(p[x], l[x], n[x], k[x], levels)} << (x - from);
      ink_[i] = word;
    }
  }

  LightnessRows rows_;
  std::int32_t halfX_;
  std::int32_t halfY_;
  RowFilter<Max> dilateRow_;
  RowFilter<Min> erodeRow_;
  ColumnFilter<Max> dilateColumn_;
  ColumnFilter<Min> erodeColumn_;
  SquareFilter<Min> darkestLine_;        // the darkest line lightness of the small window
  SquareFilter<Max> lightest_;           // the lightest L of the small window
  std::vector<std::uint8_t> lightness_;  // L, from the row above the one to decide
  std::vector<std::uint8_t> line_;       // the line lightness, rows the small window has read
  std::int64_t lineRows_ = 1;
  std::vector<std::uint8_t> paper_;  // the closing, rows still to decide
  std::vector<std::uint8_t> scratch_;
  std::vector<InkWord> ink_;
  SheetStatistics statistics_;
  std::int64_t read_ = 0;        // rows read from the source
  std::int64_t passed_ = 0;      // rows passed into the closing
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
