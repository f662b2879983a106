#pragma once
// The ways rows leave a TIFF file, each holding at most one strip's or one
// row of tiles' worth of buffers, all made when the reader is made:
// - scanlines of strip images (one handle a plane, each read in order, so
//   libtiff never decodes a strip twice);
// - whole strips for codecs that decode no single scanline (JBIG);
// - a row of tiles at a time for tiled images;
// - libtiff's RGBA interface, a strip or a row of tiles at a time, for what
//   only it converts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/tiff/tiff_handle.h"
#include "imaging/tiff/tiff_layout.h"

namespace rl {

// Largest buffer a reader holds for a strip, a tile or a row of tiles.
inline constexpr std::uint64_t kMaxTiffChunkBytes = std::uint64_t{64} << 20;

class TiffRows {
 public:
  virtual ~TiffRows() = default;
  // Decodes row `row` (each row once, top to bottom, or bottom to top for a
  // reader made by makeBottomUpTiffRows) into out, in the source's row
  // format. Throws ImageError naming the row.
  virtual void read(std::int32_t row, std::uint8_t* out) = 0;
};

// The reader for the layout of `handle`'s directory; strip images with
// separate planes open further handles on path. Throws ImageError(TooLarge)
// when a strip or row of tiles exceeds kMaxTiffChunkBytes.
std::unique_ptr<TiffRows> makeTiffRows(std::unique_ptr<TiffHandle> handle, const std::string& path,
                                       const TiffLayout& layout);

// A reader that decodes whole strips or rows of tiles, so that its rows may
// be asked for bottom to top; null (handle untouched) when a strip exceeds
// kMaxTiffChunkBytes.
std::unique_ptr<TiffRows> makeBottomUpTiffRows(std::unique_ptr<TiffHandle>& handle, const TiffLayout& layout);

}  // namespace rl
