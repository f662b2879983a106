/*
 * Builds PNG files in memory from a PngImage. encodePng writes the signature and IHDR, then the
 * caller's own chunks, PLTE and tRNS, deflates the bytes from pngScanlines and cuts them into IDAT
 * chunks. pngScanlines walks the Adam7 passes, or one pass over the whole image, packing a row
 * with packRow and then filtering it with filterRow. The image is not checked against the format,
 * so a caller can describe an invalid file. chunkOffset and firstIdatData find places in a
 * finished file for cutting or damaging it.
 */
#include "tests/imaging/png_fixtures.h"

#include <zlib.h>

#include <QtEndian>
#include <array>
#include <cstdlib>
#include <cstring>

namespace rl::test {

namespace {

struct Pass {
  int x0, y0, dx, dy;
};
// Start and step of each pass. Together they cover each pixel of an 8x8 block once: {1, 0, 2, 2}
// takes the odd columns of the even rows.
constexpr std::array<Pass, 7> kAdam7 = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

void putBe32(QByteArray& out, std::uint32_t v) {
  char bytes[4];
  qToBigEndian(v, bytes);
  out.append(bytes, 4);
}

// The pixels at xs of row y, packed as the file stores them.
QByteArray packRow(const PngImage& image, int y, const std::vector<int>& xs) {
  const int channels = pngChannels(image.colourType);
  QByteArray row;
  if (image.bitDepth < 8) {
    row.fill('\0', static_cast<qsizetype>((xs.size() * image.bitDepth + 7) / 8));
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const std::uint16_t v = image.samples[static_cast<std::size_t>(y * image.width + xs[k])];
      const std::size_t bit = k * image.bitDepth;
      // The leftmost pixel takes the highest bits: at depth 2, k = 5 starts at bit 10, so byte 1,
      // shifted by 8 - 2 - 2 = 4. A sample of 2^bitDepth or more would spill into its neighbour.
      row[static_cast<qsizetype>(bit / 8)] =
          static_cast<char>(row[static_cast<qsizetype>(bit / 8)] | (v << (8 - image.bitDepth - bit % 8)));
    }
    return row;
  }
  for (const int x : xs)
    for (int c = 0; c < channels; ++c) {
      const std::uint16_t v = image.samples[static_cast<std::size_t>((y * image.width + x) * channels + c)];
      if (image.bitDepth == 16) row.append(static_cast<char>(v >> 8));
      row.append(static_cast<char>(v & 0xFF));
    }
  return row;
}

int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // On a tie a wins over b and b over c; a decoder has to choose in the same order to undo the
  // filter.
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The filter byte and the row filtered against prev (both unfiltered).
QByteArray filterRow(const QByteArray& row, const QByteArray& prev, int filter, int bpp) {
  QByteArray out(1, static_cast<char>(filter));
  for (qsizetype i = 0; i < row.size(); ++i) {
    const int x = static_cast<std::uint8_t>(row[i]);
    const int a = i >= bpp ? static_cast<std::uint8_t>(row[i - bpp]) : 0;
    const int b = static_cast<std::uint8_t>(prev[i]);
    const int c = i >= bpp ? static_cast<std::uint8_t>(prev[i - bpp]) : 0;
    const int predicted = filter == 1   ? a
                          : filter == 2 ? b
                          : filter == 3 ? (a + b) / 2
                          : filter == 4 ? paeth(a, b, c)
                                        : 0;
    // The difference is kept modulo 256: 5 - 250 = -245 is stored as 11, and 250 + 11 = 261 gives
    // 5 again.
    out.append(static_cast<char>((x - predicted) & 0xFF));
  }
  return out;
}

}  // namespace

int pngChannels(int colourType) {
  switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  putBe32(chunk, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so those two are joined first.
  const QByteArray body = QByteArray(type, 4) + data;
  chunk.append(body);
  putBe32(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                                  static_cast<uInt>(body.size()))));
  return chunk;
}

QByteArray pngSamples16(const std::vector<std::uint16_t>& values) {
  QByteArray out;
  for (const std::uint16_t v : values) {
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
  }
  return out;
}

QByteArray pngScanlines(const PngImage& image) {
  // Filters look back a whole pixel, but at least one byte: 1-bit gray gives 1 / 8 = 0 and so 1,
  // 16-bit RGB gives 6.
  const int bpp = std::max(1, pngChannels(image.colourType) * image.bitDepth / 8);
  const std::vector<Pass> passes =
      image.interlaced ? std::vector<Pass>(kAdam7.begin(), kAdam7.end()) : std::vector<Pass>{{0, 0, 1, 1}};
  QByteArray out;
  int filter = 0;
  for (const Pass& pass : passes) {
    std::vector<int> xs;
    for (int x = pass.x0; x < image.width; x += pass.dx) xs.push_back(x);
    // A pass without columns adds nothing, not even filter bytes, as with the second pass of an
    // image 4 pixels wide.
    if (xs.empty()) continue;
    // Starts empty in each pass, so that a pass's first row is filtered against zeros; filter, in
    // contrast, runs on from pass to pass.
    QByteArray prev;
    for (int y = pass.y0; y < image.height; y += pass.dy) {
      const QByteArray row = packRow(image, y, xs);
      if (prev.isEmpty()) prev.fill('\0', row.size());
      out.append(filterRow(row, prev, filter, bpp));
      filter = (filter + 1) % 5;
      prev = row;
    }
  }
  return out;
}

QByteArray encodePng(const PngImage& image) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  putBe32(ihdr, static_cast<std::uint32_t>(image.width));
  putBe32(ihdr, static_cast<std::uint32_t>(image.height));
  ihdr.append(static_cast<char>(image.bitDepth));
  ihdr.append(static_cast<char>(image.colourType));
  ihdr.append('\0');
  ihdr.append('\0');
  ihdr.append(image.interlaced ? '\1' : '\0');
  png.append(pngChunk("IHDR", ihdr));
  png.append(image.chunksBeforeData);
  if (!image.plte.isEmpty()) png.append(pngChunk("PLTE", image.plte));
  if (!image.trns.isEmpty()) png.append(pngChunk("tRNS", image.trns));

  QByteArray raw = pngScanlines(image);
  // Cut before compressing, so the zlib stream itself is whole, checksum included, and merely
  // holds too few bytes.
  if (image.scanlineBytes >= 0) raw.truncate(image.scanlineBytes);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  QByteArray zlib(static_cast<qsizetype>(size), '\0');
  compress2(reinterpret_cast<Bytef*>(zlib.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
            static_cast<uLong>(raw.size()), image.zlibLevel);
  zlib.truncate(static_cast<qsizetype>(size));
  const qsizetype step = image.idatBytes > 0 ? image.idatBytes : zlib.size();
  for (qsizetype at = 0; at < zlib.size(); at += step) png.append(pngChunk("IDAT", zlib.mid(at, step)));

  png.append(image.chunksAfterData);
  png.append(pngChunk("IEND", {}));
  return png;
}

qsizetype chunkOffset(const QByteArray& png, const char* type) {
  qsizetype at = 8;
  while (at + 8 <= png.size()) {
    if (std::memcmp(png.constData() + at + 4, type, 4) == 0) return at;
    // Length, type and CRC take 12 bytes besides the data: IHDR at 8 with 13 data bytes puts the
    // next chunk at 33.
    at += 12 + qFromBigEndian<std::uint32_t>(png.constData() + at);
  }
  return -1;
}

qsizetype firstIdatData(const QByteArray& png) {
  const qsizetype at = chunkOffset(png, "IDAT");
  return at < 0 ? -1 : at + 8;
}

}  // namespace rl::test
