/*
 * Turns the leading bytes of a BMP file into a BmpLayout, and colour table bytes into Rgb entries.
 * parseBmpHeader picks the header kind from the size field, reads the dimensions, bit count and
 * compression at that kind's offsets, then settles the masks, the palette and the pixel data
 * offset, and finally holds the size against the limits. The order matters: need must confirm a
 * range before it is read, and checkBits must pass before the bit count selects masks or shifts.
 * Refused input is reported by throwing ImageError.
 */
#include "imaging/bmp/bmp_header.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

#include "imaging/image_error.h"
#include "imaging/row_source.h"

namespace rl {

namespace {

constexpr std::uint64_t kFileHeader = 14;
constexpr std::uint64_t kMasksAt = kFileHeader + 40;  // first mask, in a V2+ header or after a 40-byte one

enum class HeaderKind { Os2Core, Os2Short, Os2Full, Windows };

// Windows compression codes; OS/2 2.x shares 0 to 2 and uses 3 and 4 otherwise.
enum : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
  kCmyk = 11,
  kCmykRle8 = 12,
  kCmykRle4 = 13,
};

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  // The shift binds tighter than the or, so the second byte becomes the high one: 0x34 0x12 reads
  // as 0x1234.
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}
std::int32_t sle32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(le32(b, at));
}

std::string hex(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

HeaderKind headerKind(std::uint32_t size) {
  switch (size) {
    case 12:
      return HeaderKind::Os2Core;
    case 16:
      return HeaderKind::Os2Short;
    case 64:
      return HeaderKind::Os2Full;
    case 40:   // BITMAPINFOHEADER
    case 52:   // V2: red, green and blue masks
    case 56:   // V3: and alpha
    case 108:  // V4: colour space
    case 124:  // V5: profile
      return HeaderKind::Windows;
    default:
      break;
  }
  // No known header is shorter than 12 bytes, so a smaller size counts as damage, while other
  // unknown sizes count as a format that is not supported.
  if (size < 12)
    throw ImageError(ImageFault::Corrupt, -1, "BMP header of " + std::to_string(size) + " bytes");
  throw ImageError(ImageFault::UnsupportedFormat, -1, "BMP header of " + std::to_string(size) + " bytes");
}

// The coding of the pixel data, and how many masks the file gives.
struct Compression {
  BmpCoding coding = BmpCoding::Plain;
  int masks = 0;  // 3 for bit fields, 4 for alpha bit fields
};

Compression compressionOf(HeaderKind kind, std::uint32_t code) {
  const auto unsupported = [](const std::string& name) {
    return ImageError(ImageFault::UnsupportedCompression, -1, name);
  };
  switch (code) {
    case kRgb:
      return {};
    case kRle8:
      return {BmpCoding::Rle8, 0};
    case kRle4:
      return {BmpCoding::Rle4, 0};
    default:
      break;
  }
  // Codes 3 and 4 depend on the header: bit fields and JPEG for Windows, Huffman and RLE24 for
  // OS/2. Codes that neither branch handles reach the final throw, which gives their number.
  if (kind == HeaderKind::Os2Full) {
    if (code == 3) throw unsupported("OS/2 Huffman 1D");
    if (code == 4) throw unsupported("OS/2 RLE24");
  } else {
    switch (code) {
      case kBitFields:
        return {BmpCoding::Plain, 3};
      case kAlphaBitFields:
        return {BmpCoding::Plain, 4};
      case kJpeg:
        throw unsupported("JPEG in BMP");
      case kPng:
        throw unsupported("PNG in BMP");
      case kCmyk:
      case kCmykRle8:
      case kCmykRle4:
        throw unsupported("CMYK BMP");
      default:
        break;
    }
  }
  throw unsupported("BMP compression " + std::to_string(code));
}

void checkBits(int bits, const Compression& c) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    case 2:
    case 64:
      throw ImageError(ImageFault::UnsupportedFormat, -1, std::to_string(bits) + "-bit BMP");
    default:
      throw ImageError(ImageFault::Corrupt, -1, std::to_string(bits) + " bits per pixel");
  }
  // RLE8 goes with 8 bits, RLE4 with 4, and masks with 16 or 32. Plain data without masks accepts
  // any depth that passed the switch.
  const bool fits = c.coding == BmpCoding::Rle8   ? bits == 8
                    : c.coding == BmpCoding::Rle4 ? bits == 4
                    : c.masks > 0                 ? bits == 16 || bits == 32
                                                  : true;
  if (!fits)
    throw ImageError(ImageFault::Corrupt, -1, "compression does not fit " + std::to_string(bits) + " bits");
}

