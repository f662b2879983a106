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

class Passing : public TraceProgress {
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

// Every pixel reads back as it was, directly and painted into a raster.
TEST_P(Packing, KeepsEveryPixel) {
  const BitRaster raster = rasterOf(GetParam());
  Passing progress;
  TraceGate gate(progress);
  WorkPool pool(1);
  const PackedRows packed(raster, pool, TraceParameters::Work{}.packing, gate);
  BitRaster painted(raster.width(), raster.height());
  packed.paintInto(painted, pool, TraceParameters::Work{}.packing, gate);
  for (std::int32_t y = -1; y <= raster.height(); ++y)
    for (std::int32_t x = -1; x <= raster.width(); ++x) {
      EXPECT_EQ(packed.at(x, y), raster.at(x, y)) << "(" << x << ", " << y << ")";
      EXPECT_EQ(painted.at(x, y), raster.at(x, y)) << "(" << x << ", " << y << ")";
    }
}

// Rows packed in bands on several threads land each in its place.
TEST(Packing, RowsOfManyBandsKeepTheirPlaces) {
  BitRaster raster(300, 700);
  for (std::int32_t y = 0; y < raster.height(); ++y)
    for (std::int32_t x = y % 7; x < raster.width(); x += 3 + y % 11) raster.set(x, y);
  Passing progress;
  TraceGate gate(progress);
  for (const int threads : {1, 5}) {
    WorkPool pool(threads);
    const PackedRows packed(raster, pool, TraceParameters::Work{}.packing, gate);
    BitRaster painted(raster.width(), raster.height());
    packed.paintInto(painted, pool, TraceParameters::Work{}.packing, gate);
    for (std::int32_t y = 0; y < raster.height(); ++y)
      for (std::int32_t x = 0; x < raster.width(); ++x) {
        ASSERT_EQ(packed.at(x, y), raster.at(x, y)) << threads << " threads (" << x << ", " << y << ")";
        ASSERT_EQ(painted.at(x, y), raster.at(x, y)) << threads << " threads (" << x << ", " << y << ")";
      }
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
