/*
 * Reads single pixels straight from the stored form, through the palette for all layouts but
 * Rgb24, and gives each layout's bit depth.
 */
#include "imaging/kit/stored_image.h"

#include "imaging/kit/reduced_levels.h"

namespace rl {

// Constructor and destructor are defined here because destroying the unique_ptr needs the complete
// ReducedLevels, which the header only declares.
StoredImage::StoredImage() = default;
StoredImage::~StoredImage() = default;

std::int32_t StoredImage::bitsPerPixel() const {
  switch (layout) {
    case PixelLayout::BilevelMsb:
    case PixelLayout::BilevelLsb:
      return 1;
    case PixelLayout::Byte:
      return 8;
    case PixelLayout::Rgb24:
      return 24;
  }
  return 0;
}

Rgb pixelAt(const StoredImage& image, int x, int y) {
  const uchar* row = image.pixels.constScanLine(y);
  switch (image.layout) {
    case PixelLayout::BilevelMsb:
      return image.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case PixelLayout::BilevelLsb:
      return image.palette[(row[x >> 3] >> (x & 7)) & 1];
    case PixelLayout::Byte:
      return image.palette[row[x]];
    case PixelLayout::Rgb24: {
      const uchar* p = row + 3 * static_cast<qsizetype>(x);
      return {p[0], p[1], p[2]};
    }
  }
  return {};
}

}  // namespace rl
