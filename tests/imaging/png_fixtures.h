#pragma once
// A PNG writer for tests, chunk by chunk: any colour type and bit depth,
// Adam7 or not, the five filter types in turn, the zlib stream split over
// IDAT chunks of a chosen size, extra chunks before and after the pixel
// data. Files Qt's writer does not make, and broken ones built from them.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace rl::test {

struct PngImage {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  int colourType = 0;  // 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
  bool interlaced = false;
  // Row by row, pngChannels(colourType) samples a pixel, each below 2^bitDepth.
  std::vector<std::uint16_t> samples;
  QByteArray plte;              // r, g, b triples
  QByteArray trns;              // the tRNS chunk's data, as in the file
  QByteArray chunksBeforeData;  // whole chunks put before the first IDAT
  QByteArray chunksAfterData;   // whole chunks put after the last IDAT
  int zlibLevel = 6;            // 0 stores the scanlines, byte for byte
  int idatBytes = 0;            // the most zlib bytes an IDAT chunk holds; 0: one chunk
  int scanlineBytes = -1;       // when not -1, the zlib stream ends after this many scanline bytes
};

int pngChannels(int colourType);

// A chunk: length, type, data and their CRC.
QByteArray pngChunk(const char* type, const QByteArray& data);
// The bytes of a tRNS chunk's data for gray or RGB: 16-bit values.
QByteArray pngSamples16(const std::vector<std::uint16_t>& values);

// The filtered scanlines, pass after pass when interlaced: what the zlib
// stream holds.
QByteArray pngScanlines(const PngImage& image);
QByteArray encodePng(const PngImage& image);

// Offset of the first byte of the first IDAT chunk's data; -1 if none.
qsizetype firstIdatData(const QByteArray& png);
// Offset of the chunk of the given type (its length field); -1 if none.
qsizetype chunkOffset(const QByteArray& png, const char* type);

}  // namespace rl::test
