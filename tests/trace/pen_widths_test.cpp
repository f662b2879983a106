#include "trace/pen_widths.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/drawing_sheet.h"
#include "trace/bit_raster.h"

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

double heavyPenOf(const std::vector<testing::Primitive>& primitives) {
  const BitRaster ink = rasterOf(400, 400, primitives);
  NeverStop never;
  TraceGate gate(never);
  return measurePens(ink, gate, 0, TraceParameters{}.pens).heavy;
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

}  // namespace
}  // namespace rl::centerline
