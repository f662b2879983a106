/*
 * Fetches stored rows through libtiff by one of four routes and writes each as a finished output
 * row. The factories at the end choose the route from the TiffLayout. The direct routes decode raw
 * samples, point a SampleAssembler at the wanted line of each plane and let it interleave and
 * convert them; the RGBA route leaves colour to libtiff. All but the scanline route keep the chunk
 * decoded last, so rows asked for in order, downwards or upwards, decode each chunk once. Messages
 * are cleared before decoding and checked after each successful read.
 */
#include "imaging/tiff/tiff_readers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/image_error.h"

namespace rl {

namespace {

// Bounds a size taken from the file before a buffer is allocated for it. Zero is refused as well,
// since libtiff's size functions return it when they cannot compute a size.
std::size_t checkedChunk(std::uint64_t bytes) {
  if (bytes == 0 || bytes > kMaxTiffChunkBytes) throw ImageError(ImageFault::TooLarge);
  return static_cast<std::size_t>(bytes);
}

std::size_t planeCount(const TiffLayout& layout) {
  return layout.separatePlanes ? layout.usedSamples.size() : 1;
}

// Maps a plane's position among those read to its sample number in the file: with usedSamples 0,
// 1, 2, 4, plane 3 is sample 4. For contiguous data libtiff ignores the number.
std::uint16_t planeSample(const TiffLayout& layout, std::size_t plane) {
  return layout.separatePlanes ? layout.usedSamples[plane] : 0;
}

// One row of each plane to one output row.
class SampleAssembler {
 public:
  SampleAssembler(const TiffLayout& layout, std::size_t planes)
      : converter_(layout.rule),
        width_(layout.width),
        bytesPerSample_(layout.rule.bits == 16 ? 2 : 1),
        planes_(planes) {
    // Several planes occur only with 8- or 16-bit samples, as readTiffLayout admits smaller depths
    // for single samples alone; so interleaving moves whole bytes.
    if (planes > 1)
      interleaved_.resize(static_cast<std::size_t>(width_) * planes *
                          static_cast<std::size_t>(bytesPerSample_));
  }

  // Keeps the pointer without copying: the line must stay valid until toRow, and every plane must
  // be set before that call.
  void setPlane(std::size_t plane, const std::uint8_t* samples) { planes_[plane] = samples; }

  void toRow(std::uint8_t* out) {
    const std::uint8_t* samples = planes_[0];
    if (planes_.size() > 1) {
      interleaveTiffPlanes(planes_, bytesPerSample_, width_, interleaved_.data());
      samples = interleaved_.data();
    }
    converter_.convert(samples, width_, out);
  }

 private:
  TiffRowConverter converter_;
  std::int32_t width_;
  int bytesPerSample_;
  std::vector<const std::uint8_t*> planes_;
  std::vector<std::uint8_t> interleaved_;
};

// A libtiff handle decodes scanlines in sequence and holds one strip's state at a time.
// Alternating between planes on one handle would restart a strip for every row, so each plane gets
// its own handle on the file.
class ScanlineRows : public TiffRows {
 public:
  ScanlineRows(std::unique_ptr<TiffHandle> first, const std::string& path, const TiffLayout& layout)
      : assembler_(layout, planeCount(layout)) {
    const std::size_t planes = planeCount(layout);
    handles_.push_back(std::move(first));
    for (std::size_t p = 1; p < planes; ++p) handles_.push_back(std::make_unique<TiffHandle>(path));
    for (std::size_t p = 0; p < planes; ++p) {
      TIFF* tif = handles_[p]->tiff();
      // Must precede the size query: with subsampled chroma, the colour mode changes the scanline
      // size libtiff reports.
      if (layout.jpegToRgb) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      samples_.push_back(planeSample(layout, p));
      lines_.emplace_back(checkedChunk(TIFFScanlineSize64(tif)));
    }
  }

  void read(std::int32_t row, std::uint8_t* out) override {
    const auto y = static_cast<std::uint32_t>(row);
    for (std::size_t p = 0; p < handles_.size(); ++p) {
      TiffHandle& handle = *handles_[p];
      // Cleared for each row and plane, so that an earlier row's damage is not blamed on this one.
      handle.clearMessages();
      if (TIFFReadScanline(handle.tiff(), lines_[p].data(), y, samples_[p]) < 0)
        handle.throwReadError(row, {TIFFComputeStrip(handle.tiff(), y, samples_[p])});
      handle.checkRowWhole(row);
      assembler_.setPlane(p, lines_[p].data());
    }
    assembler_.toRow(out);
  }

