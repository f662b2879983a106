#include "trace/thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/trace/trace_fixtures.h"

namespace rl::centerline {
namespace {

BitRaster rasterOf(const std::vector<std::string>& picture) {
  BitRaster raster(static_cast<std::int32_t>(picture[0].size()), static_cast<std::int32_t>(picture.size()));
  for (std::size_t y = 0; y < picture.size(); ++y)
    for (std::size_t x = 0; x < picture[y].size(); ++x)
      if (picture[y][x] == '#') raster.set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return raster;
}

std::vector<std::string> pictureOf(const BitRaster& raster) {
  std::vector<std::string> picture;
  for (std::int32_t y = 0; y < raster.height(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < raster.width(); ++x) row += raster.at(x, y) ? '#' : '.';
    picture.push_back(row);
  }
  return picture;
}

std::vector<std::string> thinned(const std::vector<std::string>& picture) {
  BitRaster raster = rasterOf(picture);
  testing::PassingProgress progress;
  TraceGate gate(progress);
  WorkPool pool(1);
  thin(raster, gate, pool, TraceParameters::Work{}.thinning);
  return pictureOf(raster);
}

// Its ends shrink by half its width, which the tracer restores from the ink.
TEST(Thinning, BarBecomesItsCentreRow) {
  EXPECT_EQ(thinned({
                "...........",
                ".#########.",
                ".#########.",
                ".#########.",
                "...........",
            }),
            (std::vector<std::string>{
                "...........",
                "...........",
                "..#######..",
                "...........",
                "...........",
            }));
}

// A 2 × 2 block is the smallest spot: it must not vanish.
TEST(Thinning, SmallSpotsKeepAPixel) {
  for (const auto& picture :
       std::vector<std::vector<std::string>>{{"....", ".##.", ".##.", "...."}, {".#."}}) {
    int left = 0;
    for (const std::string& row : thinned(picture))
      left += static_cast<int>(std::count(row.begin(), row.end(), '#'));
    EXPECT_EQ(left, 1);
  }
}

// Thin diagonal strokes stay connected and one pixel wide, with no staircase corners.
TEST(Thinning, DiagonalStaysConnectedWithoutCorners) {
  const auto result = thinned({
      "##......",
      "###.....",
      ".###....",
      "..###...",
      "...###..",
      "....###.",
      ".....##.",
  });
  const BitRaster raster = rasterOf(result);
  int pixels = 0;
  for (std::int32_t y = 0; y < raster.height(); ++y)
    for (std::int32_t x = 0; x < raster.width(); ++x) {
      if (!raster.at(x, y)) continue;
      ++pixels;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && raster.at(x + dx, y + dy);
      EXPECT_GE(neighbours, 1) << x << ',' << y;
      EXPECT_LE(neighbours, 2) << x << ',' << y;
    }
  EXPECT_GE(pixels, 6);
}

TEST(Thinning, SimplePointsAreThoseThatJoinOneGroup) {
  EXPECT_TRUE(isSimple(0b00000001));   // an end: north only
  EXPECT_TRUE(isSimple(0b00000101));   // north and east touch at a corner
  EXPECT_FALSE(isSimple(0b00010001));  // north and south: a bridge
  EXPECT_FALSE(isSimple(0b00000000));  // alone
  EXPECT_FALSE(isSimple(0b11111111));  // inside
  EXPECT_FALSE(isSimple(0b00100010));  // NE and SW: a diagonal bridge
}

}  // namespace
}  // namespace rl::centerline
