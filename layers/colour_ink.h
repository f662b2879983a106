#pragma once
// The sheet's ink with the colour of each of its pixels, for the colour
// layers: rows of ink runs with one coarse bin a pixel (never a colour
// raster of the sheet: a byte where there is ink, 8 bytes a run), and the
// tally of the bins that the sheet's colour classes are found from.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/entities.h"
#include "layers/colour_space.h"

namespace rl::layers {

// The weight and summed CIELAB of the pixels tallied in one bin.
struct BinTally {
  double weight = 0.0;
  double l = 0.0;
  double a = 0.0;
  double b = 0.0;
};
using ColourTally = std::array<BinTally, kColourBins>;

class InkColours {
 public:
  // Rows follow one another from row 0: each run of ink of the row, left to
  // right, columns first..last, with the 15-bit colour of each of its
  // pixels; then endRow. A run's end pixels are left out of the tally when
  // it has more (they are its edge, blended with the paper).
  void addRun(std::int32_t first, std::int32_t last, const Rgb15* colours);
  void endRow();

  std::int32_t rows() const { return static_cast<std::int32_t>(rowRuns_.size()) - 1; }
  std::int64_t inkPixels() const { return static_cast<std::int64_t>(bins_.size()); }
  // The bin of the ink pixel nearest to at, within radius; none when no ink
  // lies that near.
  std::optional<ColourBin> binNear(Vec2 at, double radius) const;
  const ColourTally& tally() const { return tally_; }

 private:
  struct Run {
    std::int32_t first;
    std::uint32_t at;  // its first pixel's place among the row's ink pixels
  };
  std::vector<Run> runs_;
  std::vector<std::size_t> rowRuns_{0};    // row y's runs: [rowRuns_[y], rowRuns_[y + 1])
  std::vector<std::size_t> rowPixels_{0};  // row y's bins begin at rowPixels_[y]
  std::vector<ColourBin> bins_;
  ColourTally tally_{};
};

}  // namespace rl::layers