 private:
  std::vector<std::unique_ptr<TiffHandle>> handles_;
  std::vector<std::uint16_t> samples_;
  std::vector<std::vector<std::uint8_t>> lines_;
  SampleAssembler assembler_;
};

// Whole strips, for codecs that cannot stop after one scanline.
class StripRows : public TiffRows {
 public:
  StripRows(std::unique_ptr<TiffHandle> handle, const TiffLayout& layout)
      : handle_(std::move(handle)), height_(layout.height), assembler_(layout, planeCount(layout)) {
    TIFF* tif = handle_->tiff();
    if (layout.jpegToRgb) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip_);
    // The tag's default is 4294967295, meaning one strip for the whole image; at height 1000 it
    // becomes 1000. The lower bound keeps the modulo in read from dividing by zero.
    rowsPerStrip_ = std::clamp<std::uint32_t>(rowsPerStrip_, 1, static_cast<std::uint32_t>(height_));
    lineBytes_ = checkedChunk(TIFFScanlineSize64(tif));
    const std::size_t stripBytes = checkedChunk(TIFFStripSize64(tif));
    // Guarantees that every line of a strip lies inside its buffer, which read relies on: a
    // 1000-byte strip of 10 rows allows lines of at most 100 bytes.
    if (lineBytes_ > stripBytes / rowsPerStrip_) throw ImageError(ImageFault::Corrupt, -1, "strip size");
    for (std::size_t p = 0; p < planeCount(layout); ++p) {
      samples_.push_back(planeSample(layout, p));
      strips_.emplace_back(stripBytes);
    }
  }

  void read(std::int32_t row, std::uint8_t* out) override {
    const auto y = static_cast<std::uint32_t>(row);
    if (!loaded_ || y < top_ || y >= top_ + rowsPerStrip_) load(y - y % rowsPerStrip_);
    for (std::size_t p = 0; p < samples_.size(); ++p)
      assembler_.setPlane(p, strips_[p].data() + (y - top_) * lineBytes_);
    assembler_.toRow(out);
  }

 private:
  void load(std::uint32_t top) {
    TIFF* tif = handle_->tiff();
    handle_->clearMessages();
    // Stays false if a plane fails below, as the buffers then hold a mix of strips that no later
    // read may use.
    loaded_ = false;
    for (std::size_t p = 0; p < samples_.size(); ++p) {
      const std::uint32_t strip = TIFFComputeStrip(tif, top, samples_[p]);
      // The size is an upper limit; a last strip with fewer rows fills only part of the buffer.
      // Failures name the strip's first row, not the row asked for.
      if (TIFFReadEncodedStrip(tif, strip, strips_[p].data(), static_cast<tmsize_t>(strips_[p].size())) < 0)
        handle_->throwReadError(static_cast<std::int32_t>(top), {strip});
      handle_->checkRowWhole(static_cast<std::int32_t>(top));
    }
    top_ = top;
    loaded_ = true;
  }

  std::unique_ptr<TiffHandle> handle_;
  std::int32_t height_;
  std::uint32_t rowsPerStrip_ = 0;
  std::size_t lineBytes_ = 0;
  std::vector<std::uint16_t> samples_;
  std::vector<std::vector<std::uint8_t>> strips_;
  std::uint32_t top_ = 0;
  bool loaded_ = false;
  SampleAssembler assembler_;
};

struct TileGrid {
  std::uint32_t width = 0;
  std::uint32_t length = 0;
  std::uint32_t across = 0;
};

TileGrid tileGrid(TIFF* tif, std::int32_t imageWidth) {
  TileGrid grid;
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &grid.width) ||
      !TIFFGetField(tif, TIFFTAG_TILELENGTH, &grid.length) || grid.width == 0 || grid.length == 0)
    throw ImageError(ImageFault::Corrupt, -1, "no tile size");
  // Rounds up, in 64 bits so that the sum cannot overflow: width 1000 with tiles of 256 gives 1255
  // / 256 = 4 tiles.
  grid.across =
      static_cast<std::uint32_t>((static_cast<std::uint64_t>(imageWidth) + grid.width - 1) / grid.width);
  return grid;
}

// Every tile (of every plane read) in the row of tiles starting at top.
std::vector<std::uint32_t> tilesOfRow(TIFF* tif, const TileGrid& grid, std::uint32_t top,
                                      const std::vector<std::uint16_t>& samples) {
  std::vector<std::uint32_t> tiles;
  for (const std::uint16_t s : samples)
    for (std::uint32_t t = 0; t < grid.across; ++t)
      tiles.push_back(TIFFComputeTile(tif, t * grid.width, top, 0, s));
  return tiles;
}

