#include "imaging/png/png_rows.h"

#include <spng.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "imaging/png/png_adam7.h"
#include "imaging/png/png_layout.h"
#include "imaging/png/png_stream.h"

namespace rl {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Chunks spng keeps in memory are small once metadata is skipped; this caps
// them should one slip through.
constexpr std::size_t kChunkLimit = std::size_t{8} << 20;
// Deflate's greatest ratio: 258 bytes from a 2-bit length and distance code.
constexpr std::uint64_t kMaxInflateRatio = 1032;

struct SpngFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

ImageError pngError(int err, std::int32_t row, const PngStream& stream) {
  switch (err) {
    case SPNG_IO_EOF:
    case SPNG_EIDAT_TOO_SHORT:
      return ImageError(ImageFault::Truncated, std::max(row, 0));
    case SPNG_ECHUNK_LIMITS:
      if (stream.cutChunk() != 0) return ImageError(ImageFault::Truncated, std::max(row, 0));
      return ImageError(ImageFault::TooLarge, -1, spng_strerror(err));
    case SPNG_EOVERFLOW:  // a scanline past 4 GiB
      return ImageError(ImageFault::TooLarge, -1, spng_strerror(err));
    case SPNG_IO_ERROR:
      return ImageError(ImageFault::CannotOpen, -1, std::strerror(stream.readError()));
    case SPNG_EMEM:
      return ImageError(ImageFault::OutOfMemory);
    case SPNG_ESIGNATURE:
    case SPNG_EIHDR_SIZE:
    case SPNG_ENOIHDR:
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT:
    case SPNG_EBIT_DEPTH:
    case SPNG_ECOLOR_TYPE:
      return ImageError(ImageFault::NotAnImage, -1, spng_strerror(err));
    case SPNG_ECOMPRESSION_METHOD:
      return ImageError(ImageFault::UnsupportedCompression, -1, spng_strerror(err));
    case SPNG_EFILTER_METHOD:
    case SPNG_EINTERLACE_METHOD:
    case SPNG_ECHUNK_UNKNOWN_CRITICAL:
      return ImageError(ImageFault::UnsupportedFormat, -1, spng_strerror(err));
    default:
      return ImageError(ImageFault::Corrupt, row, spng_strerror(err));
  }
}

// A decoder context reading `stream`; null when out of memory.
std::unique_ptr<spng_ctx, SpngFree> contextOn(PngStream& stream) {
  std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
  if (ctx) {
    spng_set_chunk_limits(ctx.get(), kChunkLimit, kChunkLimit);
    spng_set_png_stream(ctx.get(), &PngStream::read, &stream);
  }
  return ctx;
}

// Whether a gray tRNS key fits the bit depth: Qt's reader made no value
// transparent for one that does not (newer spng masks it to the depth).
bool grayKeyFits(const spng_ihdr& ihdr, PngStream& stream) {
  if (ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE || ihdr.bit_depth == 16 || stream.trnsData() == 0)
    return true;
  std::uint8_t key[2];
  return stream.peek(stream.trnsData(), key, 2) != 2 || (key[0] << 8 | key[1]) >> ihdr.bit_depth == 0;
}

// Reads an optional chunk: false when the file has none.
template <typename Chunk, typename Get>
bool getChunk(spng_ctx* ctx, Get get, Chunk& chunk, const PngStream& stream) {
  const int err = get(ctx, &chunk);
  if (err == SPNG_ECHUNKAVAIL) return false;
  if (err != 0) throw pngError(err, -1, stream);
  return true;
}

class PngRowSource final : public RowSource {
 public:
  explicit PngRowSource(const std::string& path);
  void readRow(std::uint8_t* row) override;

 private:
  [[noreturn]] void fail(const ImageError& error, std::int32_t row);
  void decodeRow(std::uint8_t* row);
  bool replayRow(std::uint8_t* row);
  void convert(const std::uint8_t* scanline, std::uint8_t* row);
  void clearPastWidth(std::uint8_t* row) const;
  void decodeInterlaced();
  std::optional<ImageError> tailError();

