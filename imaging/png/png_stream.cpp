/*
 * Feeds spng the bytes of a PNG file, altering a few on the way. Each read first follows the chunk
 * headers up to its end, since a header may add a patch or reveal a cut IDAT and so move the end
 * of the stream. The file's bytes are then copied through one buffer, the made CRC is added behind
 * a cut IDAT, and the patches are laid over the result. Reads have to come front to back, because
 * the position, the running CRC and the patch list only move forward.
 */
#include "imaging/png/png_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imaging/image_error.h"
#include "imaging/image_file.h"

namespace rl {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

// The casts to unsigned bytes keep a negative char from spreading its sign bit over the higher
// bytes.
constexpr std::uint32_t chunkType(const char (&name)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8 | static_cast<std::uint8_t>(name[3]);
}

// Shown in place of a skipped chunk's type: ancillary, private, safe to copy.
constexpr std::uint8_t kSkippedType[4] = {'s', 'k', 'I', 'p'};

bool isSkippedMetadata(std::uint32_t type) {
  switch (type) {
    case chunkType("tEXt"):
    case chunkType("zTXt"):
    case chunkType("iTXt"):
    case chunkType("iCCP"):
    case chunkType("eXIf"):
    case chunkType("sPLT"):
      return true;
    default:
      return false;
  }
}

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void putBe32(std::uint32_t v, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

ImageError cannotRead(int error) { return ImageError(ImageFault::CannotOpen, -1, std::strerror(error)); }

}  // namespace

static_assert(kPngIdat == chunkType("IDAT") && kPngIend == chunkType("IEND"));

PngStream::PngStream(const std::string& path) : buffer_(kBufferBytes) {
  const OpenedFile file = openImageFile(path);
  fd_ = file.fd;
  size_ = file.size;
  patches_.reserve(4);
}

// The descriptor is duplicated, so each stream closes its own. The IHDR type starts at byte 12,
// the height at 20 and the CRC at 29, hence the two patches; if the header cannot be read, none is
// made.
PngStream::PngStream(const PngStream& file, std::uint32_t height)
    : fd_(::fcntl(file.fd_, F_DUPFD_CLOEXEC, 0)), size_(file.size_), buffer_(kBufferBytes) {
  patches_.reserve(4);
  std::uint8_t ihdr[17];  // type and data, as the CRC covers them
  if (readFile(12, ihdr, sizeof ihdr) != sizeof ihdr) return;
  putBe32(height, ihdr + 8);
  Patch rows{20, {}};
  std::memcpy(rows.bytes, ihdr + 8, 4);
  Patch crc{29, {}};
  putBe32(static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), ihdr, sizeof ihdr)), crc.bytes);
  patches_.push_back(rows);
  patches_.push_back(crc);
}

PngStream::~PngStream() {
  if (fd_ >= 0) ::close(fd_);
}

int PngStream::read(spng_ctx*, void* user, void* dest, std::size_t length) {
  return static_cast<PngStream*>(user)->deliver(static_cast<std::uint8_t*>(dest), length);
}

// Leaves pos_ alone. readError_ is never cleared, so this throws after an earlier failed read too.
std::size_t PngStream::peek(std::uint64_t pos, std::uint8_t* out, std::size_t n) {
  const std::size_t got = readFile(pos, out, n);
  if (readError_ != 0) throw cannotRead(readError_);
  return got;
}