// A row of tiles is decoded into one wide band a plane, tile rows side by
// side, so that each image row is contiguous.
class TileRows : public TiffRows {
 public:
  TileRows(std::unique_ptr<TiffHandle> handle, const TiffLayout& layout)
      : handle_(std::move(handle)), height_(layout.height), assembler_(layout, planeCount(layout)) {
    TIFF* tif = handle_->tiff();
    if (layout.jpegToRgb) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    grid_ = tileGrid(tif, layout.width);
    // A tile of separate planes holds one sample a pixel, a contiguous one all of them: 8-bit RGB
    // has 24 bits, so a row of a 256-wide tile takes 768 bytes.
    const std::uint64_t pixelBits =
        static_cast<std::uint64_t>(layout.rule.bits) *
        (layout.separatePlanes ? 1 : static_cast<std::uint64_t>(layout.rule.stride));
    // Tile rows are joined by copying bytes, so each must end on a byte boundary; a 1-bit tile 20
    // pixels wide would not.
    if (grid_.width * pixelBits % 8 != 0)
      throw ImageError(ImageFault::UnsupportedFormat, -1, "tiles that end inside a byte");
    for (std::size_t p = 0; p < planeCount(layout); ++p) samples_.push_back(planeSample(layout, p));
    tile_.resize(checkedChunk(TIFFTileSize64(tif)));
    // Checked against the bounded tile before anything is multiplied.
    const std::uint64_t tileRowBytes = grid_.width * pixelBits / 8;
    // Also keeps the copies in load inside tile_: grid_.length rows of this size fit in it.
    if (tileRowBytes > tile_.size() / grid_.length) throw ImageError(ImageFault::Corrupt, -1, "tile size");
    tileRowBytes_ = static_cast<std::size_t>(tileRowBytes);
    // Covers whole tiles, so a band line can run past the image width; conversion stops at the
    // width.
    bandStride_ = tileRowBytes_ * grid_.across;
    band_.resize(checkedChunk(static_cast<std::uint64_t>(bandStride_) * grid_.length * samples_.size()));
  }

  void read(std::int32_t row, std::uint8_t* out) override {
    const auto y = static_cast<std::uint32_t>(row);
    if (!loaded_ || y < top_ || y >= top_ + grid_.length) load(y - y % grid_.length);
    for (std::size_t p = 0; p < samples_.size(); ++p)
      assembler_.setPlane(p, band_.data() + (p * grid_.length + (y - top_)) * bandStride_);
    assembler_.toRow(out);
  }

 private:
  void load(std::uint32_t top) {
    TIFF* tif = handle_->tiff();
    handle_->clearMessages();
    loaded_ = false;
    // The last row of tiles is padded below the image: at height 1000 and length 256, the tiles
    // from row 768 give only 232 rows.
    const std::uint32_t rows = std::min(grid_.length, static_cast<std::uint32_t>(height_) - top);
    for (std::size_t p = 0; p < samples_.size(); ++p) {
      for (std::uint32_t t = 0; t < grid_.across; ++t) {
        // On failure all tiles of this row, in every plane read, are tested against the file's
        // end, not just the one that failed.
        if (TIFFReadTile(tif, tile_.data(), t * grid_.width, top, 0, samples_[p]) < 0)
          handle_->throwReadError(static_cast<std::int32_t>(top), tilesOfRow(tif, grid_, top, samples_));
        handle_->checkRowWhole(static_cast<std::int32_t>(top));
        for (std::uint32_t r = 0; r < rows; ++r)
          std::memcpy(band_.data() + (p * grid_.length + r) * bandStride_ + t * tileRowBytes_,
                      tile_.data() + r * tileRowBytes_, tileRowBytes_);
      }
    }
    top_ = top;
    loaded_ = true;
  }

  std::unique_ptr<TiffHandle> handle_;
  std::int32_t height_;
  TileGrid grid_;
  std::vector<std::uint16_t> samples_;
  std::size_t tileRowBytes_ = 0;
  std::size_t bandStride_ = 0;
  std::vector<std::uint8_t> tile_;
  std::vector<std::uint8_t> band_;
  std::uint32_t top_ = 0;
  bool loaded_ = false;
  SampleAssembler assembler_;
};

