#pragma once
// Rows of an image stored in one of the eight orientations of the TIFF
// Orientation tag, handed on the right way up: where the stored row 0 and
// column 0 lie when the image is viewed.
//   1 top, left     2 top, right     3 bottom, right   4 bottom, left
//   5 left, top     6 right, top     7 right, bottom   8 left, bottom
// (row 0 is the named side; 5 to 8 swap width and height).
#include <cstdint>
#include <memory>

#include "imaging/row_source.h"

namespace rl {

// Whether an orientation swaps the image's width and height.
constexpr bool transposes(int orientation) { return orientation >= 5 && orientation <= 8; }

// Pixel (x, y) of the image viewed in `orientation` is the stored pixel
// (column, row) this returns; width and height are the stored ones.
struct StoredPixel {
  std::int32_t column;
  std::int32_t row;
};
constexpr StoredPixel storedPixel(int orientation, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height) {
  switch (orientation) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, height - 1 - x};
    case 7:
      return {width - 1 - y, height - 1 - x};
    case 8:
      return {width - 1 - y, x};
    default:
      return {x, y};
  }
}

// The stored rows of `source` (top to bottom as stored) in orientation
// `orientation` (anything but 2 to 8 passes it through). 2 mirrors each row
// as it comes; the others hold the stored image once at its compact size
// (1, 8 or 24 bits a pixel), refused as TooLarge beyond kMaxHeldBytes.
// info().orientation tells the orientation applied.
std::unique_ptr<RowSource> orientRows(std::unique_ptr<RowSource> source, int orientation);

// One row of `format` mirrored left to right, in place.
void mirrorRow(RowFormat format, std::int32_t width, std::uint8_t* row);

}  // namespace rl
