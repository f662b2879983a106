#pragma once
// Small in-memory images for the ink stage tests: a row source over bytes
// the test made, and ink rows drawn as text.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/row_source.h"
#include "ink/ink_rows.h"

namespace rl {

// Rows of rowBytes(info) bytes each, back to back. Reading more than height
// rows is a fault of the stage under test (std::logic_error); a source made
// with truncatedAt >= 0 throws ImageError(Truncated, truncatedAt) there.
class MemoryRows : public RowSource {
 public:
  MemoryRows(const RasterInfo& info, std::vector<std::uint8_t> pixels, std::int32_t truncatedAt = -1);
  void readRow(std::uint8_t* row) override;
  std::int32_t rowsRead() const { return next_; }

 private:
  std::vector<std::uint8_t> pixels_;
  std::int32_t truncatedAt_;
  std::int32_t next_ = 0;
};

// Palettes: white then black, and a gray ramp (entry i is i, i, i).
std::array<Rgb, 256> bilevelPalette(Rgb zero, Rgb one);
std::array<Rgb, 256> grayRamp();

std::unique_ptr<MemoryRows> grayRows(std::int32_t width, std::int32_t height,
                                     std::vector<std::uint8_t> values);
std::unique_ptr<MemoryRows> rgbRows(std::int32_t width, std::int32_t height, const std::vector<Rgb>& pixels);
// Bits given one byte a pixel (0 or 1), packed first pixel high as a bilevel row.
std::unique_ptr<MemoryRows> bilevelRows(std::int32_t width, std::int32_t height,
                                        const std::vector<std::uint8_t>& bits, Rgb zero, Rgb one);

// A random sheet for comparing a rule with its definition: a random palette,
// paper lit by a ramp from light at the top left down by 120 to the bottom
// right, less up to noise − 1 levels of noise (none at 0), and about one pixel
// in five a mark of random darkness (any palette entry, any colour).
struct RandomSheet {
  RasterInfo info;
  std::vector<std::uint8_t> bytes;
};
RandomSheet randomLitSheet(std::int32_t width, std::int32_t height, RowFormat format, int light, int noise,
                           std::mt19937& rng);

// Ink rows drawn as text, one string a row: '#' ink, anything else white.
// Counts the rows handed out, to check how far a stage reads ahead.
class PictureRows : public InkRows {
 public:
  explicit PictureRows(const std::vector<std::string>& picture);
  const InkWord* next() override;
  std::int32_t rowsPulled() const { return next_; }

 private:
  std::vector<InkWord> words_;
  std::int32_t next_ = 0;
};

// Every remaining row of rows as text ('#' ink, '.' white); also checks that
// no row has bits set past the width.
std::vector<std::string> drawRows(InkRows& rows);

}  // namespace rl
