// The speck size chosen from the sheet: the strokes' width from the runs of
// ink along the rows and down the columns. Across a stroke the runs are as
// long as the stroke is wide, along it as long as the stroke, and a stroke
// gives many more of the first kind, so the median run is about the
// strokes' width whatever their direction.
#include "ink/sheet_specks.h"

#include <algorithm>
#include <vector>

namespace rl {

namespace {

// Counts of run lengths; lengths past the end of the table are clipped to it.
class RunLengths {
 public:
  explicit RunLengths(std::int32_t longest) : counts_(static_cast<std::size_t>(longest) + 1, 0) {}
  void add(std::int64_t length) {
    ++counts_[static_cast<std::size_t>(std::min<std::int64_t>(length, std::int64_t(counts_.size()) - 1))];
    ++total_;
  }
  // The smallest length that at least half of the runs reach; 1 with no run.
  int lowerMedian() const {
    std::uint64_t below = 0;
    for (std::size_t n = 0; n < counts_.size(); ++n) {
      below += counts_[n];
      if (total_ > 0 && 2 * below >= total_) return static_cast<int>(n);
    }
    return 1;
  }

 private:
  std::vector<std::uint64_t> counts_;
  std::uint64_t total_ = 0;
};

}  // namespace

SheetSpecks sheetSpecks(InkRows& rows, const StopCheck* stop) {
  const std::int32_t width = rows.width();
  RunLengths lengths(std::max(width, rows.height()));
  std::vector<std::int32_t> down(static_cast<std::size_t>(width), 0);  // the open vertical run of each column
  std::vector<PixelRun> runs;
  for (std::int32_t y = 0; y < rows.height(); ++y) {
    if (y % kStopCheckRows == 0) throwIfStopped(stop);
    const InkWord* row = rows.next();
    if (!row) break;
    findInkRuns(row, width, runs);
    for (const PixelRun& r : runs) lengths.add(r.last - r.first + 1);
    for (std::int32_t x = 0; x < width; ++x) {
      std::int32_t& open = down[static_cast<std::size_t>(x)];
      if ((row[x >> 6] >> (x & 63)) & 1) {
        ++open;
      } else if (open > 0) {
        lengths.add(open);
        open = 0;
      }
    }
  }
  for (const std::int32_t open : down)
    if (open > 0) lengths.add(open);
  SheetSpecks s;
  s.strokeWidth = std::max(1, lengths.lowerMedian());
  const std::int64_t across = std::int64_t{s.strokeWidth} + 1;
  s.size = static_cast<int>(std::min<std::int64_t>(kMaxSheetSpeckSize, 785 * across * across / 1000));
  s.gap = std::min(kMaxSheetSpeckGap, s.strokeWidth);
  return s;
}

}  // namespace rl
