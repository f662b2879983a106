// Speck removal in one streaming pass: components of ink runs joined by
// union-find over a window of rows, two runs joined when they come within
// the gap g of each other (g = 1: 8-connected).
//
// A component of at most S pixels spans at most (S − 1) · g + 1 rows, as
// each of its pixels reaches at most g rows further. Once rows y .. y + S · g
// have been read, a component through row y whose size so far is at most S
// is therefore complete, and one already bigger can only grow: row y can be
// decided and released. Every union makes the newest run the root, so links
// always point to later runs and a released row is never reached again;
// sizes count pixels of released rows too, saturated at S + 1.
#include "ink/speck_filter.h"

#include <algorithm>
#include <stdexcept>

namespace rl {

namespace {

// A run of the window: its pixels, its union-find link and, at a root, the
// size of its component so far (at most limit + 1).
struct LinkedRun {
  std::int32_t first;
  std::int32_t last;
  std::uint64_t parent;  // runId of the parent, itself at a root
  std::uint32_t size;
};

// Row in the high half, index in the row in the low: later runs compare greater.
constexpr std::uint64_t runId(std::int32_t row, std::size_t index) {
  return (std::uint64_t(std::uint32_t(row)) << 32) | index;
}

class SpeckFilter : public InkRows {
 public:
  SpeckFilter(std::unique_ptr<InkRows> rows, int maxPixels, int gap, const StopCheck* stop)
      : rows_(std::move(rows)),
        limit_(static_cast<std::uint32_t>(maxPixels)),
        gap_(gap),
        ahead_(std::int64_t{maxPixels} * gap),
        stop_(stop) {
    width_ = rows_->width();
    height_ = rows_->height();
    words_ = static_cast<std::size_t>(inkWordCount(width_));
    ringRows_ =
        static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min<std::int64_t>(ahead_ + 1, height_)));
    bits_.assign(words_ * static_cast<std::size_t>(ringRows_), 0);
    runs_.resize(static_cast<std::size_t>(ringRows_));
  }

  const InkWord* next() override {
    if (released_ == height_) return nullptr;
    while (read_ < height_ && read_ <= std::int64_t{released_} + ahead_) {
      if (read_ % kStopCheckRows == 0) throwIfStopped(stop_);
      readRow();
    }
    InkWord* row = bitsOf(released_);
    for (std::size_t i = 0; i < runsOf(released_).size(); ++i) {
      const LinkedRun& run = runsOf(released_)[i];
      if (node(find(runId(released_, i))).size <= limit_) clear(row, run.first, run.last);
    }
    ++released_;
    return row;
  }

 private:
  InkWord* bitsOf(std::int32_t y) { return bits_.data() + static_cast<std::size_t>(y % ringRows_) * words_; }
  std::vector<LinkedRun>& runsOf(std::int32_t y) { return runs_[static_cast<std::size_t>(y % ringRows_)]; }
  LinkedRun& node(std::uint64_t id) {
    return runsOf(static_cast<std::int32_t>(id >> 32))[static_cast<std::size_t>(id & 0xffffffffu)];
  }

  std::uint64_t find(std::uint64_t id) {
    std::uint64_t root = id;
    while (node(root).parent != root) root = node(root).parent;
    while (id != root) {
      LinkedRun& n = node(id);
      id = n.parent;
      n.parent = root;
    }
    return root;
  }

  // Joins the component of an earlier run to that of `root`, a run of the
  // row being read and the newest run so far, hence a root.
  void attach(std::uint64_t earlier, std::uint64_t root) {
    const std::uint64_t other = find(earlier);
    if (other == root) return;
    LinkedRun& joined = node(root);
    joined.size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{joined.size} + node(other).size, std::uint64_t{limit_} + 1));
    node(other).parent = root;
  }

  void readRow() {
    const InkWord* in = rows_->next();
    const std::int32_t y = read_++;
    InkWord* row = bitsOf(y);
    std::copy_n(in, words_, row);
    findInkRuns(row, width_, found_);
    std::vector<LinkedRun>& runs = runsOf(y);
    runs.clear();
    for (const PixelRun& r : found_) {
      const auto size =
          std::min<std::uint64_t>(std::uint64_t(r.last - r.first) + 1, std::uint64_t{limit_} + 1);
      runs.push_back({r.first, r.last, runId(y, runs.size()), static_cast<std::uint32_t>(size)});
    }
    // Runs join when their spans, each widened by the gap, overlap: in the
    // same row, or in one of the gap rows above. Runs are joined in order,
    // so the run being joined is always the newest, hence the root.
    std::vector<std::size_t> from(static_cast<std::size_t>(gap_), 0);
    for (std::size_t j = 0; j < runs.size(); ++j) {
      if (j > 0 && runs[j - 1].last + gap_ >= runs[j].first) attach(runId(y, j - 1), runId(y, j));
      for (std::int32_t d = 1; d <= gap_ && d <= y; ++d) {
        const std::vector<LinkedRun>& above = runsOf(y - d);
        std::size_t& i0 = from[static_cast<std::size_t>(d - 1)];
        while (i0 < above.size() && above[i0].last + gap_ < runs[j].first) ++i0;
        for (std::size_t i = i0; i < above.size() && above[i].first <= runs[j].last + gap_; ++i)
          attach(runId(y - d, i), runId(y, j));
      }
    }
  }

  static void clear(InkWord* row, std::int32_t first, std::int32_t last) {
    for (std::int32_t x = first; x <= last;) {
      const std::int32_t bit = x & 63;
      const std::int32_t count = std::min(64 - bit, last - x + 1);
      const InkWord mask = (count == 64 ? ~InkWord{0} : (InkWord{1} << count) - 1) << bit;
      row[x >> 6] &= ~mask;
      x += count;
    }
  }

  std::unique_ptr<InkRows> rows_;
  std::uint32_t limit_;
  std::int32_t gap_;
  std::int64_t ahead_;  // rows read beyond the one to release
  const StopCheck* stop_;
  std::size_t words_ = 0;
  std::int32_t ringRows_ = 1;
  std::vector<InkWord> bits_;                 // ringRows_ rows of ink
  std::vector<std::vector<LinkedRun>> runs_;  // the runs of those rows
  std::vector<PixelRun> found_;
  std::int32_t read_ = 0;
  std::int32_t released_ = 0;
};

}  // namespace

std::unique_ptr<InkRows> removeSpecks(std::unique_ptr<InkRows> rows, int maxPixels, const StopCheck* stop,
                                      int gap) {
  if (!rows) throw std::invalid_argument("removeSpecks: no rows");
  if (maxPixels < 0) throw std::invalid_argument("removeSpecks: negative speck size");
  if (gap < 1) throw std::invalid_argument("removeSpecks: gap below 1");
  if (maxPixels == 0) return rows;
  return std::make_unique<SpeckFilter>(std::move(rows), maxPixels, gap, stop);
}

}  // namespace rl
