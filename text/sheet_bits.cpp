#include "text/sheet_bits.h"

#include <algorithm>

#include "imaging/image_error.h"

namespace rl::text {
namespace {

class SheetRows final : public InkRows {
 public:
  explicit SheetRows(const SheetBits& sheet) : sheet_(sheet) {
    width_ = sheet.width();
    height_ = sheet.height();
  }
  const InkWord* next() override { return next_ < height_ ? sheet_.row(next_++) : nullptr; }

 private:
  const SheetBits& sheet_;
  std::int32_t next_ = 0;
};

}  // namespace

SheetBits::SheetBits(std::int32_t width, std::int32_t height)
    : width_(width),
      height_(height),
      stride_(inkWordCount(width)),
      words_(static_cast<std::size_t>(stride_ * height), 0) {}

void SheetBits::clearRun(std::int32_t y, std::int32_t first, std::int32_t last) {
  InkWord* words = row(y);
  for (std::int32_t x = first; x <= last; ++x) words[x >> 6] &= ~(InkWord{1} << (x & 63));
}

SheetBits readSheet(InkRows& rows, const StopCheck* stop) {
  SheetBits sheet(rows.width(), rows.height());
  for (std::int32_t y = 0; y < rows.height(); ++y) {
    if (y % kStopCheckRows == 0) throwIfStopped(stop);
    const InkWord* row = rows.next();
    if (row == nullptr) throw ImageError(ImageFault::Truncated, y);
    std::copy(row, row + sheet.stride(), sheet.row(y));
  }
  return sheet;
}

std::unique_ptr<InkRows> sheetRows(const SheetBits& sheet) { return std::make_unique<SheetRows>(sheet); }

}  // namespace rl::text
