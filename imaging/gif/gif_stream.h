#pragma once
// The file under a GIF source, as giflib reads it (DGifOpen with an input
// function). giflib never holds the descriptor, so it cannot leak or close
// it; DGifCloseFile frees everything else on every path.
//
// While the frame's pixel data is read the stream follows its sub-blocks: a
// block the end of the file cuts is shown shortened to the bytes present,
// and a block length past the end of the file as the terminator. giflib
// then decodes every pixel the file holds, and its flush after the last row
// needs nothing that is missing; ended() and terminated() tell afterwards
// why the data stopped, brokenCodes() whether what it held made sense.
#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/gif/gif_lzw_codes.h"

namespace rl {

class GifStream {
 public:
  // Opens a regular file for reading. Throws ImageError(CannotOpen) when it
  // cannot be opened or is no regular file.
  explicit GifStream(const std::string& path);
  ~GifStream();
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;

  // giflib's InputFunc; the GifFileType's UserData is the stream.
  static int read(GifFileType* gif, GifByteType* out, int length);

  // Up to n bytes at pos, read around the stream (for the signature).
  std::size_t peek(std::uint64_t pos, std::uint8_t* out, std::size_t n);
  // From here on giflib reads sub-blocks: a length byte, then that many bytes,
  // whose LZW codes are followed. Called once giflib has read the frame's
  // minimum code size, the byte before them.
  void startSubBlocks();

  // A read reached past the end of the file.
  bool ended() const { return ended_; }
  // A zero-length block ended the pixel data.
  bool terminated() const { return terminated_; }
  // Bytes of the file after those read.
  std::uint64_t remaining() const { return size_ - pos_; }
  // errno of a failed read, or 0.
  int readError() const { return readError_; }
  // The pixel data read so far holds a code that names nothing
  // (imaging/gif/gif_lzw_codes.h).
  bool brokenCodes() const { return codes_ && codes_->broken(); }

 private:
  int deliver(std::uint8_t* out, std::size_t n);
  std::size_t take(std::uint8_t* out, std::size_t n);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
  std::vector<std::uint8_t> buffer_;  // file bytes [bufferStart_, bufferStart_ + buffered_)
  std::uint64_t bufferStart_ = 0;
  std::size_t buffered_ = 0;
  bool subBlocks_ = false;
  std::size_t pending_ = 0;  // bytes of the current sub-block not yet read
  bool ended_ = false;
  bool terminated_ = false;
  int readError_ = 0;
  std::optional<GifLzwCodes> codes_;
};

}  // namespace rl
