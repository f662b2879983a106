/*
 * Reads a whole RowSource into one StoredImage held in memory. The size is checked before anything
 * is allocated, then the format is chosen from the row format and palette, and the rows are
 * decoded straight into the image's scan lines.
 */
#include "imaging/image_store.h"

#include "imaging/measure.h"

namespace rl {
namespace {

bool isGrayRamp(const std::array<Rgb, 256>& palette) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    if (palette[i] != Rgb{v, v, v}) return false;
  }
  return true;
}

bool showsOnlyGrays(const RasterInfo& info) {
  if (info.format == RowFormat::Rgb24) return false;
  // A bilevel row can only name entries 0 and 1, so later entries must not count. For Indexed8 a
  // coloured entry counts even if no pixel uses it.
  const int used = info.format == RowFormat::Bilevel ? 2 : 256;
  for (int i = 0; i < used; ++i)
    if (!isGray(info.palette[i])) return false;
  return true;
}

QImage::Format storedFormat(const RasterInfo& info) {
  switch (info.format) {
    case RowFormat::Bilevel:
      return QImage::Format_Mono;
    case RowFormat::Indexed8:
      // A plain gray ramp lets drawing use the bytes as they are.
      return isGrayRamp(info.palette) ? QImage::Format_Grayscale8 : QImage::Format_Indexed8;
    case RowFormat::Rgb24:
      return QImage::Format_RGB888;
  }
  return QImage::Format_Invalid;
}

}  // namespace

std::unique_ptr<StoredImage> storeRows(RowSource& source) {
  const RasterInfo& info = source.info();
  // QImage aligns its lines to 4 bytes, so a row of 10 bytes takes 12.
  const std::int64_t stride = (rowBytes(info) + 3) / 4 * 4;
  if (stride * info.height > kMaxHeldBytes) throw ImageError(ImageFault::TooLarge);
  auto image = std::make_unique<StoredImage>();
  // A QImage without pixels is null and would be mistaken for a failed allocation, so an empty
  // image skips this.
  if (info.width > 0 && info.height > 0) {
    image->pixels = QImage(info.width, info.height, storedFormat(info));
    if (image->pixels.isNull()) throw ImageError(ImageFault::OutOfMemory);
  }
  image->layout = info.format == RowFormat::Bilevel   ? PixelLayout::BilevelMsb
                  : info.format == RowFormat::Indexed8 ? PixelLayout::Byte
                                                      : PixelLayout::Rgb24;
  image->palette = info.palette;
  image->grayOnly = showsOnlyGrays(info);
  image->dpiX = dpiFromDotsPerMeter(info.dotsPerMeterX);
  image->dpiY = dpiFromDotsPerMeter(info.dotsPerMeterY);
  // readRow() takes no row number, so the calls must run from the top down. If one throws, the
  // unique_ptr frees the partly filled image.
  for (int y = 0; y < info.height && info.width > 0; ++y) source.readRow(image->pixels.scanLine(y));
  return image;
}

}  // namespace rl
