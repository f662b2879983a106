/*
 * Runs the ink pipeline over an image and collects its rows into a black-and-white bilevel
 * picture, throwing ImageError when it is too large, cannot be allocated or ends early.
 */
#include "calibration/window/ink_picture.h"

#include <bit>
#include <cstring>

namespace rl {

std::unique_ptr<StoredImage> inkPicture(const RowSourceOpener& open, const ReadingOptions& reading) {
  InkPipeline pipeline = openInkRows(open, reading);
  InkRows& ink = *pipeline.rows;
  const std::int64_t bytes = (std::int64_t{ink.width()} + 7) / 8;
  // Rows are padded to 4 bytes in the QImage: a width of 65 needs 9 bytes and takes 12.
  if ((bytes + 3) / 4 * 4 * ink.height() > kMaxHeldBytes) throw ImageError(ImageFault::TooLarge);

  auto picture = std::make_unique<StoredImage>();
  // Ink words hold pixel x in bit x % 64; on a little-endian machine their
  // bytes are exactly a least-significant-bit-first bilevel row.
  static_assert(std::endian::native == std::endian::little);
  picture->layout = PixelLayout::BilevelLsb;
  picture->palette[0] = Rgb{255, 255, 255};
  picture->palette[1] = Rgb{0, 0, 0};
  picture->grayOnly = true;
  if (ink.width() > 0 && ink.height() > 0) {
    picture->pixels = QImage(ink.width(), ink.height(), QImage::Format_MonoLSB);
    if (picture->pixels.isNull()) throw ImageError(ImageFault::OutOfMemory);
  }
  for (std::int32_t y = 0; y < ink.height(); ++y) {
    const InkWord* words = ink.next();
    if (!words) throw ImageError(ImageFault::Truncated, y);
    // Copies only the bytes the pixels need: at width 65 the two words hold 16 bytes, more than
    // the 12-byte scan line.
    if (ink.width() > 0) std::memcpy(picture->pixels.scanLine(y), words, static_cast<std::size_t>(bytes));
  }
  return picture;
}

}  // namespace rl
