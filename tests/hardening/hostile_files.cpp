#include "tests/hardening/hostile_files.h"

#include <cstdint>

namespace rl::test {
namespace {

constexpr std::uint32_t kClaimed = 100000;

void Put16(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(QByteArray& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void Put32BigEndian(QByteArray& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

std::uint32_t Crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  Put32BigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  const QByteArray typed = QByteArray(type) + data;
  chunk.append(typed);
  Put32BigEndian(chunk, Crc32(typed));
  return chunk;
}

// A TIFF directory entry of one value that fits the entry itself.
void PutEntry(QByteArray& out, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
              std::uint32_t value) {
  Put16(out, tag);
  Put16(out, type);
  Put32(out, count);
  if (type == 3 && count == 1) {
    Put16(out, value);
    Put16(out, 0);
  } else {
    Put32(out, value);
  }
}

}  // namespace

QByteArray HugeBmp(int bits, int height) {
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0u;
  const std::uint32_t offset = 14 + 40 + 4 * colours;
  const QByteArray pixels(256, '\x55');
  QByteArray out("BM");
  Put32(out, offset + static_cast<std::uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, kClaimed);
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, 0);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, colours);
  Put32(out, 0);
  for (std::uint32_t i = 0; i < colours; ++i) {
    const char level = static_cast<char>(i * 255 / (colours - 1));
    out.append(level).append(level).append(level).append('\0');
  }
  return out + pixels;
}

QByteArray HugePng(int bitDepth, int colourType, bool interlaced) {
  QByteArray header;
  Put32BigEndian(header, kClaimed);
  Put32BigEndian(header, kClaimed);
  header.append(static_cast<char>(bitDepth));
  header.append(static_cast<char>(colourType));
  header.append('\0');  // deflate
  header.append('\0');  // adaptive filtering
  header.append(static_cast<char>(interlaced ? 1 : 0));
  QByteArray out("\x89PNG\r\n\x1A\n", 8);
  out.append(PngChunk("IHDR", header));
  if (colourType == 3) out.append(PngChunk("PLTE", QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6)));
  // qCompress prefixes the zlib stream with its length: four bytes to drop.
  out.append(PngChunk("IDAT", qCompress(QByteArray(4096, '\0')).mid(4)));
  out.append(PngChunk("IEND", {}));
  return out;
}

QByteArray HugeGif(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
  QByteArray out("GIF89a");
  Put16(out, static_cast<std::uint32_t>(screenWidth));
  Put16(out, static_cast<std::uint32_t>(screenHeight));
  out.append('\x80');  // a global palette of two entries
  out.append('\0');
  out.append('\0');
  out.append(QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6));
  out.append('\x2C');
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(frameWidth));
  Put16(out, static_cast<std::uint32_t>(frameHeight));
  out.append('\0');
  out.append('\x02');  // LZW minimum code size
  const QByteArray data(32, '\x4C');
  out.append(static_cast<char>(data.size()));
  out.append(data);
  out.append('\0');
  out.append('\x3B');
  return out;
}

QByteArray HugeTiff(int compression, int samplesPerPixel) {
  const bool colour = samplesPerPixel == 3;
  constexpr std::uint16_t kShort = 3;
  constexpr std::uint16_t kLong = 4;
  constexpr std::uint32_t kEntries = 9;
  constexpr std::uint32_t kIfd = 8;
  constexpr std::uint32_t kBitsArray = kIfd + 2 + 12 * kEntries + 4;
  constexpr std::uint32_t kData = kBitsArray + 8;
  // G4: every '1' bit is a row the same as the one above, so the first rows
  // decode cleanly and the data then runs out. LZW: a clear code and noise.
  const QByteArray data =
      compression == 5 ? QByteArray("\x80") + QByteArray(63, '\x21') : QByteArray(64, '\xFF');

  QByteArray out("II*\0", 4);
  Put32(out, kIfd);
  Put16(out, kEntries);
  PutEntry(out, 256, kLong, 1, kClaimed);
  PutEntry(out, 257, kLong, 1, kClaimed);
  PutEntry(out, 258, kShort, static_cast<std::uint32_t>(samplesPerPixel), colour ? kBitsArray : 1);
  PutEntry(out, 259, kShort, 1, static_cast<std::uint32_t>(compression));
  PutEntry(out, 262, kShort, 1, colour ? 2 : 0);
  PutEntry(out, 273, kLong, 1, kData);
  PutEntry(out, 277, kShort, 1, static_cast<std::uint32_t>(samplesPerPixel));
  PutEntry(out, 278, kLong, 1, kClaimed);
  PutEntry(out, 279, kLong, 1, static_cast<std::uint32_t>(data.size()));
  Put32(out, 0);
  for (int i = 0; i < 4; ++i) Put16(out, 8);
  return out + data;
}

}  // namespace rl::test
