/*
 * Wraps a row source so that its rows come out as the image is viewed. A left-to-right mirror
 * needs one row at a time; the other turns need pixels from rows still to come, so the first row
 * asked for reads the whole stored image into memory, and each viewed row is then gathered pixel
 * by pixel through storedPixel().
 */
#include "imaging/row_orientation.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace rl {

namespace {

bool bitAt(const std::uint8_t* row, std::int32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

class MirroredRows final : public RowSource {
 public:
  explicit MirroredRows(std::unique_ptr<RowSource> source) : source_(std::move(source)) {
    info_ = source_->info();
    info_.orientation = 2;
  }
  void readRow(std::uint8_t* row) override {
    source_->readRow(row);
    mirrorRow(info_.format, info_.width, row);
  }

 private:
  std::unique_ptr<RowSource> source_;
};

// The stored image held whole, read on the first row asked for.
class HeldOrientedRows final : public RowSource {
 public:
  HeldOrientedRows(std::unique_ptr<RowSource> source, int orientation)
      : source_(std::move(source)), orientation_(orientation) {
    const RasterInfo& stored = source_->info();
    storedBytes_ = rowBytes(stored);
    // Dividing the limit instead of multiplying the sizes cannot overflow; the test for 0 guards
    // the division.
    if (storedBytes_ > 0 && stored.height > kMaxHeldBytes / storedBytes_)
      throw ImageError(ImageFault::TooLarge, -1, "image to be turned too large");
    info_ = stored;
    info_.orientation = orientation;
    if (transposes(orientation)) {
      std::swap(info_.width, info_.height);
      std::swap(info_.dotsPerMeterX, info_.dotsPerMeterY);
      // The stored height is now the row's width, so a narrow but tall image can exceed the row
      // limit only after the swap.
      if (rowBytes(info_) > kMaxRowBytes) throw ImageError(ImageFault::TooLarge);
    }
  }

  void readRow(std::uint8_t* row) override {
    if (source_) hold();
    const RasterInfo& stored = heldInfo_;
    const std::size_t bytes = static_cast<std::size_t>(storedBytes_);
    const std::uint8_t* image = held_.data();
    if (info_.format == RowFormat::Bilevel) {
      // The loop only sets bits, so the row, padding included, has to start at 0.
      std::fill(row, row + rowBytes(info_), std::uint8_t{0});
      for (std::int32_t x = 0; x < info_.width; ++x) {
        // For orientation 6 and a stored image 4 wide and 3 high, viewed pixel (0, 0) is column 0
        // of stored row 2.
        const StoredPixel p = storedPixel(orientation_, x, next_, stored.width, stored.height);
        if (bitAt(image + static_cast<std::size_t>(p.row) * bytes, p.column))
          row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
      }
    } else {
      const std::size_t pixel = info_.format == RowFormat::Rgb24 ? 3 : 1;
      for (std::int32_t x = 0; x < info_.width; ++x) {
        const StoredPixel p = storedPixel(orientation_, x, next_, stored.width, stored.height);
        const std::uint8_t* from = image + static_cast<std::size_t>(p.row) * bytes + p.column * pixel;
        std::copy(from, from + pixel, row + static_cast<std::size_t>(x) * pixel);
      }
    }
    ++next_;
  }

 private:
  void hold() {
    // Copied, because the source that owns the original is released below while later rows still
    // need the stored size.
    heldInfo_ = source_->info();
    const auto bytes = static_cast<std::size_t>(storedBytes_);
    try {
      held_.resize(bytes * static_cast<std::size_t>(heldInfo_.height));
    } catch (const std::bad_alloc&) {
      throw ImageError(ImageFault::OutOfMemory);
    }
    for (std::int32_t y = 0; y < heldInfo_.height; ++y) {
      // All decoding happens within one readRow() call, so a stop has to be noticed here.
      if (y % kStopCheckRows == 0) throwIfStopped(stop_);
      source_->readRow(held_.data() + bytes * y);
    }
    source_.reset();
  }

  std::unique_ptr<RowSource> source_;  // null once held
  int orientation_;
  std::int64_t storedBytes_ = 0;
  RasterInfo heldInfo_;
  std::vector<std::uint8_t> held_;
  std::int32_t next_ = 0;
};

}  // namespace

void mirrorRow(RowFormat format, std::int32_t width, std::uint8_t* row) {
  switch (format) {
    case RowFormat::Bilevel:
      // Swaps pairs from both ends inwards; an odd middle pixel and the padding bits stay. At
      // width 10, pixel 0 (0x80 of byte 0) trades with pixel 9 (0x40 of byte 1).
      for (std::int32_t x = 0, o = width - 1; x < o; ++x, --o) {
        const bool a = bitAt(row, x), b = bitAt(row, o);
        // Equal bits need no swap; for differing ones, flipping both is the swap.
        if (a == b) continue;
        row[x / 8] ^= static_cast<std::uint8_t>(0x80u >> (x % 8));
        row[o / 8] ^= static_cast<std::uint8_t>(0x80u >> (o % 8));
      }
      return;
    case RowFormat::Indexed8:
      std::reverse(row, row + width);
      return;
    case RowFormat::Rgb24:
      for (std::int32_t x = 0, o = width - 1; x < o; ++x, --o)
        std::swap_ranges(row + 3 * x, row + 3 * x + 3, row + 3 * o);
      return;
  }
}

std::unique_ptr<RowSource> orientRows(std::unique_ptr<RowSource> source, int orientation) {
  if (orientation == 2) return std::make_unique<MirroredRows>(std::move(source));
  if (orientation >= 3 && orientation <= 8)
    return std::make_unique<HeldOrientedRows>(std::move(source), orientation);
  return source;
}

}  // namespace rl
