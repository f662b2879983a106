#pragma once
// A string cut out of the sheet and turned upright for the reader: only its
// own glyphs' ink (no line work beside it), scaled so that its height is
// the given number of pixels, on a margin of paper, 8-bit gray (0 ink,
// 255 paper), each pixel the mean of 4 × 4 samples.
#include <cstdint>
#include <vector>

#include "text/text_strings.h"

namespace rl::text {

// The heights a string is read at, in turn, until one reads with enough
// confidence: Tesseract's Japanese reads kanji best about 24 pixels high,
// and some strings only larger.
inline constexpr double kReadingHeights[] = {24.0, 36.0};

struct GrayImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
};

GrayImage uprightImage(const GlyphSet& set, const TextString& string, const StringFrame& frame,
                       double readingHeight);

}  // namespace rl::text
