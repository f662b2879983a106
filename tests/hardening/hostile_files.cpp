/*
 * Builds small image files byte by byte whose headers claim far more pixels than their data can
 * fill. Each builder writes a well-formed header with the claimed size, then a short run of pixel
 * data, so a reader gets past the header before the data runs out. The helpers at the top write
 * numbers in the byte order of the format: little-endian for BMP, GIF and TIFF, big-endian for
 * PNG.
 */
#include "tests/hardening/hostile_files.h"

#include <cstdint>

namespace rl::test {
namespace {

// Used for width and height alike: ten thousand million pixels, or 1.25 GB at one bit each.
constexpr std::uint32_t kClaimed = 100000;

void put16(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Highest byte first: 100000 becomes 00 01 86 A0.
void put32BigEndian(QByteArray& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when the bit shifted out is 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  // The length counts the data alone, while the checksum below covers the type and the data.
  put32BigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  const QByteArray typed = QByteArray(type) + data;
  chunk.append(typed);
  put32BigEndian(chunk, crc32(typed));
  return chunk;
}

// A TIFF directory entry of one value that fits the entry itself.
void PutEntry(QByteArray& out, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
              std::uint32_t value) {
  put16(out, tag);
  put16(out, type);
  put32(out, count);
  // A single short fills the first half of the four-byte field and zeros fill the rest. Otherwise
  // the field holds a long, or the file offset of values too big for it.
  if (type == 3 && count == 1) {
    put16(out, value);
    put16(out, 0);
  } else {
    put32(out, value);
  }
}

}  // namespace

QByteArray hugeBmp(int bits, int height) {
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0u;
  // Two headers and four bytes per palette colour: 62 at 1 bit, 1078 at 8 bits and 54 at 24 bits.
  const std::uint32_t offset = 14 + 40 + 4 * colours;
  const QByteArray pixels(256, '\x55');
  QByteArray out("BM");
  // This is the true file size, so only the dimensions promise more than is there.
  put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, kClaimed);
  // A negative height marks rows stored top-down; the cast keeps its two's complement bits.
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(bits));
  put32(out, 0);  // BI_RGB
  put32(out, 0);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, colours);
  put32(out, 0);
  for (std::uint32_t i = 0; i < colours; ++i) {
    // Spreads the greys evenly from 0 to 255; with two colours they are black and white.
    const char level = static_cast<char>(i * 255 / (colours - 1));
    out.append(level).append(level).append(level).append('\0');
  }
  return out + pixels;
}

// The data inflates to 4096 bytes, less than one row without interlacing, which takes 12500 bytes
// and a filter byte even at one bit per pixel.
QByteArray hugePng(int bitDepth, int colourType, bool interlaced) {
  QByteArray header;
  put32BigEndian(header, kClaimed);
  put32BigEndian(header, kClaimed);
  header.append(static_cast<char>(bitDepth));
  header.append(static_cast<char>(colourType));
  header.append('\0');  // deflate
  header.append('\0');  // adaptive filtering
  header.append(static_cast<char>(interlaced ? 1 : 0));
  QByteArray out("\x89PNG\r\n\x1A\n", 8);
  out.append(pngChunk("IHDR", header));
  if (colourType == 3) out.append(pngChunk("PLTE", QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6)));
  // qCompress prefixes the zlib stream with its length: four bytes to drop.
  out.append(pngChunk("IDAT", qCompress(QByteArray(4096, '\0')).mid(4)));
  out.append(pngChunk("IEND", {}));
  return out;
}

QByteArray hugeGif(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
  QByteArray out("GIF89a");
  put16(out, static_cast<std::uint32_t>(screenWidth));
  put16(out, static_cast<std::uint32_t>(screenHeight));
  out.append('\x80');  // a global palette of two entries
  out.append('\0');
  out.append('\0');
  out.append(QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6));
  out.append('\x2C');
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(frameWidth));
  put16(out, static_cast<std::uint32_t>(frameHeight));
  out.append('\0');
  out.append('\x02');  // LZW minimum code size
  const QByteArray data(32, '\x4C');
  // Image data comes in blocks led by their length; the zero after this one ends the list.
  out.append(static_cast<char>(data.size()));
  out.append(data);
  out.append('\0');
  out.append('\x3B');
  return out;
}

QByteArray hugeTiff(int compression, int samplesPerPixel) {
  const bool colour = samplesPerPixel == 3;
  constexpr std::uint16_t kShort = 3;
  constexpr std::uint16_t kLong = 4;
  constexpr std::uint32_t kEntries = 9;
  constexpr std::uint32_t kIfd = 8;
  // The directory starts at 8 and takes 2 + 108 + 4 bytes, so this array is at 122 and the data at
  // 130. A change in the number of entries must go into kEntries too.
  constexpr std::uint32_t kBitsArray = kIfd + 2 + 12 * kEntries + 4;
  constexpr std::uint32_t kData = kBitsArray + 8;
  // G4: every '1' bit is a row the same as the one above, so the first rows
  // decode cleanly and the data then runs out. LZW: a clear code and noise.
  const QByteArray data =
      compression == 5 ? QByteArray("\x80") + QByteArray(63, '\x21') : QByteArray(64, '\xFF');

  QByteArray out("II*\0", 4);
  put32(out, kIfd);
  put16(out, kEntries);
  PutEntry(out, 256, kLong, 1, kClaimed);
  PutEntry(out, 257, kLong, 1, kClaimed);
  // Three shorts need six bytes and do not fit the entry, so RGB stores their offset; one sample
  // stores its depth of 1 directly.
  PutEntry(out, 258, kShort, static_cast<std::uint32_t>(samplesPerPixel), colour ? kBitsArray : 1);
  PutEntry(out, 259, kShort, 1, static_cast<std::uint32_t>(compression));
  PutEntry(out, 262, kShort, 1, colour ? 2 : 0);
  PutEntry(out, 273, kLong, 1, kData);
  PutEntry(out, 277, kShort, 1, static_cast<std::uint32_t>(samplesPerPixel));
  // One strip spans the whole claimed height, so a single offset and length describe the data.
  PutEntry(out, 278, kLong, 1, kClaimed);
  PutEntry(out, 279, kLong, 1, static_cast<std::uint32_t>(data.size()));
  put32(out, 0);
  // Fills the eight bytes reserved before kData, also for one sample, so that the data offset
  // holds in both cases.
  for (int i = 0; i < 4; ++i) put16(out, 8);
  return out + data;
}

}  // namespace rl::test
