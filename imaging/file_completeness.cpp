#include "imaging/file_completeness.h"

#include <cstdlib>

#include "imaging/gif_pixels.h"

namespace rl {

namespace {

enum class BmpCompression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

std::uint32_t le16(std::span<const std::uint8_t> f, std::size_t at) {
  return static_cast<std::uint32_t>(f[at] | (f[at + 1] << 8));
}
std::uint32_t le32(std::span<const std::uint8_t> f, std::size_t at) {
  return le16(f, at) | (le16(f, at + 2) << 16);
}
std::uint32_t be32(std::span<const std::uint8_t> f, std::size_t at) {
  return std::uint32_t{f[at]} << 24 | std::uint32_t{f[at + 1]} << 16 | std::uint32_t{f[at + 2]} << 8 | f[at + 3];
}

// Walks RLE pairs from `at` until the end-of-bitmap escape (0, 1).
bool rleReachesEnd(std::span<const std::uint8_t> f, std::size_t at, bool fourBit) {
  while (at + 2 <= f.size()) {
    const std::uint8_t count = f[at];
    const std::uint8_t value = f[at + 1];
    at += 2;
    if (count != 0) continue;
    if (value == 0) continue;           // end of line
    if (value == 1) return true;        // end of bitmap
    if (value == 2) {                   // delta: two more bytes
      at += 2;
      continue;
    }
    const std::size_t bytes = fourBit ? (value + 1u) / 2u : value;  // absolute run, word aligned
    at += (bytes + 1u) & ~std::size_t{1};
  }
  return false;
}

}  // namespace

bool bmpIsComplete(std::span<const std::uint8_t> f) {
  constexpr std::size_t kFileHeader = 14;
  if (f.size() < kFileHeader + 12) return false;
  const std::uint32_t offset = le32(f, 10);
  const std::uint32_t headerSize = le32(f, kFileHeader);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint32_t bits = 0;
  auto compression = BmpCompression::Rgb;
  if (headerSize == 12) {
    width = le16(f, 18);
    height = le16(f, 20);
    bits = le16(f, 24);
  } else {
    if (f.size() < kFileHeader + 20) return false;
    width = static_cast<std::int32_t>(le32(f, 18));
    height = static_cast<std::int32_t>(le32(f, 22));
    bits = le16(f, 28);
    compression = static_cast<BmpCompression>(le32(f, 30));
  }
  if (offset > f.size()) return false;
  switch (compression) {
    case BmpCompression::Rle8:
    case BmpCompression::Rle4:
      return rleReachesEnd(f, offset, compression == BmpCompression::Rle4);
    case BmpCompression::Rgb:
    case BmpCompression::BitFields:
    case BmpCompression::AlphaBitFields: {
      const std::int64_t stride = (std::llabs(width) * bits + 31) / 32 * 4;
      return static_cast<std::int64_t>(f.size()) - offset >= stride * std::llabs(height);
    }
  }
  return true;  // other codings (JPEG, PNG inside BMP): the decoder judges
}

bool gifIsComplete(std::span<const std::uint8_t> f) {
  constexpr std::size_t kHeader = 13;
  if (f.size() < kHeader) return false;
  auto tableBytes = [](std::uint8_t flags) -> std::size_t {
    return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u;
  };
  std::size_t at = kHeader + tableBytes(f[10]);
  // Skips data sub-blocks up to and including their zero terminator.
  auto skipBlocks = [&]() {
    while (at < f.size()) {
      const std::uint8_t n = f[at++];
      if (n == 0) return true;
      at += n;
    }
    return false;
  };
  while (at < f.size()) {
    const std::uint8_t kind = f[at++];
    if (kind == 0x21) {  // extension: label, then sub-blocks
      ++at;
      if (!skipBlocks()) return false;
    } else if (kind == 0x2C) {  // image: descriptor, local table, code size, data
      if (at + 9 > f.size()) return false;
      const auto le16 = [&](std::size_t i) { return std::uint64_t{f[i]} | std::uint64_t{f[i + 1]} << 8; };
      const std::uint64_t pixels = le16(at + 4) * le16(at + 6);
      at += 9 + tableBytes(f[at + 8]);
      if (at >= f.size()) return false;
      const int minCodeSize = f[at++];
      const std::size_t data = at;
      // The blocks may end properly around too few pixels: Qt would invent the rest.
      return skipBlocks() && gifPixelCount(f.subspan(data, at - data), minCodeSize, pixels) >= pixels;
    } else {
      return false;  // trailer or garbage before any image
    }
  }
  return false;
}

bool pngIsComplete(std::span<const std::uint8_t> f) {
  constexpr std::size_t kSignature = 8;
  constexpr std::size_t kChunkFrame = 12;  // length, type and CRC around the data
  std::size_t at = kSignature;
  while (at + kChunkFrame <= f.size()) {
    const std::size_t length = be32(f, at);
    if (length > f.size() - at - kChunkFrame) return false;
    if (f[at + 4] == 'I' && f[at + 5] == 'E' && f[at + 6] == 'N' && f[at + 7] == 'D') return true;
    at += kChunkFrame + length;
  }
  return false;
}

}  // namespace rl
