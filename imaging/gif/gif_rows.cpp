#include "imaging/gif/gif_rows.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "imaging/gif/gif_screen.h"
#include "imaging/gif/gif_stream.h"

namespace rl {

namespace {

// A code of 12 bits stands for at most 4096 pixels.
constexpr std::uint64_t kMaxPixelsPerByte = 4096 * 8 / 12 + 1;

// Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
constexpr std::array<std::int32_t, 4> kPassStart = {0, 4, 2, 1};
constexpr std::array<std::int32_t, 4> kPassStep = {8, 8, 4, 2};

// Closes the handle also when the constructor throws halfway; the null argument drops giflib's
// error code from closing.
struct GifClose {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The stream's own state is asked before giflib's code, which need not tell a failed read or a cut
// file from bad data. Callers with no row yet pass -1, which Truncated turns into row 0.
ImageError gifError(int code, std::int32_t row, const GifStream& stream) {
  if (stream.readError() != 0)
    return ImageError(ImageFault::CannotOpen, -1, std::strerror(stream.readError()));
  if (stream.ended() || stream.terminated() || code == D_GIF_ERR_EOF_TOO_SOON)
    return ImageError(ImageFault::Truncated, std::max(row, 0));
  switch (code) {
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return ImageError(ImageFault::OutOfMemory);
    case D_GIF_ERR_NOT_GIF_FILE:
      return ImageError(ImageFault::NotAnImage);
    default: {
      const char* reason = GifErrorString(code);
      return ImageError(ImageFault::Corrupt, row, reason ? reason : "");
    }
  }
}

// The codes read up to row hold one that names nothing: the rows from there
// on are not what the file meant.
ImageError brokenStream(std::int32_t row) {
  return ImageError(ImageFault::Corrupt, row, "broken LZW data stream");
}

class GifRowSource final : public RowSource {
 public:
  explicit GifRowSource(const std::string& path);
  void readRow(std::uint8_t* row) override;

 private:
  void readRgbRow(std::uint8_t* row);
  [[noreturn]] void fail(const ImageError& error, std::int32_t row);
  int readToFirstImage();
  const std::uint8_t* frameRow(std::int32_t y);
  void decodeInterlaced();

  GifStream stream_;
  // Must stay declared after stream_: giflib holds a pointer to the stream, and reverse
  // destruction closes the handle first.
  std::unique_ptr<GifFileType, GifClose> gif_;
  GifScreen screen_;
  bool interlaced_ = false;
  std::vector<std::uint8_t> line_;         // one decoded frame row
  std::unique_ptr<std::uint8_t[]> frame_;  // interlaced: the frame's rows on the screen
  std::int32_t next_ = 0;
  // INT32_MAX means that no error is pending.
  std::int32_t errorAt_ = INT32_MAX;  // the row at which error_ is raised
  std::optional<ImageError> error_;
};

GifRowSource::GifRowSource(const std::string& path) : stream_(path) {
  std::uint8_t signature[6];
  if (stream_.peek(0, signature, 6) != 6 ||
      (std::memcmp(signature, GIF87_STAMP, 6) != 0 && std::memcmp(signature, GIF89_STAMP, 6) != 0))
    throw ImageError(ImageFault::NotAnImage);
  int err = D_GIF_SUCCEEDED;
  gif_.reset(DGifOpen(&stream_, &GifStream::read, &err));
  if (!gif_) throw gifError(err, -1, stream_);
  const int transparent = readToFirstImage();
  stream_.startSubBlocks();

  // Needs the image descriptor that readToFirstImage has just loaded into gif_, as does the
  // interlace flag below.
  screen_ = gifScreen(*gif_, transparent);
  if (screen_.width == 0 || screen_.height == 0) throw ImageError(ImageFault::NotAnImage, -1, "empty image");
  info_.width = screen_.width;
  info_.height = screen_.height;
  info_.format = screen_.outsideColour ? RowFormat::Rgb24 : RowFormat::Indexed8;
  info_.palette = screen_.palette;
  interlaced_ = gif_->Image.Interlace;
  if (interlaced_ && screen_.columns > 0) {
    const std::uint64_t held = std::uint64_t{static_cast<std::uint32_t>(screen_.rows)} *
                               static_cast<std::uint32_t>(screen_.frameWidth);
    if (held > static_cast<std::uint64_t>(kMaxHeldBytes))
      throw ImageError(ImageFault::TooLarge, -1, "interlaced image too large");
    // Refuses a frame that the remaining bytes cannot fill, before memory is reserved for it: at
    // 2731 pixels a byte, 1000 bytes give at most 2,731,000.
    if (held > kMaxPixelsPerByte * stream_.remaining()) throw ImageError(ImageFault::Truncated, screen_.top);
  }
  line_.resize(static_cast<std::size_t>(screen_.frameWidth));
}

// Reads the records before the first image and its descriptor; returns the
// transparent index the last graphic control extension before it names.
int GifRowSource::readToFirstImage() {
  GifFileType* gif = gif_.get();
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) throw gifError(gif->Error, -1, stream_);
    if (type == TERMINATE_RECORD_TYPE) throw ImageError(ImageFault::NotAnImage, -1, "no image");
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) throw gifError(gif->Error, -1, stream_);
      return transparent;
    }
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) throw gifError(gif->Error, -1, stream_);
    // block[0] is the length, bit 0 of block[1] says whether block[4] names a transparent index. A
    // later extension with that bit clear resets an earlier index to -1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
      transparent = (block[1] & 1) ? block[4] : -1;
    // The sub-blocks must be read to their end, where block becomes null, or the next record would
    // be looked for inside the extension.
    while (block)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) throw gifError(gif->Error, -1, stream_);
  }
}

