#pragma once
// The glyph-sized pieces of ink: 8-connected components of the sheet once
// the long straight runs (lines, cell borders, dimension lines) are taken
// out, so that a figure touching its line is found while the line stays.
// Sizes come from the sheet itself: its stroke width w is the median length
// of its horizontal ink runs, a glyph is at most kMaxGlyphStrokes · w wide
// and high, and a run longer than that is line work.
#include <cstdint>
#include <vector>

#include "text/sheet_bits.h"

namespace rl::text {

inline constexpr int kMaxGlyphStrokes = 40;

struct GlyphRun {
  std::int32_t y = 0;
  std::int32_t first = 0;
  std::int32_t last = 0;
};

struct Glyph {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
  std::vector<GlyphRun> runs;
  std::int32_t side() const { return std::max(right - left, bottom - top) + 1; }
};

struct GlyphSet {
  double strokeWidth = 1.0;
  std::int32_t maxSide = 0;  // the largest glyph side, in pixels
  std::vector<Glyph> glyphs;
};

// Throws Stopped when stop (null: none) says so, every kStopCheckRows rows.
GlyphSet findGlyphs(const SheetBits& sheet, const StopCheck* stop);

}  // namespace rl::text
