#include <bit>

#include "ink/ink_rows.h"

namespace rl {

void findInkRuns(const InkWord* row, std::int32_t width, std::vector<PixelRun>& runs) {
  runs.clear();
  const std::int64_t words = inkWordCount(width);
  // Bit x of `edges` is set where pixel x differs from pixel x - 1 (white
  // before the row): edges alternate, opening then closing a run.
  InkWord previous = 0;
  std::int32_t start = 0;
  bool inRun = false;
  for (std::int64_t i = 0; i < words; ++i) {
    const InkWord w = row[i];
    InkWord edges = w ^ ((w << 1) | previous);
    previous = w >> 63;
    const auto base = static_cast<std::int32_t>(64 * i);
    while (edges != 0) {
      const std::int32_t x = base + std::countr_zero(edges);
      edges &= edges - 1;
      if (inRun)
        runs.push_back({start, x - 1});
      else
        start = x;
      inRun = !inRun;
    }
  }
  if (inRun) runs.push_back({start, width - 1});
}

}  // namespace rl
