/*
 * Packs bit rasters and checks that no pixel changes on the way, whether read singly or painted
 * back. Each case is a list of runs that is drawn into a raster, packed, and compared with that
 * raster.
 */
#include "trace/packed_rows.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace rl::centerline {
namespace {

using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;  // [begin, end) a run

struct PackCase {
  const char* name;
  std::int32_t width;
  Runs runs;  // all on row 1 of three
};

BitRaster rasterOf(const PackCase& c) {
  BitRaster raster(c.width, 3);
  // The runs go on the middle one of three rows, so ink that strayed into a neighbouring row would
  // show.
  for (const auto [begin, end] : c.runs)
    for (std::int32_t x = begin; x < end; ++x) raster.set(x, 1);
  return raster;
}

class Packing : public ::testing::TestWithParam<PackCase> {};

// Every pixel reads back as it was, directly and painted into a raster.
TEST_P(Packing, KeepsEveryPixel) {
  const BitRaster raster = rasterOf(GetParam());
  const PackedRows packed(raster);
  BitRaster painted(raster.width(), raster.height());
  packed.paintInto(painted);
  for (std::int32_t y = -1; y <= raster.height(); ++y)
    for (std::int32_t x = -1; x <= raster.width(); ++x) {
      // The loops go one pixel past each side, where the packed rows must still answer as the
      // raster does.
      EXPECT_EQ(packed.at(x, y), raster.at(x, y)) << "(" << x << ", " << y << ")";
      EXPECT_EQ(painted.at(x, y), raster.at(x, y)) << "(" << x << ", " << y << ")";
    }
}

// Several runs touch or cross multiples of 64: 60 to 70 crosses 64, 127 to 129 crosses 128, and 64
// to 128 fills exactly one word of 64 bits.
INSTANTIATE_TEST_SUITE_P(Runs, Packing,
                         ::testing::ValuesIn(std::vector<PackCase>{
                             {"Empty", 70, {}},
                             {"SinglePixels", 70, {{0, 1}, {2, 3}, {63, 64}, {64, 65}, {69, 70}}},
                             {"AcrossWords", 200, {{60, 70}, {127, 129}, {190, 200}}},
                             {"WholeRow", 130, {{0, 130}}},
                             {"WholeWords", 192, {{64, 128}}},
                             {"LongGapsAndRuns", 1000, {{300, 301}, {420, 900}, {999, 1000}}},
                         }),
                         [](const auto& info) { return info.param.name; });

TEST(Packing, NothingIsSetWhenEmpty) {
  const PackedRows none;
  EXPECT_FALSE(none.at(0, 0));
  EXPECT_EQ(none.width(), 0);
}

}  // namespace
}  // namespace rl::centerline
