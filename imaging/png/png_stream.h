#pragma once
// The file under a PNG source, as libspng reads it (spng_set_png_stream).
//
// spng reads the file front to back in pieces: the stream follows the chunk
// headers as they pass and changes what spng sees in two ways.
// - Metadata chunks the decoder never uses (text, ICC profile, Exif, sPLT)
//   get a private ancillary type, so spng skips them as unknown chunks
//   instead of storing them: a text chunk may claim 2 GB. Their CRC then
//   fails, which makes spng discard them once more.
// - An IDAT chunk that the end of the file cuts is shown shortened to the
//   bytes present, followed by a CRC made for them. spng then decodes every
//   row the file holds and stops with SPNG_IO_EOF where the data really
//   ends, rather than losing the last partial read.
#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rl {

// Chunk types as their four bytes read big-endian.
inline constexpr std::uint32_t kPngIdat = 0x49444154;  // "IDAT"
inline constexpr std::uint32_t kPngIend = 0x49454E44;  // "IEND"

class PngStream {
 public:
  // Opens a regular file for reading. Throws ImageError(CannotOpen) when it
  // cannot be opened or is no regular file.
  explicit PngStream(const std::string& path);
  // The file of `file` once more, its IHDR (and the IHDR's CRC) claiming
  // `height` rows. Its reads fail if the file cannot be opened again.
  PngStream(const PngStream& file, std::uint32_t height);
  ~PngStream();
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  // For spng_set_png_stream, with this stream as user.
  static int read(spng_ctx* ctx, void* user, void* dest, std::size_t length);

  // Size when opened.
  std::uint64_t size() const { return size_; }
  // Up to n bytes at pos, read around the stream (for the signature).
  std::size_t peek(std::uint64_t pos, std::uint8_t* out, std::size_t n);

  // errno of a failed read (spng then reports SPNG_IO_ERROR), or 0.
  int readError() const { return readError_; }
  // The type of the first chunk that runs past the end of the file, once
  // spng has reached its header; 0 while there is none.
  std::uint32_t cutChunk() const { return cutType_; }
  // The type of the chunk whose CRC spng read last.
  std::uint32_t lastCrcChunk() const { return lastCrcType_; }
  // Where the data of the first tRNS chunk spng has passed starts, or 0.
  std::uint64_t trnsData() const { return trnsData_; }

 private:
  struct Patch {  // four bytes spng sees in place of the file's
    std::uint64_t at;
    std::uint8_t bytes[4];
  };

  int deliver(std::uint8_t* out, std::size_t n);
  void followHeaders(std::uint64_t end);
  bool copyFile(std::uint64_t from, std::uint64_t to, std::uint8_t* out);
  std::size_t readFile(std::uint64_t pos, std::uint8_t* out, std::size_t n);

  int fd_ = -1;
  std::uint64_t size_ = 0;
  int readError_ = 0;

  std::vector<std::uint8_t> buffer_;  // file bytes [bufferStart_, bufferStart_ + buffered_)
  std::uint64_t bufferStart_ = 0;
  std::size_t buffered_ = 0;

  std::uint64_t pos_ = 0;          // next byte spng reads
  std::uint64_t nextHeader_ = 8;   // where the next chunk header starts
  bool headersEnd_ = false;        // no further header lies wholly in the file
  std::uint32_t currentType_ = 0;  // the chunk whose header was read last
  std::uint64_t currentCrc_ = 0;   // and where its CRC starts
  std::uint32_t lastCrcType_ = 0;
  std::uint32_t cutType_ = 0;
  std::uint64_t trnsData_ = 0;
  std::vector<Patch> patches_;

  // The shortened IDAT: its data ends at cutCrc_, where the made CRC follows.
  bool shortened_ = false;
  std::uint64_t cutData_ = 0;
  std::uint64_t cutCrc_ = 0;
  std::uint32_t madeCrc_ = 0;
};

}  // namespace rl
