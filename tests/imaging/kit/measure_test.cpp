/*
 * Checks the arithmetic between pixel sizes, stored resolutions and dpi. A size put into a record
 * and measured at the same dpi must come back unchanged, while other resolutions round or yield
 * −1.
 */
#include "imaging/kit/measure.h"

#include <gtest/gtest.h>

namespace rl {
namespace {

TEST(Measure, RecordGivesExactSizeAtEveryResolution) {
  const std::int32_t sizes[] = {1, 2, 3, 7, 569, 1000, 4961, 14032, 19866, 99999, 2000000000};
  for (std::int32_t dpi = 1; dpi <= 2400; ++dpi)
    for (std::int32_t w : sizes) {
      // The axes use different resolutions, so mixing them up changes the result.
      const ImageSize s = measureFromRecord(dpi, dpi + 7, makeImageInfo(w, w, 1, dpi, dpi + 7));
      ASSERT_EQ(s.width, w) << "dpi " << dpi;
      ASSERT_EQ(s.height, w) << "dpi " << dpi + 7;
    }
}

TEST(Measure, RoundsHalvesToEvenAndRefusesUnusableRecords) {
  struct Case {
    std::int32_t size, resolution, dpi, expected;
  } cases[] = {
      {1, 2, 1, 0},            // 0.5
      {3, 2, 1, 2},            // 1.5
      {5, 2, 1, 2},            // 2.5
      {7, 4, 1, 2},            // 1.75
      {-3, 2, 1, -2},          // -1.5
      {10, 0, 300, -1},        // no resolution
      {2000000000, 1, 2, -1},  // beyond 32 bits
      {0, 300, 300, 0},
  };
  for (const Case& c : cases) {
    // The measured size is size · dpi / resolution, so 5 · 1 / 2 = 2.5 gives 2. The same case then
    // runs on the height.
    IKImageInfo info = makeImageInfo(c.size, 1, 8, c.resolution, 1);
    EXPECT_EQ(measureFromRecord(c.dpi, 1, info).width, c.expected) << c.size << "/" << c.resolution;
    info = makeImageInfo(1, c.size, 8, 1, c.resolution);
    EXPECT_EQ(measureFromRecord(1, c.dpi, info).height, c.expected) << c.size << "/" << c.resolution;
  }
}

TEST(Measure, DotsPerMetreToWholeDpi) {
  // One metre is 39.37 inches: 11799 · 0.0254 = 299.69 gives 300. Positive values give at least 1.
  const std::pair<int, std::int32_t> cases[] = {
      {0, 72}, {-5, 72}, {2835, 72}, {11811, 300}, {11799, 300}, {15748, 400}, {1, 1}, {20, 1}, {59, 1}};
  for (const auto& [dpm, dpi] : cases) EXPECT_EQ(dpiFromDotsPerMeter(dpm), dpi) << dpm;
}

}  // namespace
}  // namespace rl