void GifRowSource::readRow(std::uint8_t* row) {
  // Also repeats an earlier failure, since next_ does not advance past the row that raised it.
  if (next_ >= errorAt_) throw *error_;
  if (screen_.outsideColour) return readRgbRow(row);
  const GifScreen& s = screen_;
  const std::int32_t y = next_ - s.top;
  if (y >= 0 && y < s.rows && s.columns > 0) {
    // Fetched before anything is written, so a decoding error leaves the caller's row untouched.
    const std::uint8_t* pixels = frameRow(y);
    std::memset(row, s.outside, static_cast<std::size_t>(s.left));
    std::memcpy(row + s.left, pixels, static_cast<std::size_t>(s.columns));
    std::memset(row + s.left + s.columns, s.outside, static_cast<std::size_t>(s.width - s.left - s.columns));
  } else {
    std::memset(row, s.outside, static_cast<std::size_t>(s.width));
  }
  ++next_;
}

// The same row in colours, for an outside colour the palette lacks.
void GifRowSource::readRgbRow(std::uint8_t* row) {
  const GifScreen& s = screen_;
  const Rgb outside = *s.outsideColour;
  const std::int32_t y = next_ - s.top;
  const bool inFrame = y >= 0 && y < s.rows && s.columns > 0;
  // Null outside the frame's rows; `inside` below is then false for the whole row, so it is not
  // dereferenced.
  const std::uint8_t* pixels = inFrame ? frameRow(y) : nullptr;
  for (std::int32_t x = 0; x < s.width; ++x, row += 3) {
    const bool inside = inFrame && x >= s.left && x < s.left + s.columns;
    const Rgb c = inside ? s.palette[pixels[x - s.left]] : outside;
    row[0] = c.r;
    row[1] = c.g;
    row[2] = c.b;
  }
  ++next_;
}

// Keeps the error as well as throwing it, so that another readRow call throws it again instead of
// asking giflib for more lines.
void GifRowSource::fail(const ImageError& error, std::int32_t row) {
  error_ = error;
  errorAt_ = row;
  throw error;
}

// Row y of the frame; plain frames are asked for their rows in order.
const std::uint8_t* GifRowSource::frameRow(std::int32_t y) {
  if (interlaced_) {
    if (!frame_) decodeInterlaced();
    if (next_ >= errorAt_) throw *error_;
    return frame_.get() + static_cast<std::size_t>(y) * line_.size();
  }
  if (DGifGetLine(gif_.get(), line_.data(), screen_.frameWidth) == GIF_ERROR)
    fail(gifError(gif_->Error, next_, stream_), next_);
  if (stream_.brokenCodes()) fail(brokenStream(next_), next_);
  return line_.data();
}

// Decodes the passes until every frame row on the screen is there.
void GifRowSource::decodeInterlaced() {
  const std::int32_t rows = screen_.rows;
  frame_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(rows) * line_.size()]);
  if (!frame_) fail(ImageError(ImageFault::OutOfMemory), next_);
  std::int32_t left = rows;
  std::int64_t decoded = 0;
  for (std::size_t pass = 0; pass < kPassStart.size() && left > 0; ++pass)
    for (std::int32_t y = kPassStart[pass]; y < screen_.frameHeight && left > 0; y += kPassStep[pass]) {
      if (decoded++ % kStopCheckRows == 0) throwIfStopped(stop_);
      std::uint8_t* out = y < rows ? frame_.get() + static_cast<std::size_t>(y) * line_.size() : line_.data();
      const bool failed = DGifGetLine(gif_.get(), out, screen_.frameWidth) == GIF_ERROR;
      if (failed || stream_.brokenCodes()) {
        // Rows of this pass from y on and every row of the later passes are missing.
        std::int32_t missing = y < rows ? y : INT32_MAX;
        for (std::size_t later = pass + 1; later < kPassStart.size(); ++later)
          if (kPassStart[later] < rows) missing = std::min(missing, kPassStart[later]);
        errorAt_ = screen_.top + missing;
        error_ = failed ? gifError(gif_->Error, errorAt_, stream_) : brokenStream(errorAt_);
        return;
      }
      if (y < rows) --left;
    }
}

}  // namespace

std::unique_ptr<RowSource> openGifRows(const std::string& path) {
  try {
    return std::make_unique<GifRowSource>(path);
  } catch (const std::bad_alloc&) {
    throw ImageError(ImageFault::OutOfMemory);
  }
}

}  // namespace rl