// libtiff's RGBA interface, asked for the file's own orientation so that
// rows stay in stored order, a strip or a row of tiles at a time.
class RgbaRows : public TiffRows {
 public:
  RgbaRows(std::unique_ptr<TiffHandle> handle, const TiffLayout& layout)
      : handle_(std::move(handle)), width_(layout.width), height_(layout.height) {
    TIFF* tif = handle_->tiff();
    if (layout.tiled) {
      grid_ = tileGrid(tif, layout.width);
      chunkRows_ = grid_.length;
    } else {
      std::uint32_t rowsPerStrip = 0;
      TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
      chunkRows_ = rowsPerStrip == 0 ? 1 : rowsPerStrip;
    }
    // Keeps the default of one huge strip from asking for more rows than the image has.
    chunkRows_ = std::min(chunkRows_, static_cast<std::uint32_t>(height_));
    // The limit applies to bytes; dividing by 4 then gives the number of 32-bit pixels.
    raster_.resize(checkedChunk(std::uint64_t{chunkRows_} * static_cast<std::uint64_t>(width_) * 4) / 4);
    std::array<char, 1024> why{};
    // Comes after everything else that can throw, because the destructor, which ends image_, does
    // not run when the constructor fails. The 1 makes libtiff stop at a read error instead of
    // carrying on.
    if (!TIFFRGBAImageBegin(&image_, tif, 1, why.data()))
      throw ImageError(ImageFault::UnsupportedFormat, -1, why.data());
    // Without this libtiff would deliver rows for its default bottom-left origin.
    image_.req_orientation = image_.orientation;
  }
  // Runs before handle_ is destroyed, so the TIFF is still open while image_ is released.
  ~RgbaRows() override { TIFFRGBAImageEnd(&image_); }

  void read(std::int32_t row, std::uint8_t* out) override {
    const auto y = static_cast<std::uint32_t>(row);
    if (!loaded_ || y < top_ || y >= top_ + chunkRows_) load(y - y % chunkRows_);
    tiffRgbaToRgb(raster_.data() + static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_),
                  width_, out);
  }

 private:
  void load(std::uint32_t top) {
    TIFF* tif = handle_->tiff();
    handle_->clearMessages();
    loaded_ = false;
    const std::uint32_t rows = std::min(chunkRows_, static_cast<std::uint32_t>(height_) - top);
    // libtiff starts reading at this row; load is given only multiples of chunkRows_, so each call
    // begins at a strip or tile edge.
    image_.row_offset = static_cast<int>(top);
    image_.col_offset = 0;
    if (!TIFFRGBAImageGet(&image_, raster_.data(), static_cast<std::uint32_t>(width_), rows)) {
      // grid_.across stays 0 for strips, which tells the two cases apart.
      handle_->throwReadError(
          static_cast<std::int32_t>(top),
          grid_.across > 0 ? tilesOfRow(tif, grid_, top, {0}) : std::vector{TIFFComputeStrip(tif, top, 0)});
    }
    handle_->checkRowWhole(static_cast<std::int32_t>(top));
    top_ = top;
    loaded_ = true;
  }

  std::unique_ptr<TiffHandle> handle_;
  std::int32_t width_;
  std::int32_t height_;
  TileGrid grid_;  // empty for strips
  std::uint32_t chunkRows_ = 1;
  std::vector<std::uint32_t> raster_;
  TIFFRGBAImage image_{};
  std::uint32_t top_ = 0;
  bool loaded_ = false;
};

}  // namespace

std::unique_ptr<TiffRows> makeTiffRows(std::unique_ptr<TiffHandle> handle, const std::string& path,
                                       const TiffLayout& layout) {
  // Tested first because the other readers depend on the rule and usedSamples, which are not
  // filled in for such a layout.
  if (!layout.samplesDirect) return std::make_unique<RgbaRows>(std::move(handle), layout);
  // Has to come before the strip and scanline readers, whose libtiff calls do not work on tiled
  // files.
  if (layout.tiled) return std::make_unique<TileRows>(std::move(handle), layout);
  if (layout.wholeStrips) return std::make_unique<StripRows>(std::move(handle), layout);
  return std::make_unique<ScanlineRows>(std::move(handle), path, layout);
}

std::unique_ptr<TiffRows> makeBottomUpTiffRows(std::unique_ptr<TiffHandle>& handle,
                                               const TiffLayout& layout) {
  if (!layout.samplesDirect) return std::make_unique<RgbaRows>(std::move(handle), layout);
  if (layout.tiled) return std::make_unique<TileRows>(std::move(handle), layout);
  // Upward reading needs whole strips in memory, as scanlines decode only forwards. If a strip is
  // too large the result is null, and handle, taken by reference and not yet moved from, stays
  // with the caller for another route.
  const std::uint64_t stripBytes = TIFFStripSize64(handle->tiff());
  if (stripBytes == 0 || stripBytes > kMaxTiffChunkBytes) return nullptr;
  return std::make_unique<StripRows>(std::move(handle), layout);
}

}  // namespace rl
