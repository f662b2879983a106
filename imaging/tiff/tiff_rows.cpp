/*
 * Opening parses the directory into a layout and raster info, then picks one of two routes by the
 * Orientation tag. Vertical flips are served by asking the strip or tile reader for its rows in
 * reverse, without holding the image. Everything else is read in stored order and handed to
 * orientRows. Callers then pull rows one at a time, and a counter in the source decides which
 * stored row each call decodes.
 */
#include "imaging/tiff/tiff_rows.h"

#include <new>

#include "imaging/row_orientation.h"
#include "imaging/tiff/tiff_handle.h"
#include "imaging/tiff/tiff_layout.h"
#include "imaging/tiff/tiff_readers.h"

namespace rl {

namespace {

// Rows as stored, or bottom up (orientations 3 and 4, 3 mirrored too).
class TiffRowSource : public RowSource {
 public:
  TiffRowSource(const RasterInfo& info, std::unique_ptr<TiffRows> rows, int orientation = 1)
      : rows_(std::move(rows)) {
    info_ = info;
    info_.orientation = orientation;
  }

  void readRow(std::uint8_t* row) override {
    if (next_ >= info_.height) throw ImageError(ImageFault::Corrupt, next_, "read past the last row");
    const bool bottomUp = info_.orientation == 3 || info_.orientation == 4;
    // With height 100 and orientation 3 or 4, the first call decodes row 99 and the last row 0.
    rows_->read(bottomUp ? info_.height - 1 - next_ : next_, row);
    if (info_.orientation == 3) mirrorRow(info_.format, info_.width, row);
    ++next_;
  }

 private:
  std::unique_ptr<TiffRows> rows_;
  std::int32_t next_ = 0;
};

}  // namespace

std::unique_ptr<RowSource> openTiffRows(const std::string& path) {
  try {
    auto handle = std::make_unique<TiffHandle>(path);
    const TiffLayout layout = readTiffLayout(handle->tiff());
    const RasterInfo info = tiffRasterInfo(handle->tiff(), layout);
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(handle->tiff(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT) {
      // A vertical flip streams over whole strips or rows of tiles.
      if (auto rows = makeBottomUpTiffRows(handle, layout))
        return std::make_unique<TiffRowSource>(info, std::move(rows), orientation);
    }
    // A null from makeBottomUpTiffRows leaves handle untouched, so it can still be moved from
    // here.
    auto stored = std::make_unique<TiffRowSource>(info, makeTiffRows(std::move(handle), path, layout));
    return orientRows(std::move(stored), orientation);
  } catch (const std::bad_alloc&) {
    throw ImageError(ImageFault::OutOfMemory);
  }
}

}  // namespace rl
