#pragma once
// What a BMP file's headers say, checked: every header version (OS/2 1.x
// and 2.x, Windows 3 to V5), the bit fields, where the palette and the pixel
// data lie, and whether the variant is one this reader decodes. Pure
// functions over the first bytes of the file.
#include <array>
#include <cstdint>
#include <span>

#include "imaging/rgb.h"

namespace rl {

// Bytes of the file the header parser may need: the file header, the
// largest information header (V5) and the four masks that may follow a
// 40-byte one.
inline constexpr std::size_t kBmpHeadBytes = 14 + 124 + 16;

enum class BmpCoding {
  Plain,  // rows stored uncompressed, each padded to 4 bytes
  Rle8,
  Rle4,
};

struct BmpLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows, always positive
  bool topDown = false;     // a negative height in the file
  int bits = 0;             // 1, 4, 8, 16, 24 or 32
  BmpCoding coding = BmpCoding::Plain;
  // 16 and 32 bits: red, green, blue and alpha masks of a little-endian
  // pixel word (the defaults for uncompressed files); alpha 0 when none.
  std::array<std::uint32_t, 4> masks{};
  // Palette: entries the file gives (at most 2^bits, and only those that
  // fit before the pixel data), each 3 (OS/2 1.x) or 4 bytes, at an offset.
  std::uint64_t paletteOffset = 0;
  int paletteEntries = 0;
  int paletteEntryBytes = 4;
  std::uint64_t dataOffset = 0;  // where the pixel data starts (bfOffBits)
  std::int32_t dotsPerMeterX = 0;
  std::int32_t dotsPerMeterY = 0;

  // Bytes a stored row takes with its padding, and without.
  std::int64_t stride() const { return (std::int64_t{width} * bits + 31) / 32 * 4; }
  std::int64_t usedRowBytes() const { return (std::int64_t{width} * bits + 7) / 8; }
};

// Reads the headers from the first bytes of a file of fileSize bytes (head
// holds min(fileSize, kBmpHeadBytes) of them). Throws ImageError: NotAnImage
// without the "BM" signature, Truncated when the headers themselves are cut
// off, UnsupportedCompression / UnsupportedFormat for legal variants not
// read here (JPEG or PNG inside, CMYK, OS/2 Huffman or RLE24, 2 or 64 bits),
// Corrupt for contradictory fields (zero width or height, a bit count or
// compression the format does not define, non-contiguous masks, pixel data
// that starts inside the headers), TooLarge when a stored or decoded row
// exceeds kMaxRowBytes or an RLE image would exceed kMaxHeldBytes at a byte
// a pixel (uncompressed data must be in the file, so the file bounds it).
BmpLayout parseBmpHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// The colours of the palette entries in bytes (blue, green, red[, unused]
// each); entries not given stay white.
std::array<Rgb, 256> bmpPalette(std::span<const std::uint8_t> bytes, int entryBytes);

}  // namespace rl
