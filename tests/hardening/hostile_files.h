#pragma once
// Hand-made image files whose headers claim 100000 x 100000 pixels (GIF, whose
// sizes are 16 bits, 65535) but which carry only a few bytes of pixel data:
// a loader that trusts the header allocates or fills gigabytes.
#include <QByteArray>

namespace rl::test {

// BITMAPINFOHEADER, uncompressed, bits 1, 8 or 24; negative heights are top-down.
QByteArray hugeBmp(int bits, int height = 100000);

// Signature, IHDR with a valid CRC, one IDAT holding a short valid zlib
// stream, IEND. colourType as in the IHDR (0 grey, 2 RGB, 3 palette).
QByteArray hugePng(int bitDepth, int colourType, bool interlaced);

// GIF89a with a two-colour palette: the logical screen and the first image's
// descriptor take the given sizes; one short block of LZW data follows.
QByteArray hugeGif(int screenWidth, int screenHeight, int frameWidth, int frameHeight);

// Little-endian TIFF, one strip of 100000 rows holding 64 bytes: compression
// 1 (none), 4 (G4) or 5 (LZW), 1 sample of 1 bit or 3 of 8 bits.
QByteArray hugeTiff(int compression, int samplesPerPixel);

}  // namespace rl::test
