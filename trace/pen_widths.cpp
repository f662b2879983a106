#include "trace/pen_widths.h"

#include <algorithm>
#include <bit>

#include "trace/work_pool.h"

namespace rl::centerline {
namespace {

// The erosions in a chain, row by row: each step keeps the row above and
// the row in hand of what the step before handed it, and hands on the row
// in hand eroded once the row below has come. The chain is fed rows from
// `first` on and counts the ink of rows [countFrom, countTo) only: a band's
// rows, fed from `steps` rows before it to as many after, so that the paper
// the chain takes beyond its rows reaches none of them.
class ErosionChain {
 public:
  ErosionChain(std::int32_t stride, int steps, std::int32_t first, std::int32_t countFrom,
               std::int32_t countTo)
      : steps_(steps),
        stride_(stride),
        first_(first),
        countFrom_(countFrom),
        countTo_(countTo),
        zero_(static_cast<std::size_t>(stride), 0),
        above_(steps, zero_),
        here_(steps, zero_),
        out_(steps, zero_),
        rows_(steps, 0),
        left_(steps + 1, 0) {}

  void push(const InkWord* row) { pushTo(0, row); }
  // Paper below the last row, through every step.
  void finish() {
    for (int k = 0; k < steps_; ++k) pushTo(k, zero_.data());
  }
  // Ink left after k steps (0: all of it).
  std::int64_t left(int k) const { return left_[static_cast<std::size_t>(k)]; }

 private:
  bool counted(std::int32_t y) const { return y >= countFrom_ && y < countTo_; }

  void pushTo(int k, const InkWord* below) {
    // Every step's rows are numbered as the sheet's: step k hands on row y
    // once row y + 1 has come to it.
    if (k == 0 && counted(first_ + static_cast<std::int32_t>(rows_[0])))
      for (std::int32_t i = 0; i < stride_; ++i) left_[0] += std::popcount(below[i]);
    if (k == steps_) return;
    auto& above = above_[k];
    auto& here = here_[k];
    if (rows_[k] > 0) {
      auto& out = out_[k];
      const bool square = k % 2 == 0;
      std::int64_t kept = 0;
      for (std::int32_t i = 0; i < stride_; ++i) {
        const InkWord across = above[i] & here[i] & below[i];
        InkWord e = 0;
        if (here[i] != 0 && square) {
          // The 3 × 3 square: the column's ink, west and east of it too.
          const InkWord west =
              (across << 1) | (i > 0 ? (above[i - 1] & here[i - 1] & below[i - 1]) >> 63 : 0);
          const InkWord east =
              (across >> 1) | (i + 1 < stride_ ? (above[i + 1] & here[i + 1] & below[i + 1]) << 63 : 0);
          e = across & west & east;
        } else if (here[i] != 0) {
          e = across & westOf(here.data(), i) & eastOf(here.data(), i, stride_);
        }
        out[i] = e;
        kept += std::popcount(e);
      }
      if (counted(first_ + static_cast<std::int32_t>(rows_[k]) - 1))
        left_[static_cast<std::size_t>(k) + 1] += kept;
      pushTo(k + 1, out.data());
    }
    above.swap(here);
    std::copy(below, below + stride_, here.begin());
    ++rows_[k];
  }

  int steps_;
  std::int32_t stride_;
  std::int32_t first_, countFrom_, countTo_;
  std::vector<InkWord> zero_;
  std::vector<std::vector<InkWord>> above_, here_, out_;
  std::vector<std::int64_t> rows_;
  std::vector<std::int64_t> left_;
};

}  // namespace

PenWidths measurePens(const BitRaster& ink, TraceGate& gate, std::int64_t progressBase, WorkPool& pool,
                      const TraceParameters::Work::Bands& shape, const TraceParameters::Pens& parameters) {
  const int steps = parameters.steps;
  const std::vector<std::int32_t> bands = rowBands(ink.height(), pool.threads(), shape);
  // By band, the ink left after each step; summed in whole numbers, the
  // same on any cut.
  std::vector<std::vector<std::int64_t>> left(bands.size() - 1);
  pool.run(
      bands.size() - 1,
      [&](std::size_t b) {
        const std::int32_t first = std::max(0, bands[b] - steps);
        const std::int32_t last = std::min(ink.height(), bands[b + 1] + steps);
        ErosionChain chain(ink.stride(), steps, first, bands[b], bands[b + 1]);
        for (std::int32_t y = first; y < last; ++y) {
          if (pool.onCaller()) gate.poll(progressBase + y);
          chain.push(ink.row(y));
        }
        chain.finish();
        for (int k = 0; k <= steps; ++k) left[b].push_back(chain.left(k));
      },
      gate, progressBase);
  const auto leftAfter = [&](int k) {
    std::int64_t sum = 0;
    for (const auto& band : left) sum += band[static_cast<std::size_t>(k)];
    return sum;
  };
  PenWidths pens;
  for (int k = 0; k < steps; ++k)
    pens.lengthDeeper.push_back(0.5 * static_cast<double>(leftAfter(k) - leftAfter(k + 1)));
  pens.lengthDeeper.push_back(0.0);
  const double worth = std::max(parameters.leastLength, parameters.share * pens.lengthDeeper[0]);
  // Where a pen's strokes end: length more than k deep that is not k + 2 deep.
  // A fill's rim shrinks only slowly from one depth to the next.
  for (int k = parameters.steps - 1; k >= 1; --k) {
    const auto at = static_cast<std::size_t>(k);
    const double deeper = at + 2 < pens.lengthDeeper.size() ? pens.lengthDeeper[at + 2] : 0.0;
    if (pens.lengthDeeper[at] - deeper >= worth) {
      // Ink more than k px deep is at least 2 k + 1 px wide.
      pens.heavy = 2.0 * k + 1.0;
      break;
    }
  }
  return pens;
}

}  // namespace rl::centerline
