#pragma once
// A decoded image pulled one row at a time, top to bottom, in the compact
// forms the layer keeps: 1 bit, 8-bit index, or 24-bit RGB. Every decoder
// (BMP, GIF, PNG, TIFF) offers its file this way, so a conversion never
// holds a whole image it can stream.
//
// Colour rules every decoder applies before a row leaves it:
// - alpha is composited over white (compact_pixels.h: overWhite8 and kin);
//   fully transparent is white;
// - 16-bit channels, and 16-bit colormap entries, become 8 bits by reduce16
//   (only 65535 gives 255);
// - a palette entry the file does not define is white;
// - an image stored turned (TIFF Orientation) is handed on upright.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/image_error.h"
#include "imaging/rgb.h"
#include "imaging/stop_check.h"

namespace rl {

enum class RowFormat {
  Bilevel,   // 1 bit a pixel, first pixel in the high bit; palette[0], [1]
  Indexed8,  // 1 byte a pixel: an index into palette (a gray ramp for gray)
  Rgb24,     // r, g, b bytes
};

struct RasterInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  RowFormat format = RowFormat::Rgb24;
  // Colours of the stored values for Bilevel and Indexed8.
  std::array<Rgb, 256> palette{};
  // Resolution as whole dots per metre (what the file states, converted from
  // inch or centimetre units and rounded to nearest); 0 when the file gives
  // none or only an aspect ratio.
  std::int32_t dotsPerMeterX = 0;
  std::int32_t dotsPerMeterY = 0;
  // The TIFF orientation (2..8, row_orientation.h) the decoder turned the
  // stored image out of; 1 when it was stored upright.
  int orientation = 1;
};

// Bytes of one row: (width + 7) / 8, width or 3 · width.
std::int64_t rowBytes(const RasterInfo& info);
inline int bitsPerPixel(RowFormat f) {
  return f == RowFormat::Bilevel ? 1 : f == RowFormat::Indexed8 ? 8 : 24;
}

// Limits checked against a header before anything large is allocated.
// A streamed row may take at most kMaxRowBytes; an image that must be held
// whole (interlaced, or when drawn) at most kMaxHeldBytes.
inline constexpr std::int64_t kMaxRowBytes = std::int64_t{16} << 20;
inline constexpr std::int64_t kMaxHeldBytes = std::int64_t{4} << 30;

class RowSource {
 public:
  virtual ~RowSource() = default;
  const RasterInfo& info() const { return info_; }
  // Decodes the next row into row (rowBytes(info()) bytes; bilevel bits past
  // the width are 0). Called at most height times. Throws ImageError, with
  // the row that could not be decoded.
  virtual void readRow(std::uint8_t* row) = 0;
  // Lets the long passes before a row (decoding a held image) throw Stopped
  // when check says stop; null: never. check outlives the source. Sources
  // over another source pass it on.
  virtual void setStopCheck(const StopCheck* check) { stop_ = check; }

 protected:
  RasterInfo info_;
  const StopCheck* stop_ = nullptr;
};

// Opens the file by its content (not its name): only regular, non-empty
// files are opened, the header is read and checked against the limits.
// path is in the file system's encoding. Throws ImageError.
std::unique_ptr<RowSource> openRowSource(const std::string& path);

}  // namespace rl