int PngStream::deliver(std::uint8_t* out, std::size_t n) {
  const std::uint64_t end = pos_ + n;
  followHeaders(end);
  // A shortened stream ends four bytes after the data present, which may lie beyond size_: the
  // made CRC has no bytes in the file.
  if (end > (shortened_ ? cutCrc_ + 4 : size_)) return SPNG_IO_EOF;
  const std::uint64_t fileEnd = shortened_ ? std::min(end, cutCrc_) : end;
  if (pos_ < fileEnd && !copyFile(pos_, fileEnd, out)) return readError_ != 0 ? SPNG_IO_ERROR : SPNG_IO_EOF;
  if (shortened_) {
    // Only chunk data goes into the CRC here; the type was added when the header was followed.
    const std::uint64_t from = std::max(pos_, cutData_);
    if (from < fileEnd) madeCrc_ = crc32(madeCrc_, out + (from - pos_), static_cast<uInt>(fileEnd - from));
    std::uint8_t crc[4];
    putBe32(madeCrc_, crc);
    // The CRC is complete by now, as this read or an earlier one has passed all the data before
    // cutCrc_.
    for (std::uint64_t at = std::max(pos_, cutCrc_); at < end; ++at) out[at - pos_] = crc[at - cutCrc_];
  }
  for (const Patch& patch : patches_)
    for (std::uint64_t at = std::max(pos_, patch.at); at < std::min(end, patch.at + 4); ++at)
      out[at - pos_] = patch.bytes[at - patch.at];
  // A patch that this read covers only in part stays for the next one.
  std::erase_if(patches_, [end](const Patch& patch) { return patch.at + 4 <= end; });
  if (currentCrc_ >= pos_ && currentCrc_ < end) lastCrcType_ = currentType_;
  pos_ = end;
  return 0;
}

void PngStream::followHeaders(std::uint64_t end) {
  // The comparison is strict, so a read that ends with a chunk's CRC leaves currentType_ and
  // currentCrc_ on that chunk, as deliver() needs for lastCrcType_.
  while (!headersEnd_ && nextHeader_ < end) {
    std::uint8_t header[8];
    if (nextHeader_ + 8 > size_ || readFile(nextHeader_, header, 8) != 8) {
      headersEnd_ = true;
      return;
    }
    const std::uint32_t length = be32(header);
    const std::uint64_t data = nextHeader_ + 8;
    currentType_ = be32(header + 4);
    // A 64-bit sum: even a claimed length of 0xFFFFFFFF does not wrap.
    currentCrc_ = data + length;
    if (currentType_ == chunkType("tRNS") && trnsData_ == 0) trnsData_ = data;
    if (isSkippedMetadata(currentType_)) {
      Patch patch{nextHeader_ + 4, {}};
      std::memcpy(patch.bytes, kSkippedType, 4);
      patches_.push_back(patch);
    }
    if (currentCrc_ + 4 > size_) {
      cutType_ = currentType_;
      headersEnd_ = true;
      if (currentType_ == kPngIdat) {
        shortened_ = true;
        cutData_ = data;
        // With size_ 1000 and data from 900 claiming 200 bytes, the data ends at 1000 and the
        // length shown is 100. If only the CRC is cut, the length stays as it was.
        cutCrc_ = std::min(currentCrc_, size_);
        currentCrc_ = cutCrc_;
        Patch patch{nextHeader_, {}};
        putBe32(static_cast<std::uint32_t>(cutCrc_ - data), patch.bytes);
        patches_.push_back(patch);
        madeCrc_ = crc32(crc32(0, nullptr, 0), header + 4, 4);
      }
      return;
    }
    nextHeader_ = currentCrc_ + 4;
  }
}

bool PngStream::copyFile(std::uint64_t from, std::uint64_t to, std::uint8_t* out) {
  while (from < to) {
    if (from < bufferStart_ || from >= bufferStart_ + buffered_) {
      bufferStart_ = from;
      // Emptied before the read, or readFile() would take the old bytes for those at the new
      // start.
      buffered_ = 0;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - from));
      buffered_ = readFile(from, buffer_.data(), want);
      if (buffered_ == 0) return false;
    }
    const auto n = static_cast<std::size_t>(std::min(to - from, bufferStart_ + buffered_ - from));
    std::memcpy(out, buffer_.data() + (from - bufferStart_), n);
    out += n;
    from += n;
  }
  return true;
}

// Served from the buffer only if it holds the whole range; otherwise read from the file without
// touching the buffer's bounds. May return fewer than n bytes.
std::size_t PngStream::readFile(std::uint64_t pos, std::uint8_t* out, std::size_t n) {
  if (pos >= bufferStart_ && pos + n <= bufferStart_ + buffered_) {
    std::memcpy(out, buffer_.data() + (pos - bufferStart_), n);
    return n;
  }
  int error = 0;
  const std::size_t done = readFileAt(fd_, pos, out, n, error);
  if (error != 0) readError_ = error;
  return done;
}

}  // namespace rl