  PngStream stream_;
  std::unique_ptr<spng_ctx, SpngFree> ctx_;
  PngLayout layout_;
  std::size_t scanlineBytes_ = 0;  // a decoded scanline of the whole width
  bool interlaced_ = false;
  bool direct_ = false;  // spng writes the compact row itself
  std::size_t rowBytes_ = 0;
  std::vector<std::uint8_t> scanline_;     // a decoded scanline, when it needs converting
  std::vector<std::uint8_t> passRow_;      // one compact pass row of an interlaced image
  std::unique_ptr<std::uint8_t[]> image_;  // the compact interlaced image
  std::int32_t next_ = 0;
  std::int32_t errorAt_ = INT32_MAX;  // the row at which error_ is raised
  std::optional<ImageError> error_;
};

PngRowSource::PngRowSource(const std::string& path) : stream_(path) {
  std::uint8_t signature[8];
  if (stream_.peek(0, signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
    throw ImageError(ImageFault::NotAnImage);
  ctx_ = contextOn(stream_);
  if (!ctx_) throw ImageError(ImageFault::OutOfMemory);
  spng_ctx* ctx = ctx_.get();

  spng_ihdr ihdr{};
  if (const int err = spng_get_ihdr(ctx, &ihdr)) throw pngError(err, -1, stream_);
  // The chunk getters read every chunk up to the first IDAT.
  spng_plte plte{};
  spng_trns trns{};
  spng_phys phys{};
  const bool hasPlte = getChunk(ctx, spng_get_plte, plte, stream_);
  const bool hasTrns = getChunk(ctx, spng_get_trns, trns, stream_) && grayKeyFits(ihdr, stream_);
  const bool hasPhys = getChunk(ctx, spng_get_phys, phys, stream_);

  layout_ = pngLayout(ihdr, hasPlte ? &plte : nullptr, hasTrns ? &trns : nullptr);
  info_.width = static_cast<std::int32_t>(ihdr.width);  // spng keeps both below 2^31
  info_.height = static_cast<std::int32_t>(ihdr.height);
  info_.format = layout_.format;
  info_.palette = layout_.palette;
  if (hasPhys && phys.unit_specifier == 1) {
    info_.dotsPerMeterX = static_cast<std::int32_t>(phys.ppu_x);
    info_.dotsPerMeterY = static_cast<std::int32_t>(phys.ppu_y);
  }
  if (rowBytes(info_) > kMaxRowBytes) throw ImageError(ImageFault::TooLarge, -1, "row too long");
  rowBytes_ = static_cast<std::size_t>(rowBytes(info_));

  const int channels = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                       : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                       : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                                                                            : 1;
  const auto fileBitsPerPixel = static_cast<std::uint32_t>(channels * ihdr.bit_depth);
  scanlineBytes_ = (std::size_t{ihdr.width} * fileBitsPerPixel + 7) / 8;
  interlaced_ = ihdr.interlace_method == SPNG_INTERLACE_ADAM7;
  if (interlaced_) {
    if (static_cast<std::uint64_t>(rowBytes_) * ihdr.height > static_cast<std::uint64_t>(kMaxHeldBytes))
      throw ImageError(ImageFault::TooLarge, -1, "interlaced image too large");
    if (adam7DataBytes(ihdr.width, ihdr.height, fileBitsPerPixel) > kMaxInflateRatio * stream_.size())
      throw ImageError(ImageFault::Truncated, 0);
  }

  if (const int err = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE))
    throw pngError(err, 0, stream_);
  direct_ = !interlaced_ && layout_.conversion == PngConversion::Copy;
  if (!direct_) scanline_.resize(scanlineBytes_);
  if (interlaced_) passRow_.resize(rowBytes_);
}

void PngRowSource::readRow(std::uint8_t* row) {
  if (next_ >= errorAt_) throw *error_;
  if (interlaced_) {
    if (!image_) decodeInterlaced();
    if (next_ >= errorAt_) throw *error_;
    std::memcpy(row, image_.get() + rowBytes_ * static_cast<std::size_t>(next_), rowBytes_);
  } else {
    decodeRow(row);
  }
  ++next_;
}

void PngRowSource::fail(const ImageError& error, std::int32_t row) {
  error_ = error;
  errorAt_ = row;
  throw error;
}

void PngRowSource::decodeRow(std::uint8_t* row) {
  std::uint8_t* const out = direct_ ? row : scanline_.data();
  const int err = spng_decode_scanline(ctx_.get(), out, direct_ ? rowBytes_ : scanline_.size());
  const bool last = next_ == info_.height - 1;
  if (err != 0 && err != SPNG_EOI) {
    // spng reads each row with the next row's filter byte: the row itself
    // may be whole. A decoder that takes it for the last row tells.
    if (last || !replayRow(row)) fail(pngError(err, next_, stream_), next_);
    error_ = pngError(err, next_ + 1, stream_);
    errorAt_ = next_ + 1;
    return;
  }
  if (direct_)
    clearPastWidth(row);
  else
    convert(scanline_.data(), row);
  if (last)
    if (std::optional<ImageError> error = tailError()) fail(*error, next_);
}

void PngRowSource::convert(const std::uint8_t* scanline, std::uint8_t* row) {
  convertPngRow(layout_, scanline, static_cast<std::uint32_t>(info_.width), row);
  clearPastWidth(row);
}

void PngRowSource::clearPastWidth(std::uint8_t* row) const {
  if (layout_.format == RowFormat::Bilevel && info_.width % 8 != 0)
    row[rowBytes_ - 1] &= static_cast<std::uint8_t>(0xFF << (8 - info_.width % 8));
}

// Decodes the rows up to this one again, from a stream that claims this row
// is the last; false when that fails too.
bool PngRowSource::replayRow(std::uint8_t* row) {
  PngStream stream(stream_, static_cast<std::uint32_t>(next_) + 1);
  const std::unique_ptr<spng_ctx, SpngFree> ctx = contextOn(stream);
  if (!ctx || spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != 0)
    return false;
  std::vector<std::uint8_t> scanline(scanlineBytes_);
  for (std::int32_t y = 0; y <= next_; ++y) {
    const int err = spng_decode_scanline(ctx.get(), scanline.data(), scanline.size());
    if (err != 0 && !(err == SPNG_EOI && y == next_)) return false;
  }
  convert(scanline.data(), row);
  return true;
}

void PngRowSource::decodeInterlaced() {
  const auto width = static_cast<std::uint32_t>(info_.width);
  const auto height = static_cast<std::uint32_t>(info_.height);
  // Zeroed, for the bilevel scatter and the bits past the width.
  image_.reset(new (std::nothrow) std::uint8_t[rowBytes_ * height]());
  if (!image_) fail(ImageError(ImageFault::OutOfMemory), 0);
  for (std::uint64_t scanlines = 0;; ++scanlines) {
    if (scanlines % kStopCheckRows == 0) throwIfStopped(stop_);
    spng_row_info at{};
    spng_get_row_info(ctx_.get(), &at);
    const int err = spng_decode_scanline(ctx_.get(), scanline_.data(), scanline_.size());
    if (err != 0 && err != SPNG_EOI) {
      const std::int32_t missing = adam7FirstMissingRow(width, height, at.pass, at.row_num);
      error_ = pngError(err, missing, stream_);
      errorAt_ = missing;
      return;
    }
    const Adam7Pass& pass = kAdam7Passes[static_cast<std::size_t>(at.pass)];
    const std::uint32_t pixels = adam7Count(width, pass.x0, pass.dx);
    convertPngRow(layout_, scanline_.data(), pixels, passRow_.data());
    scatterPassRow(info_.format, passRow_.data(), pixels, pass.x0, pass.dx,
                   image_.get() + rowBytes_ * std::size_t{at.row_num});
    if (err == SPNG_EOI) break;
  }
  if (std::optional<ImageError> error = tailError()) {
    error_ = *error;
    errorAt_ = info_.height - 1;
  }
}

// What the chunks after the pixel data tell, read once the last row is out.
std::optional<ImageError> PngRowSource::tailError() {
  const int err = spng_decode_chunks(ctx_.get());
  if (err == SPNG_ECHUNK_CRC && stream_.lastCrcChunk() == kPngIdat)
    return ImageError(ImageFault::Corrupt, -1, "IDAT CRC error");
  const std::uint32_t cut = stream_.cutChunk();
  if (err != 0 && cut != 0 && cut != kPngIdat && cut != kPngIend)
    return ImageError(ImageFault::Truncated, -1);
  return std::nullopt;
}

}  // namespace

std::unique_ptr<RowSource> openPngRows(const std::string& path) {
  try {
    return std::make_unique<PngRowSource>(path);
  } catch (const std::bad_alloc&) {
    throw ImageError(ImageFault::OutOfMemory);
  }
}

}  // namespace rl
