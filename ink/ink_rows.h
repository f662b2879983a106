#pragma once
// Ink rows: what the white rule makes of decoded rows, one bit a pixel, and
// the stages that work on them. Every stage pulls from the one before, row
// by row, and holds at most a window of rows, never the image.
//
//   RowSource → thresholdInk / adaptiveInk / localInk → removeSpecks → findInkRuns
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/row_source.h"

namespace rl {

// Bit (x % 64) of word (x / 64) is pixel x; 1 = ink. Bits past the width are 0.
using InkWord = std::uint64_t;
constexpr std::int64_t inkWordCount(std::int32_t width) { return (std::int64_t{width} + 63) / 64; }

enum class WhiteRuleKind {
  Exact,      // white only at 255, 255, 255
  Fixed,      // white when the lightness L >= threshold
  Automatic,  // Fixed, with the threshold chosen by Otsu's method
  Adaptive,   // white when L is at least the local mean less a share of it
  Local,      // ink when well below the local paper, towards the local ink
};

// The adaptive rule's share of the local mean, in per cent, and its range.
inline constexpr int kAdaptivePercent = 15;
inline constexpr int kMinAdaptivePercent = 1;
inline constexpr int kMaxAdaptivePercent = 50;

struct WhiteRule {
  WhiteRuleKind kind = WhiteRuleKind::Exact;
  int threshold = 128;             // Fixed: 1..255
  int percent = kAdaptivePercent;  // Adaptive: kMinAdaptivePercent..kMaxAdaptivePercent
  friend bool operator==(const WhiteRule&, const WhiteRule&) = default;
};

// L = (299 R + 587 G + 114 B + 500) div 1000; a gray pixel's L is its value.
constexpr std::uint8_t lightness(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

class InkRows {
 public:
  virtual ~InkRows() = default;
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  // The ink of the next row, top to bottom (inkWordCount(width()) words);
  // null after the last row. Valid until the next call. Throws what the
  // source throws (ImageError).
  virtual const InkWord* next() = 0;

 protected:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

// The Exact or Fixed rule over a source. Throws std::invalid_argument for
// another kind or a threshold outside 1..255.
std::unique_ptr<InkRows> thresholdInk(std::unique_ptr<RowSource> source, const WhiteRule& rule);

// The side of the adaptive rule's square window for a resolution in dots
// per metre (0: none): about 1/8 inch, odd, at least 3.
int adaptiveWindowSide(std::int32_t dotsPerMeter);
// The adaptive rule: pixel (x, y) is white when
//   100 · L(x, y) · n >= (100 − percent) · S,
// S the sum and n the count of L over the window of side `side` centred on
// (x, y), clipped to the image. Holds side rows. Throws
// std::invalid_argument for a percent outside 1..50.
std::unique_ptr<InkRows> adaptiveInk(std::unique_ptr<RowSource> source, int side,
                                     int percent = kAdaptivePercent);

// The side of the local rule's square window for a resolution in dots per
// metre (0: none, taken as 300 dpi): about 1/16 inch, odd, at least 3. A
// dark area at least this wide is taken for paper in shadow, so it bounds
// the widest stroke the rule keeps whole.
int localWindowSide(std::int32_t dotsPerMeter);
// The local rule, every window a square centred on the pixel and clipped
// to the image, H the image's height, v = 2 · max(1, ⌊side / 8⌋) + 1 (1 when
// side is 1), a "median" the lower median (the smallest value that at least
// half of the values reach):
//   P(x, y) = min of D over the window of side `side`, D(x, y) = max of L
//             over it (a grayscale closing, which fills in every dark mark
//             narrower than the window and keeps wider dark areas);
//   K(x, y), M(x, y) = min and max of L over the window of side v;
//   e(u), s(u) = the median of P − L over rows 0 .. u (the closing's excess
//             over the paper) and the median of |P − L − e(u)| over them;
//             σ(u) = 1.4826 · s(u); the paper of row u is B = P − e(u);
//   q(u)    = the median of min(256, ⌊256 · (B − L) / B⌋) over the pixels of
//             rows 0 .. u, each with its own row's B and σ, that have B > 0
//             and B − M > 6 σ (inside a stroke wider than v): the ink's depth
//             in 1/256 of the paper; none while there are none.
// With u = min(y + ⌊side / 2⌋, H − 1), B = P − e(u), below = B − L and σ =
// σ(u), pixel (x, y) is ink when B > 0, below > 4 σ, 14 · below > B and
// either below ≥ 0.45 · q(u) / 256 · B or below > 0.8 · (B − K) − σ, each
// decided exactly (σ in 1/10000). Holds about 6 · side rows of one byte a
// pixel.
std::unique_ptr<InkRows> localInk(std::unique_ptr<RowSource> source, int side);

// Histogram of L over every pixel the source still has (consumes it).
// Throws Stopped when stop (null: none) says so, every kStopCheckRows rows.
std::array<std::uint64_t, 256> lightnessHistogram(RowSource& source, const StopCheck* stop = nullptr);
// Otsu's threshold N (1..255, white when L >= N) of a histogram.
int otsuThreshold(const std::array<std::uint64_t, 256>& histogram);

// Drops every ink component of at most maxPixels pixels (0: passes rows
// through), pixels joining a component when they lie within `gap` columns
// and rows of it (1: touching at an edge or a corner, 8-connected). Holds
// about maxPixels · gap + 1 rows; while reading them ahead, throws Stopped
// when stop (null: none) says so, every kStopCheckRows rows. Throws
// std::invalid_argument for a negative size or a gap below 1.
std::unique_ptr<InkRows> removeSpecks(std::unique_ptr<InkRows> rows, int maxPixels,
                                      const StopCheck* stop = nullptr, int gap = 1);

// Speck removal chosen from the sheet. The strokes' width w is the lower
// median of the lengths of every horizontal and vertical run of ink (a
// vertical run reaching the last row counted as it stands; 1 when there is
// no ink). A drawn dot is at least as wide as the strokes, so a spot of
// fewer pixels than a disc w + 1 across is a speck:
//   size = min(kMaxSheetSpeckSize, ⌊785 · (w + 1)² / 1000⌋),
// and ink within a stroke's width of other ink belongs to it (a broken
// stroke's pieces, a letter's dot): gap = min(kMaxSheetSpeckGap, w).
struct SheetSpecks {
  int size = 0;
  int gap = 1;
  int strokeWidth = 1;
  friend bool operator==(const SheetSpecks&, const SheetSpecks&) = default;
};
inline constexpr int kMaxSheetSpeckSize = 100;
inline constexpr int kMaxSheetSpeckGap = 4;
// Reads every row that `rows` still has. Throws Stopped when stop (null:
// none) says so, every kStopCheckRows rows, and what the rows throw.
SheetSpecks sheetSpecks(InkRows& rows, const StopCheck* stop = nullptr);

// A run of ink pixels of one row, columns first..last inclusive.
struct PixelRun {
  std::int32_t first;
  std::int32_t last;
  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// Replaces runs with the runs of ink of one row, left to right.
void findInkRuns(const InkWord* row, std::int32_t width, std::vector<PixelRun>& runs);

}  // namespace rl
