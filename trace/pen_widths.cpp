#include "trace/pen_widths.h"

#include <algorithm>
#include <bit>

namespace rl::centerline {
namespace {

// The erosions in a chain, row by row: each step keeps the row above and
// the row in hand of what the step before handed it, and hands on the row
// in hand eroded once the row below has come.
class ErosionChain {
 public:
  ErosionChain(std::int32_t stride, int steps)
      : steps_(steps),
        stride_(stride),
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
  void pushTo(int k, const InkWord* below) {
    if (k == 0)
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
      left_[static_cast<std::size_t>(k) + 1] += kept;
      pushTo(k + 1, out.data());
    }
    above.swap(here);
    std::copy(below, below + stride_, here.begin());
    ++rows_[k];
  }

  int steps_;
  std::int32_t stride_;
  std::vector<InkWord> zero_;
  std::vector<std::vector<InkWord>> above_, here_, out_;
  std::vector<std::int64_t> rows_;
  std::vector<std::int64_t> left_;
};

}  // namespace

PenWidths measurePens(const BitRaster& ink, TraceGate& gate, std::int64_t progressBase,
                      const TraceParameters::Pens& parameters) {
  ErosionChain chain(ink.stride(), parameters.steps);
  for (std::int32_t y = 0; y < ink.height(); ++y) {
    gate.poll(progressBase + y);
    chain.push(ink.row(y));
  }
  chain.finish();
  PenWidths pens;
  for (int k = 0; k < parameters.steps; ++k)
    pens.lengthDeeper.push_back(0.5 * static_cast<double>(chain.left(k) - chain.left(k + 1)));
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
