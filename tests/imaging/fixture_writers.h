#pragma once
// Writers for small test images in the forms Qt's own writers do not make:
// TIFF with a chosen compression and photometric (through libtiff), GIF with
// several frames and transparency, BMP at 4 and 32 bits.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace rl::test {

struct TiffPage {
  int width = 0;
  int height = 0;
  int bitsPerSample = 8;
  int samplesPerPixel = 1;
  int photometric = 1;  // PHOTOMETRIC_*
  int compression = 1;  // COMPRESSION_*
  // Scanlines packed as libtiff expects, (width · bits · samples + 7) / 8 bytes each.
  std::vector<std::uint8_t> data;
  // Palette images: 3 · 2^bits entries, red then green then blue.
  std::vector<std::uint16_t> colormap;
  std::optional<double> xResolution;
  std::optional<double> yResolution;
  int resolutionUnit = 2;  // RESUNIT_INCH
};

TiffPage tiffPage(int width, int height, int bitsPerSample, int samplesPerPixel, int photometric,
                  int compression);

// Writes all pages; false on a libtiff failure.
bool writeTiff(const QString& path, const std::vector<TiffPage>& pages);

struct GifFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width · height palette indices
  int transparentIndex = -1;
};

// A GIF with a global palette (r, g, b bytes, 2^n entries) and the frames.
QByteArray makeGif(const std::vector<std::uint8_t>& palette, const std::vector<GifFrame>& frames);

// An uncompressed BMP (BITMAPINFOHEADER) of 4 or 32 bits per pixel: for 4
// bits `pixels` are palette indices and `palette` holds b, g, r, 0 quads; for
// 32 bits `pixels` are b, g, r, x bytes per pixel.
QByteArray makeBmp(int width, int height, int bits, const std::vector<std::uint8_t>& pixels,
                   const std::vector<std::uint8_t>& palette = {});

bool writeFile(const QString& path, const QByteArray& bytes);

}  // namespace rl::test
