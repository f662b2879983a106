#pragma once
// A string cut out of the sheet and turned upright for the reader: only its
// own glyphs' ink (no line work beside it), scaled so that its height is
// about kReadingHeight pixels, on a margin of paper, 8-bit gray (0 ink,
// 255 paper), each pixel the mean of 4 × 4 samples.
#include <cstdint>
#include <vector>

#include "text/text_strings.h"

namespace rl::text {

inline constexpr double kReadingHeight = 40.0;

struct GrayImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
};

GrayImage uprightImage(const GlyphSet& set, const TextString& string, const StringFrame& frame);

}  // namespace rl::text
