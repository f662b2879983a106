#include "trace/pen_widths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/drawing_sheet.h"
#include "trace/bit_raster.h"
#include "trace/work_pool.h"

namespace rl::centerline {
namespace {

class NeverStop final : public TraceProgress {
 public:
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

BitRaster rasterOf(int width, int height, const std::vector<testing::Primitive>& primitives) {
  const testing::BitSheet sheet = testing::renderSheet(width, height, primitives);
  BitRaster raster(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (sheet.get(x, y)) raster.set(x, y);
  return raster;
}

PenWidths pensOf(const BitRaster& ink, int threads, const TraceParameters::Work::Bands& shape) {
  NeverStop never;
  TraceGate gate(never);
  WorkPool pool(threads);
  return measurePens(ink, gate, 0, pool, shape, TraceParameters{}.pens);
}

double heavyPenOf(const std::vector<testing::Primitive>& primitives) {
  return pensOf(rasterOf(400, 400, primitives), 1, TraceParameters{}.work.pens).heavy;
}

// Strokes of one width at several slants: the heavy pen is that width,
// give or take the pixel by which an even width wears like the odd one below.
TEST(PenWidths, HeavyPenIsTheWidthOfTheWidestStrokes) {
  for (const double width : {1.0, 3.0, 5.0, 8.0, 9.0, 11.0}) {
    std::vector<testing::Primitive> strokes;
    for (int k = 0; k < 6; ++k) {
      const double angle = k * 0.5;
      strokes.push_back(
          {testing::Segment{{200 - 180 * std::cos(angle), 30.0 + 60 * k},
                            {200 + 180 * std::cos(angle), 30.0 + 60 * k + 20 * std::sin(angle)}},
           width});
    }
    const double heavy = heavyPenOf(strokes);
    EXPECT_LE(heavy, width + 0.5) << "width " << width;
    EXPECT_GE(heavy, width - 1.5) << "width " << width;
  }
}

// A few heavy strokes among many thin ones still name the heavy pen (its
// last pixel of depth, drawn by one stroke alone, may go unseen); a
// blot or a fill does not.
TEST(PenWidths, AFewHeavyStrokesCountAOneBlotDoesNot) {
  std::vector<testing::Primitive> drawing;
  for (int k = 0; k < 30; ++k)
    drawing.push_back({testing::Segment{{10, 10.0 + 12 * k}, {390, 12.0 + 12 * k}}, 2});
  const double thin = heavyPenOf(drawing);
  EXPECT_LE(thin, 3.0);
  auto blotted = drawing;
  blotted.push_back({testing::Dot{{200, 200}}, 20});
  blotted.push_back({testing::FilledPolygon{{{250, 150}, {370, 150}, {370, 270}, {250, 270}}}, 0});
  EXPECT_LE(heavyPenOf(blotted), 3.0);
  drawing.push_back({testing::Segment{{20, 380}, {380, 390}}, 11});
  EXPECT_GE(heavyPenOf(drawing), 9.0);
}

// Bands lower than the erosion's depth, cut through strokes of every width
// and a fill: each band's ink counted once and eroded as on the sheet whole.
TEST(PenWidths, TheSameLengthsInBandsOfAnyHeight) {
  std::vector<testing::Primitive> drawing;
  for (int k = 0; k < 12; ++k)
    drawing.push_back({testing::Segment{{10, 10.0 + 27 * k}, {390, 40.0 + 25 * k}}, 1.0 + k});
  drawing.push_back({testing::Segment{{200, 5}, {210, 395}}, 17});
  drawing.push_back({testing::FilledPolygon{{{20, 300}, {120, 290}, {130, 390}, {30, 380}}}, 0});
  const BitRaster ink = rasterOf(400, 400, drawing);
  const PenWidths alone = pensOf(ink, 1, TraceParameters{}.work.pens);
  ASSERT_GT(alone.lengthDeeper[6], 0.0);
  for (const TraceParameters::Work::Bands shape :
       {TraceParameters::Work::Bands{1, 100}, TraceParameters::Work::Bands{5, 8},
        TraceParameters::Work::Bands{64, 2}})
    for (const int threads : {2, 5}) {
      const PenWidths banded = pensOf(ink, threads, shape);
      EXPECT_EQ(banded.lengthDeeper, alone.lengthDeeper)
          << threads << " threads, bands of " << shape.leastRows;
      EXPECT_EQ(banded.heavy, alone.heavy);
    }
}

}  // namespace
}  // namespace rl::centerline
