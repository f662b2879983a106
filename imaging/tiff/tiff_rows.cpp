#include "imaging/tiff/tiff_rows.h"

#include <new>

#include "imaging/tiff/tiff_handle.h"
#include "imaging/tiff/tiff_layout.h"
#include "imaging/tiff/tiff_readers.h"

namespace rl {

namespace {

class TiffRowSource : public RowSource {
 public:
  TiffRowSource(const RasterInfo& info, std::unique_ptr<TiffRows> rows) : rows_(std::move(rows)) {
    info_ = info;
  }

  void readRow(std::uint8_t* row) override {
    if (next_ >= info_.height) throw ImageError(ImageFault::Corrupt, next_, "read past the last row");
    rows_->read(next_, row);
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
    return std::make_unique<TiffRowSource>(info, makeTiffRows(std::move(handle), path, layout));
  } catch (const std::bad_alloc&) {
    throw ImageError(ImageFault::OutOfMemory);
  }
}

}  // namespace rl
