#pragma once
// TIFF test files in the layouts libtiff can write: strips or tiles,
// contiguous or separate planes, any compression, predictor, fill order,
// orientation, extra samples, BigTIFF; and classic files rearranged with the
// directory before the pixel data, so that cutting one short cuts its pixels.
#include <tiffio.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace rl::test {

struct TiffFixture {
  int width = 0;
  int height = 0;
  int bits = 8;
  int samples = 1;
  int photometric = PHOTOMETRIC_MINISBLACK;
  int compression = COMPRESSION_NONE;
  int sampleFormat = SAMPLEFORMAT_UINT;
  // Contiguous scanlines of (width · bits · samples + 7) / 8 bytes, 16-bit
  // samples in native byte order; RGB for YCbCr JPEG. For YCbCr without
  // JPEG: the subsampled data of the single strip as it is stored.
  std::vector<std::uint8_t> data;
  std::vector<std::uint16_t> colormap;      // red, green, blue: 2^bits each
  std::vector<std::uint16_t> extraSamples;  // EXTRASAMPLE_* of the last samples
  bool separatePlanes = false;
  int rowsPerStrip = 0;  // 0: one strip
  int tileWidth = 0;     // tiled when both are set
  int tileLength = 0;
  int predictor = 0;
  int fillOrder = 0;
  int orientation = 0;
  int group3Options = -1;
  int ycbcrSubsampling = 0;  // horizontal and vertical, for YCbCr
  bool bigTiff = false;
  std::optional<float> xResolution;
  std::optional<float> yResolution;
  int resolutionUnit = RESUNIT_INCH;
};

// Bytes of one scanline of fixture.data.
std::size_t tiffLineBytes(const TiffFixture& fixture);

// Writes the fixture as a one-page file; false on a libtiff failure.
bool writeTiffFixture(const QString& path, const TiffFixture& fixture);

// A classic little-endian single-page file as libtiff writes it (pixel data,
// then the directory) with the directory and its values moved to the front.
// Empty when the file is not of that kind.
QByteArray directoryFirst(const QByteArray& tiff);

// The offset of the pixel data in a directoryFirst() file.
std::uint32_t pixelDataStart(const QByteArray& directoryFirstTiff);

// Sets the single value of a SHORT or LONG tag of a directoryFirst() file,
// widening a SHORT to LONG for values above 65535; false when the tag is not
// there.
bool patchTiffTag(QByteArray& directoryFirstTiff, int tag, std::uint32_t value);

}  // namespace rl::test
