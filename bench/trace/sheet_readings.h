#pragma once
// The readings of a test sheet the tracer is measured on:
// - clean: the exact drawing, one bit a pixel;
// - scan: the drawing as an 8-bit gray scan — each pixel's ink coverage
//   (16 points a pixel), blurred (Gaussian, sigma 0.7 px), then paper 235
//   and ink 60 with normal noise of sd 4 on paper and 20 on ink, mixed by
//   the blurred coverage, clamped — read through the automatic white rule
//   (Otsu's threshold over the whole scan, as --white auto);
// - specks: that scan with 2,000 dark specks of 1 to 4 px on bare paper
//   (at least 3 px from the drawing), read the same way, then speck
//   removal of 4 px;
// - scan local, specks local: those scans through the local white rule
//   (--white local, its window for the sheet's resolution).
#include <cstdint>

#include "bench/trace/test_sheets.h"

namespace rl::bench {

enum class Reading { Clean, Scan, Specks, ScanLocal, SpecksLocal };
inline constexpr Reading kReadings[] = {Reading::Clean, Reading::Scan, Reading::Specks, Reading::ScanLocal,
                                        Reading::SpecksLocal};
const char* readingName(Reading reading);

struct SheetInk {
  testing::BitSheet ink;
  int threshold = 0;  // Otsu's, for the scans through the automatic rule
};

// The ink the reading gives; `clean` is the sheet rendered exactly.
SheetInk readSheet(const TestSheet& sheet, const testing::BitSheet& clean, Reading reading,
                   std::uint32_t seed);

}  // namespace rl::bench
