// Rows of lightness against the per-pixel definition: each pixel's colour
// (its palette entry, or its bytes) weighed as L, for every row format and a
// width that ends inside a byte of bilevel bits.
#include "ink/lightness_rows.h"

#include <gtest/gtest.h>

#include "tests/ink/memory_rows.h"

namespace rl {
namespace {

Rgb colourAt(const RasterInfo& info, const std::vector<std::uint8_t>& bytes, std::int32_t x, std::int32_t y) {
  const std::uint8_t* row =
      bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes(info));
  switch (info.format) {
    case RowFormat::Bilevel:
      return info.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case RowFormat::Indexed8:
      return info.palette[row[x]];
    case RowFormat::Rgb24:
      return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  return {};
}

TEST(LightnessRows, EveryPixelIsTheLightnessOfItsColour) {
  std::mt19937 rng(30);
  for (const RowFormat format : {RowFormat::Bilevel, RowFormat::Indexed8, RowFormat::Rgb24}) {
    const RandomSheet sheet = randomLitSheet(13, 7, format, 250, 9, rng);
    LightnessRows rows(std::make_unique<MemoryRows>(sheet.info, sheet.bytes));
    EXPECT_EQ(rows.info().width, 13);
    std::vector<std::uint8_t> l(13);
    for (std::int32_t y = 0; y < 7; ++y) {
      rows.readRow(l.data());
      for (std::int32_t x = 0; x < 13; ++x) {
        const Rgb c = colourAt(sheet.info, sheet.bytes, x, y);
        ASSERT_EQ(l[static_cast<std::size_t>(x)], (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000)
            << "format " << static_cast<int>(format) << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace rl
