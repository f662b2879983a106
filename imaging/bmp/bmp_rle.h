#pragma once
// BMP run-length codes (RLE8, RLE4) read row by row from the top although
// the codes run bottom-up: one pass over the codes at open records where
// each stored row's codes begin (offset and column, only for rows the codes
// reach), then every row is decoded from its own codes on demand. Memory is
// a bounded read window plus one record a reached row, never the image.
//
// Pixels the codes skip (delta moves, an early end of line or of the
// bitmap, rows never reached) are left to the caller, which paints them as
// paper. A run that passes the right edge loses the pixels past it.
#include <cstdint>
#include <vector>

#include "imaging/bmp/bmp_file.h"
#include "imaging/bmp/bmp_header.h"

namespace rl {

class BmpRleRows {
 public:
  // Reads the codes once. Throws ImageError(TooLarge) if the row records
  // would exceed kMaxHeldBytes, or what the file throws.
  BmpRleRows(const BmpFile& file, const BmpLayout& layout);

  // False when the file ends before the codes finish the image.
  bool complete() const { return complete_; }
  // Whether some pixel of the image is skipped.
  bool skipsPixels() const { return skipsPixels_; }

  // Writes the indices the codes give stored row `row` (0 = bottom) over
  // out (width bytes), and 1 over covered[x] for each pixel written when
  // covered is not null; skipped pixels keep what out holds. Cheapest when
  // rows are asked from the top down.
  void decode(std::int32_t row, std::uint8_t* out, std::uint8_t* covered);

 private:
  struct RowStart {
    std::int32_t row;
    std::int32_t x;
    std::uint64_t offset;
  };

  BmpByteWindow window_;
  std::vector<RowStart> starts_;  // ascending rows
  std::uint64_t dataOffset_;
  std::uint64_t end_ = 0;  // just past the last code read
  bool fourBit_;
  std::int32_t width_;
  std::int32_t height_;
  bool complete_ = false;
  bool skipsPixels_ = false;
};

}  // namespace rl
