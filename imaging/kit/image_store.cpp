/*
 * Decodes a row source from top to bottom into one padded pixel buffer and builds a stored image
 * around it with palette, layout and resolution. The size limit is checked first, then memory
 * grows as rows arrive, and the finished block passes to the QImage without a copy. An error
 * thrown midway frees the buffer through its owner's destructor, so callers get a whole image or
 * an exception.
 */
#include "imaging/kit/image_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/kit/measure.h"

namespace rl {
namespace {

// Entry i must be exactly (i, i, i); an inverted ramp is all gray yet fails, because its bytes are
// not the brightness values themselves.
bool isGrayRamp(const std::array<Rgb, 256>& palette) {
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    if (palette[i] != Rgb{v, v, v}) return false;
  }
  return true;
}

bool showsOnlyGrays(const RasterInfo& info) {
  if (info.format == RowFormat::Rgb24) return false;
  // Bilevel pixels can only select entries 0 and 1, so the remaining entries must not influence
  // the answer.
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

// Pixel memory that grows with the rows actually decoded, so that a small
// file claiming a huge size fails at its missing rows without first taking
// memory for all of them. Large blocks grow by remapping, without copies.
class GrowingPixels {
 public:
  GrowingPixels(std::int64_t stride, std::int32_t height) : stride_(stride), height_(height) {}
  ~GrowingPixels() { std::free(data_); }

  std::uint8_t* row(std::int32_t y) {
    const std::int64_t needed = (std::int64_t{y} + 1) * stride_;
    if (needed > capacity_) {
      // Doubling keeps reallocations few and the cap stops at the full image: with stride 4 and
      // height 10, capacity goes 4, 8, 16, 32, 40. Growing may move the block, so row pointers
      // from earlier calls must not be kept.
      const std::int64_t grown = std::min(std::max(needed, 2 * capacity_), stride_ * height_);
      void* bigger = std::realloc(data_, static_cast<std::size_t>(grown));
      if (!bigger) throw ImageError(ImageFault::OutOfMemory);
      data_ = static_cast<std::uint8_t*>(bigger);
      capacity_ = grown;
    }
    return data_ + std::int64_t{y} * stride_;
  }

  // Hands the memory to an image that frees it.
  QImage release(std::int32_t width, QImage::Format format) {
    QImage image(
        data_, width, height_, static_cast<qsizetype>(stride_), format, [](void* p) { std::free(p); }, data_);
    if (image.isNull()) throw ImageError(ImageFault::OutOfMemory);
    // Ownership moves only once the image exists; until then the destructor still frees the block.
    data_ = nullptr;
    return image;
  }

 private:
  std::int64_t stride_;
  std::int32_t height_;
  std::uint8_t* data_ = nullptr;
  std::int64_t capacity_ = 0;
};

}  // namespace

std::unique_ptr<StoredImage> storeRows(RowSource& source) {
  const RasterInfo& info = source.info();
  // Rounds up to a multiple of 4: a row of 30 bytes gets a stride of 32.
  const std::int64_t stride = (rowBytes(info) + 3) / 4 * 4;
  if (stride * info.height > kMaxHeldBytes) throw ImageError(ImageFault::TooLarge);
  auto image = std::make_unique<StoredImage>();
  if (info.width > 0 && info.height > 0) {
    GrowingPixels pixels(stride, info.height);
    for (std::int32_t y = 0; y < info.height; ++y) {
      std::uint8_t* row = pixels.row(y);
      source.readRow(row);
      // realloc leaves new memory uninitialised, so the padding is cleared here.
      std::memset(row + rowBytes(info), 0, static_cast<std::size_t>(stride - rowBytes(info)));
    }
    image->pixels = pixels.release(info.width, storedFormat(info));
  }
  image->layout = info.format == RowFormat::Bilevel    ? PixelLayout::BilevelMsb
                  : info.format == RowFormat::Indexed8 ? PixelLayout::Byte
                                                       : PixelLayout::Rgb24;
  image->palette = info.palette;
  image->grayOnly = showsOnlyGrays(info);
  image->dpiX = dpiFromDotsPerMeter(info.dotsPerMeterX);
  image->dpiY = dpiFromDotsPerMeter(info.dotsPerMeterY);
  return image;
}

}  // namespace rl
