#include "layers/colour_ink.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rl::layers {

void InkColours::addRun(std::int32_t first, std::int32_t last, const Rgb15* colours) {
  runs_.push_back({first, static_cast<std::uint32_t>(bins_.size() - rowPixels_.back())});
  const std::int32_t length = last - first + 1;
  const std::int32_t edge = length > 2 ? 1 : 0;
  for (std::int32_t i = 0; i < length; ++i) {
    const Rgb15Colour& colour = colourOf(colours[i]);
    bins_.push_back(colour.bin);
    if (i < edge || i >= length - edge) continue;
    BinTally& tally = tally_[colour.bin];
    tally.weight += 1.0;
    tally.l += colour.lab.l;
    tally.a += colour.lab.a;
    tally.b += colour.lab.b;
  }
}

void InkColours::endRow() {
  rowRuns_.push_back(runs_.size());
  rowPixels_.push_back(bins_.size());
}

std::optional<ColourBin> InkColours::binNear(Vec2 at, double radius) const {
  const auto top = static_cast<std::int64_t>(std::max(0.0, std::ceil(at.y - radius)));
  const auto bottom = static_cast<std::int64_t>(std::min<double>(rows() - 1, std::floor(at.y + radius)));
  double best = radius * radius;
  std::optional<ColourBin> found;
  for (std::int64_t y = top; y <= bottom; ++y) {
    const auto begin = runs_.begin() + static_cast<std::ptrdiff_t>(rowRuns_[y]);
    const auto end = runs_.begin() + static_cast<std::ptrdiff_t>(rowRuns_[y + 1]);
    const std::size_t rowInk = rowPixels_[y + 1] - rowPixels_[y];
    // The runs that begin at most radius right of at, walked leftwards.
    auto run = std::upper_bound(begin, end, at.x + radius,
                                [](double x, const Run& r) { return x < static_cast<double>(r.first); });
    while (run != begin) {
      --run;
      const std::size_t next = run + 1 == end ? rowInk : (run + 1)->at;
      const std::int32_t last = run->first + static_cast<std::int32_t>(next - run->at) - 1;
      if (last < at.x - radius) break;
      const double column = std::clamp(std::round(at.x), double(run->first), double(last));
      const double d = (column - at.x) * (column - at.x) + (double(y) - at.y) * (double(y) - at.y);
      if (d < best || (!found && d <= best)) {
        best = d;
        found = bins_[rowPixels_[y] + run->at + static_cast<std::size_t>(column - run->first)];
      }
    }
  }
  return found;
}

}  // namespace rl::layers