// A mask must be one run of bits inside the pixel word.
void checkMask(std::uint32_t mask, int bits) {
  // Zero means an absent channel. It must leave here, because countr_zero would give 32 and
  // shifting a 32-bit value by 32 is undefined.
  if (mask == 0) return;
  // With the trailing zeros gone, an unbroken run is one less than a power of two and shares no
  // bit with its successor. 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0; 0x0500 becomes 5, and 5 & 6
  // is 4, so it is refused.
  const std::uint64_t run = mask >> std::countr_zero(mask);
  const bool contiguous = (run & (run + 1)) == 0;
  if (!contiguous || (bits == 16 && mask > 0xFFFF))
    throw ImageError(ImageFault::Corrupt, -1, "bit mask " + hex(mask));
}

// Zero or negative resolutions all become 0.
std::int32_t dotsPerMeter(std::int32_t pels) { return pels > 0 ? pels : 0; }

}  // namespace

BmpLayout parseBmpHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  // The signature is checked before any length, so a foreign file is reported as no image rather
  // than as a truncated BMP.
  if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') throw ImageError(ImageFault::NotAnImage);
  const auto need = [&](std::uint64_t bytes) {
    // Both sizes count: head bounds what may be indexed, and fileSize what the file can really
    // hold.
    if (head.size() < bytes || fileSize < bytes) throw ImageError(ImageFault::Truncated, -1, "BMP header");
  };
  need(kFileHeader + 4);
  const std::uint32_t headerSize = le32(head, kFileHeader);
  const HeaderKind kind = headerKind(headerSize);
  // This covers the fixed fields of every kind: the 12-byte header reaches byte 26, the 16-byte
  // one byte 30, and the others at least byte 54, past the last field read at 46.
  need(kFileHeader + headerSize);

  BmpLayout layout;
  std::int64_t height = 0;
  Compression compression;
  std::uint32_t colorsUsed = 0;
  // The core header has unsigned 16-bit dimensions, so its height cannot be negative and its rows
  // are never top-down.
  if (kind == HeaderKind::Os2Core) {
    layout.width = static_cast<std::int32_t>(le16(head, 18));
    height = le16(head, 20);
    layout.bits = static_cast<int>(le16(head, 24));
  } else {
    layout.width = sle32(head, 18);
    height = sle32(head, 22);
    layout.bits = static_cast<int>(le16(head, 28));
    // The 16-byte header ends before these fields, so the defaults stand: plain coding, no
    // resolution, and a colour count of 0.
    if (kind != HeaderKind::Os2Short) {
      compression = compressionOf(kind, le32(head, 30));
      layout.dotsPerMeterX = dotsPerMeter(sle32(head, 38));
      layout.dotsPerMeterY = dotsPerMeter(sle32(head, 42));
      colorsUsed = le32(head, 46);
    }
  }
  checkBits(layout.bits, compression);
  layout.coding = compression.coding;
  if (layout.width <= 0) throw ImageError(ImageFault::Corrupt, -1, "width " + std::to_string(layout.width));
  // INT32_MIN is refused because its magnitude, 2147483648, does not fit the 32-bit height.
  if (height == 0 || height == INT32_MIN)
    throw ImageError(ImageFault::Corrupt, -1, "height " + std::to_string(height));
  layout.topDown = height < 0;
  layout.height = static_cast<std::int32_t>(height < 0 ? -height : height);
  if (layout.topDown && layout.coding != BmpCoding::Plain)
    throw ImageError(ImageFault::Corrupt, -1, "top-down RLE");

  const std::uint64_t masksEnd = kMasksAt + 4u * static_cast<unsigned>(compression.masks);
  // After a 40-byte header the masks lie outside it and push the palette back: three masks end at
  // 54 + 12 = 66. A 108-byte header already contains them, so its own end at 122 wins.
  layout.paletteOffset = std::max<std::uint64_t>(kFileHeader + headerSize, compression.masks ? masksEnd : 0);
  need(layout.paletteOffset);
  if (compression.masks > 0) {
    for (int i = 0; i < 3; ++i) layout.masks[i] = le32(head, kMasksAt + 4 * i);
    // Alpha is read only where the file has room for it: as a fourth mask of alpha bit fields, or
    // inside a header of 56 bytes or more. Otherwise masks[3] keeps its default.
    const bool alphaGiven = compression.masks == 4 || (kind == HeaderKind::Windows && headerSize >= 56);
    if (alphaGiven) layout.masks[3] = le32(head, kMasksAt + 12);
    for (const std::uint32_t mask : layout.masks) checkMask(mask, layout.bits);
  } else if (layout.bits == 16) {
    // Without bit fields, 16-bit pixels hold five bits each of red, green and blue, and the top
    // bit belongs to no mask.
    layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
  } else if (layout.bits == 32) {
    // A V3+ header's alpha mask of the usual place gives the fourth byte as
    // alpha even without bit fields, as Qt read it.
    const bool alpha =
        kind == HeaderKind::Windows && headerSize >= 56 && le32(head, kMasksAt + 12) == 0xFF000000u;
    layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, alpha ? 0xFF000000u : 0u};
  }

  layout.dataOffset = le32(head, 10);
  // This also keeps the subtraction for room below from wrapping around.
  if (layout.dataOffset < layout.paletteOffset)
    throw ImageError(ImageFault::Corrupt, -1, "pixel data offset " + std::to_string(layout.dataOffset));
  if (layout.bits <= 8) {
    const std::uint32_t most = 1u << layout.bits;
    layout.paletteEntryBytes = kind == HeaderKind::Os2Core ? 3 : 4;
    const std::uint64_t room = (layout.dataOffset - layout.paletteOffset) / layout.paletteEntryBytes;
    // A count of 0 means the full table, and a larger count than the depth can index is cut to it.
    // The space before the pixel data limits it further: for 8 bits, a palette at 54 and data at
    // 118, only 64 / 4 = 16 entries remain.
    const std::uint32_t given = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
    layout.paletteEntries = static_cast<int>(std::min<std::uint64_t>(given, room));
  }

  // Decoded rows take a bit per pixel for 1-bit images, a byte up to 8 bits and three bytes above:
  // 125, 1000 or 3000 bytes for width 1000. The 64-bit arithmetic keeps the tripled width from
  // overflowing.
  const std::int64_t decodedRow = layout.bits == 1   ? (std::int64_t{layout.width} + 7) / 8
                                  : layout.bits <= 8 ? std::int64_t{layout.width}
                                                     : 3 * std::int64_t{layout.width};
  // The stored and the decoded row are checked separately, since either can be the longer one.
  if (layout.stride() > kMaxRowBytes || decodedRow > kMaxRowBytes)
    throw ImageError(ImageFault::TooLarge, -1, std::to_string(layout.width) + " pixels a row");
  // A few bytes of RLE codes can claim any size: what they claim must be an
  // image that could be held at a byte a pixel.
  if (layout.coding != BmpCoding::Plain && std::int64_t{layout.width} * layout.height > kMaxHeldBytes)
    throw ImageError(ImageFault::TooLarge, -1,
                     std::to_string(layout.width) + " x " + std::to_string(layout.height) + " RLE image");
  return layout;
}

std::array<Rgb, 256> bmpPalette(std::span<const std::uint8_t> bytes, int entryBytes) {
  std::array<Rgb, 256> palette{};
  // The division drops an incomplete last entry, and the cap keeps longer input inside the array.
  // entryBytes must be at least 3, as three bytes are read per entry.
  const std::size_t n = std::min<std::size_t>(bytes.size() / static_cast<std::size_t>(entryBytes), 256);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* e = bytes.data() + i * static_cast<std::size_t>(entryBytes);
    // Entries are stored blue, green, red, hence the reversed indices; a fourth byte is skipped.
    palette[i] = {e[2], e[1], e[0]};
  }
  return palette;
}

}  // namespace rl
