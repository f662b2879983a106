/*
 * Opens a TIFF file under libtiff and turns what goes wrong into ImageError. The constructor
 * checks the file type and signature itself before libtiff gets the descriptor, so that each kind
 * of failure has its own fault. From then on the two static handlers collect messages in the
 * handle while libtiff works. A reader clears the messages, makes its libtiff call, then calls
 * throwReadError if it failed or checkRowWhole if it reported success, because some codecs only
 * warn about damaged data.
 */
#include "imaging/tiff/tiff_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "imaging/image_error.h"

namespace rl {

namespace {

// libtiff refuses any single allocation above this: a directory claiming
// absurd counts fails cleanly instead of exhausting memory.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t{256} << 20;

struct TiffHeader {
  bool valid = false;
  bool little = true;
  bool big = false;  // BigTIFF
  std::uint64_t directoryOffset = 0;
};

// n may be at most 8, or the shift would leave the 64-bit value. The bytes 42, 0 read as 42 when
// little; 0, 42 do when not.
std::uint64_t readUnsigned(const std::uint8_t* bytes, int n, bool little) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t b = bytes[i];
    v |= little ? b << (8 * i) : b << (8 * (n - 1 - i));
  }
  return v;
}

// "II" or "MM", then 42 (classic) or 43 (BigTIFF) in that byte order.
TiffHeader parseHeader(const std::uint8_t* h, std::size_t n) {
  TiffHeader header;
  // Eight bytes hold a whole classic header. A shorter file, or a failed read passed in as length
  // 0, stays invalid.
  if (n < 8) return header;
  header.little = h[0] == 'I' && h[1] == 'I';
  if (!header.little && !(h[0] == 'M' && h[1] == 'M')) return header;
  const std::uint64_t magic = readUnsigned(h + 2, 2, header.little);
  if (magic == 42) {
    header.valid = true;
    header.directoryOffset = readUnsigned(h + 4, 4, header.little);
  } else if (magic == 43 && n >= 16) {
    header.valid = header.big = true;
    header.directoryOffset = readUnsigned(h + 8, 8, header.little);
  }
  return header;
}

// Whether the first directory (entry count, entries, next offset) runs past
// the end of the file: a file cut before or inside it.
bool directoryCutShort(int fd, const TiffHeader& header, std::uint64_t fileSize) {
  const int countBytes = header.big ? 8 : 2;
  const std::uint64_t entryBytes = header.big ? 20 : 12;
  const std::uint64_t at = header.directoryOffset;
  std::array<std::uint8_t, 8> count{};
  // The first test keeps fileSize - at from wrapping below zero. A short or failed read of the
  // count is also taken as a cut file.
  if (at > fileSize || fileSize - at < static_cast<std::uint64_t>(countBytes) ||
      ::pread(fd, count.data(), static_cast<std::size_t>(countBytes), static_cast<off_t>(at)) != countBytes)
    return true;
  const std::uint64_t entries = readUnsigned(count.data(), countBytes, header.little);
  const std::uint64_t rest = fileSize - at - static_cast<std::uint64_t>(countBytes);
  // Divides first, so that a huge BigTIFF count cannot overflow the product. Classic example: with
  // 100 bytes left, 8 entries pass (100 / 12 = 8) and the 4 bytes after them just hold the next
  // offset; 9 entries fail.
  return entries > rest / entryBytes || rest - entries * entryBytes < (header.big ? 8u : 4u);
}

std::string formatMessage(const char* format, va_list args) {
  // Longer messages are cut to 511 characters; vsnprintf still ends them with a zero.
  std::array<char, 512> text{};
  std::vsnprintf(text.data(), text.size(), format, args);
  return text.data();
}

// Warnings after which libtiff's codecs (and libjpeg under them) return
// success with made-up pixels.
constexpr std::array<std::string_view, 5> kDamageWarnings = {"Line length mismatch", "Premature EOL",
                                                             "Premature end of JPEG file",
                                                             "Corrupt JPEG data", "Invalid SOS parameters"};

bool meansDamage(const std::string& warning) {
  for (const std::string_view marker : kDamageWarnings)
    if (warning.find(marker) != std::string::npos) return true;
  return false;
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TiffHandle::TiffHandle(const std::string& path) {
  // Non-blocking, so that a FIFO is refused instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ImageError(ImageFault::CannotOpen, -1, std::generic_category().message(errno));
  struct stat st {};
  // Until libtiff has taken the descriptor, every failing path must close it by hand: a
  // constructor that throws runs no destructor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ImageError(ImageFault::CannotOpen, -1, "not a regular file");
  }
  fileSize_ = static_cast<std::uint64_t>(st.st_size);
  std::array<std::uint8_t, 16> head{};
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  const TiffHeader header = parseHeader(head.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
  if (!header.valid) {
    ::close(fd);
    throw ImageError(ImageFault::NotAnImage);
  }
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    ::close(fd);
    throw ImageError(ImageFault::OutOfMemory);
  }
  // libtiff keeps this raw pointer for the handlers, so the object must stay at its address; the
  // deleted copy operations also rule out moves.
  TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onError, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAllocation);
  // On success the handle owns the descriptor and closes it.
  tif_ = TIFFFdOpenExt(fd, baseName(path).c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tif_) {
    // After a failed open the descriptor is still ours, so the directory can be examined before
    // closing it.
    const bool cutShort = directoryCutShort(fd, header, fileSize_);
    ::close(fd);
    if (cutShort) throw ImageError(ImageFault::Truncated);
    throw ImageError(ImageFault::Corrupt, -1, message());
  }
}

TiffHandle::~TiffHandle() { TIFFClose(tif_); }

// row only labels the error; the striles decide its kind. In a file of 1000 bytes, a strip at 900
// claiming 200 gives 200 > 100, hence Truncated. Comparing with the difference avoids overflow in
// offset + bytes.
void TiffHandle::throwReadError(std::int32_t row, const std::vector<std::uint32_t>& striles) const {
  for (const std::uint32_t strile : striles) {
    const std::uint64_t offset = TIFFGetStrileOffset(tif_, strile);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tif_, strile);
    if (offset > fileSize_ || bytes > fileSize_ - offset) throw ImageError(ImageFault::Truncated, row);
  }
  throw ImageError(ImageFault::Corrupt, row, message());
}

// When both conditions were reported, the early end wins.
void TiffHandle::checkRowWhole(std::int32_t row) const {
  if (dataEnded_) throw ImageError(ImageFault::Truncated, row);
  if (!damage_.empty()) throw ImageError(ImageFault::Corrupt, row, damage_);
}

int TiffHandle::onError(TIFF*, void* self, const char*, const char* format, va_list args) {
  auto* handle = static_cast<TiffHandle*>(self);
  if (handle->error_.empty()) handle->error_ = formatMessage(format, args);
  return 1;  // handled: libtiff's global handler (stderr) is not called
}

int TiffHandle::onWarning(TIFF*, void* self, const char*, const char* format, va_list args) {
  auto* handle = static_cast<TiffHandle*>(self);
  std::string text = formatMessage(format, args);
  // The end of data must open the message, while damage markers may stand anywhere in it. The move
  // into warning_ comes last because both tests still read text.
  if (text.rfind("Premature EOF", 0) == 0) handle->dataEnded_ = true;
  if (handle->damage_.empty() && meansDamage(text)) handle->damage_ = text;
  if (handle->warning_.empty()) handle->warning_ = std::move(text);
  return 1;
}

}  // namespace rl
