/*
 * Builds TIFF files on disk from an in-memory description and rearranges finished ones for tests.
 * writeTiffFixture sets the tags through libtiff, then writePixels cuts the contiguous scanlines
 * into strips, tiles or planes, moving single samples with getSample and putSample. directoryFirst
 * works on the bytes of such a file and puts its directory at offset 8. pixelDataStart and
 * patchTiffTag read the directory at that fixed offset, so they need the output of directoryFirst,
 * not a file as libtiff wrote it.
 */
#include "tests/imaging/tiff_fixtures.h"

#include <algorithm>
#include <cstring>

namespace rl::test {

namespace {

// Sample i (counted across the row) of a packed row.
std::uint32_t getSample(const std::uint8_t* row, std::size_t i, int bits) {
  // Samples of 16 and 32 bits are copied with memcpy because a row of bytes need not be aligned
  // for them; they stay in native byte order.
  if (bits == 32) {
    std::uint32_t v;
    std::memcpy(&v, row + 4 * i, 4);
    return v;
  }
  if (bits == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * i, 2);
    return v;
  }
  if (bits == 8) return row[i];
  // Below 8 bits the first sample sits in the highest bits of a byte. With bits = 2 and i = 5, bit
  // is 10, so the sample is in byte 1, shifted down by 8 - 2 - 2 = 4. This works for 1, 2 and 4
  // bits, where no sample crosses a byte.
  const std::size_t bit = i * static_cast<std::size_t>(bits);
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// The inverse of getSample. Samples under 8 bits are ORed in, so the row must be zeroed beforehand
// and each sample written once; v must not exceed the sample's range, or it spills into its
// neighbours.
void putSample(std::uint8_t* row, std::size_t i, int bits, std::uint32_t v) {
  if (bits == 32) {
    std::memcpy(row + 4 * i, &v, 4);
  } else if (bits == 16) {
    const auto w = static_cast<std::uint16_t>(v);
    std::memcpy(row + 2 * i, &w, 2);
  } else if (bits == 8) {
    row[i] = static_cast<std::uint8_t>(v);
  } else {
    const std::size_t bit = i * static_cast<std::size_t>(bits);
    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << (8 - bits - bit % 8)));
  }
}

// Copies a w × h block of pixels at (x0, y0) of one plane (or all samples
// when plane < 0) into out, rows of outWidth pixels; pixels past the image
// stay 0.
void copyBlock(const TiffFixture& fixture, int plane, int x0, int y0, int outWidth, int outHeight,
               std::uint8_t* out, std::size_t outLineBytes) {
  const std::size_t lineBytes = tiffLineBytes(fixture);
  // A single plane is packed as one sample per pixel in the output, while the input always keeps
  // all samples of a pixel together.
  const int perPixel = plane < 0 ? fixture.samples : 1;
  for (int r = 0; r < outHeight && y0 + r < fixture.height; ++r) {
    const std::uint8_t* in = fixture.data.data() + lineBytes * static_cast<std::size_t>(y0 + r);
    std::uint8_t* o = out + outLineBytes * static_cast<std::size_t>(r);
    for (int c = 0; c < outWidth && x0 + c < fixture.width; ++c)
      for (int s = 0; s < perPixel; ++s) {
        const int sample = plane < 0 ? s : plane;
        const std::size_t from =
            static_cast<std::size_t>(x0 + c) * static_cast<std::size_t>(fixture.samples) +
            static_cast<std::size_t>(sample);
        putSample(o, static_cast<std::size_t>(c * perPixel + s), fixture.bits,
                  getSample(in, from, fixture.bits));
      }
  }
}

// Picks the way to hand over the pixels: a raw strip, whole strips, tiles or scanlines. The tags
// must be set by then, since the tile and scanline sizes are asked of libtiff. It stops at the
// first failed write.
bool writePixels(TIFF* tif, const TiffFixture& fixture) {
  const int planes = fixture.separatePlanes ? fixture.samples : 1;
  if (fixture.photometric == PHOTOMETRIC_YCBCR && fixture.compression != COMPRESSION_JPEG) {
    // The subsampled data already has its stored layout, so it goes out unchanged as strip 0. The
    // copy is needed because libtiff takes a non-const buffer and the fixture is const.
    std::vector<std::uint8_t> strip = fixture.data;
    return TIFFWriteEncodedStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
  }
  if (fixture.compression == COMPRESSION_JBIG) {  // libtiff encodes JBIG by whole strips only
    const std::size_t lineBytes = tiffLineBytes(fixture);
    const int rows = fixture.rowsPerStrip > 0 ? fixture.rowsPerStrip : fixture.height;
    for (int y = 0; y < fixture.height; y += rows) {
      // The last strip may be shorter: 21 rows at 16 per strip give rows 0 to 15 and then 16 to
      // 20.
      std::vector<std::uint8_t> strip(
          fixture.data.begin() + static_cast<std::ptrdiff_t>(lineBytes * y),
          fixture.data.begin() + static_cast<std::ptrdiff_t>(lineBytes * std::min(y + rows, fixture.height)));
      if (TIFFWriteEncodedStrip(tif, static_cast<std::uint32_t>(y / rows), strip.data(),
                                static_cast<tmsize_t>(strip.size())) < 0)
        return false;
    }
    return true;
  }
  if (fixture.tileWidth > 0) {
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize64(tif)));
    const auto tileLine = static_cast<std::size_t>(TIFFTileRowSize64(tif));
    for (int p = 0; p < planes; ++p)
      for (int y = 0; y < fixture.height; y += fixture.tileLength)
        for (int x = 0; x < fixture.width; x += fixture.tileWidth) {
          // Clearing before each tile serves two ends: putSample only sets bits, and tiles
          // reaching past the image need zero padding. For a width of 37 and tiles of 32, the
          // second tile has 5 real columns.
          std::fill(tile.begin(), tile.end(), 0);
          copyBlock(fixture, fixture.separatePlanes ? p : -1, x, y, fixture.tileWidth, fixture.tileLength,
                    tile.data(), tileLine);
          // The index counts through all tiles of one plane before the next, so p matters only
          // with separate planes.
          const std::uint32_t index =
              TIFFComputeTile(tif, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0,
                              static_cast<std::uint16_t>(p));
          if (TIFFWriteEncodedTile(tif, index, tile.data(), static_cast<tmsize_t>(tile.size())) < 0)
            return false;
        }
    return true;
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize64(tif)) + 8);
  // Planes form the outer loop because libtiff expects the rows of a strip in sequence, and with
  // separate planes each strip belongs to one plane.
  for (int p = 0; p < planes; ++p)
    for (int y = 0; y < fixture.height; ++y) {
      std::fill(line.begin(), line.end(), 0);
      // Only one row is copied, so the line length passed here is only ever multiplied by 0 and
      // the spare bytes do no harm.
      copyBlock(fixture, fixture.separatePlanes ? p : -1, 0, y, fixture.width, 1, line.data(), line.size());
      if (TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(p)) <
          0)
        return false;
    }
  return true;
}

// Reads little-endian whatever the host. The casts to an unsigned byte stop a char such as 0x80
// from being sign-extended over the other byte.
std::uint16_t get16(const QByteArray& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1])
                                                                           << 8);
}
std::uint32_t get32(const QByteArray& b, std::size_t at) {
  return get16(b, at) | static_cast<std::uint32_t>(get16(b, at + 2)) << 16;
}
void put32(QByteArray& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[static_cast<qsizetype>(at) + i] = static_cast<char>(v >> (8 * i));
}
void put16(QByteArray& b, std::size_t at, std::uint32_t v) {
  b[static_cast<qsizetype>(at)] = static_cast<char>(v);
  b[static_cast<qsizetype>(at) + 1] = static_cast<char>(v >> 8);
}

// Size of one value of a TIFF field type. Types not listed count as 1 byte, which fits BYTE, ASCII
// and UNDEFINED.
std::size_t typeBytes(int type) {
  switch (type) {
    case TIFF_SHORT:
    case TIFF_SSHORT:
      return 2;
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_FLOAT:
    case TIFF_IFD:
      return 4;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
    case TIFF_LONG8:
      return 8;
    default:
      return 1;
  }
}

bool isPixelOffsets(int tag) { return tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS; }

}  // namespace

// Rounds up to whole bytes: 37 pixels of 1 bit take (37 + 7) / 8 = 5 bytes, 37 RGB pixels of 8
// bits take 111.
std::size_t tiffLineBytes(const TiffFixture& fixture) {
  return (static_cast<std::size_t>(fixture.width) * static_cast<std::size_t>(fixture.bits * fixture.samples) +
          7) /
         8;
}

// Sets the tags first, then writes pixels and directory. Zero or empty optional fields leave their
// tag unwritten, so a reader sees the format's default.
bool writeTiffFixture(const QString& path, const TiffFixture& fixture) {
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), fixture.bigTiff ? "w8" : "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(fixture.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(fixture.height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(fixture.bits));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(fixture.samples));
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<std::uint16_t>(fixture.sampleFormat));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(fixture.compression));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(fixture.photometric));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
               fixture.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (fixture.tileWidth > 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(fixture.tileWidth));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(fixture.tileLength));
  } else {
    TIFFSetField(
        tif, TIFFTAG_ROWSPERSTRIP,
        static_cast<std::uint32_t>(fixture.rowsPerStrip > 0 ? fixture.rowsPerStrip : fixture.height));
  }
  if (fixture.ycbcrSubsampling > 0)
    TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, static_cast<std::uint16_t>(fixture.ycbcrSubsampling),
                 static_cast<std::uint16_t>(fixture.ycbcrSubsampling));
  // These tags belong to the JPEG codec and are known to libtiff only once the compression is set,
  // so this must come after TIFFTAG_COMPRESSION. The RGB colour mode lets libtiff convert to YCbCr
  // itself, so the fixture holds plain RGB.
  if (fixture.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (fixture.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (fixture.predictor) TIFFSetField(tif, TIFFTAG_PREDICTOR, static_cast<std::uint16_t>(fixture.predictor));
  if (fixture.fillOrder) TIFFSetField(tif, TIFFTAG_FILLORDER, static_cast<std::uint16_t>(fixture.fillOrder));
  if (fixture.orientation)
    TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(fixture.orientation));
  // Here -1 means unset, because 0 is a real value: one-dimensional coding.
  if (fixture.group3Options >= 0)
    TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, static_cast<std::uint32_t>(fixture.group3Options));
  if (!fixture.extraSamples.empty())
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(fixture.extraSamples.size()),
                 fixture.extraSamples.data());
  if (!fixture.colormap.empty()) {
    // The three channels lie one after another: a 4-bit map has 48 entries, with green starting at
    // 16 and blue at 32.
    const std::size_t n = fixture.colormap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, fixture.colormap.data(), fixture.colormap.data() + n,
                 fixture.colormap.data() + 2 * n);
  }
  if (fixture.xResolution) TIFFSetField(tif, TIFFTAG_XRESOLUTION, *fixture.xResolution);
  if (fixture.yResolution) TIFFSetField(tif, TIFFTAG_YRESOLUTION, *fixture.yResolution);
  if (fixture.xResolution || fixture.yResolution)
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(fixture.resolutionUnit));
  // The directory is written only if all pixels were; the file is closed in both cases.
  const bool ok = writePixels(tif, fixture) && TIFFWriteDirectory(tif);
  TIFFClose(tif);
  return ok;
}

// Swaps the two parts behind the 8-byte header and corrects the absolute offsets in the directory.
// With the directory at 1000 in a file of 1200 bytes, the tail is 200 bytes: its own offsets drop
// by 992 and pixel offsets grow by 200, so pixels at 8 land at 208.
QByteArray directoryFirst(const QByteArray& tiff) {
  // The explicit length keeps the zero byte of the signature. BigTIFF has another version number
  // and big-endian files start with MM, so both give an empty result.
  if (tiff.size() < 8 || !tiff.startsWith(QByteArray("II*\0", 4))) return {};
  const std::uint32_t ifd = get32(tiff, 4);
  const std::size_t entries = get16(tiff, ifd);
  // The offset of the next directory follows the 2-byte count and the 12-byte entries; 0 marks the
  // last one.
  if (get32(tiff, ifd + 2 + 12 * entries) != 0) return {};  // one page only
  // The directory and the values written after it move to offset 8; the
  // pixel data moves up by their size.
  QByteArray tail = tiff.mid(ifd);
  const QByteArray pixels = tiff.mid(8, ifd - 8);
  const std::int64_t tailShift = 8 - static_cast<std::int64_t>(ifd);
  const auto pixelShift = static_cast<std::uint32_t>(tail.size());
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t at = 2 + 12 * e;
    const int tag = get16(tail, at);
    const std::uint32_t count = get32(tail, at + 4);
    // Up to 4 bytes of values sit in the entry itself; longer ones are stored elsewhere and the
    // entry holds their offset.
    const std::size_t bytes = typeBytes(get16(tail, at + 2)) * count;
    std::size_t values = at + 8;  // within tail
    if (bytes > 4) {
      // The position within tail comes from the old offset, so it must be taken before the entry
      // is rewritten. The values have to lie behind the directory.
      values = static_cast<std::size_t>(get32(tail, at + 8) - ifd);
      put32(tail, at + 8, static_cast<std::uint32_t>(get32(tail, at + 8) + tailShift));
    }
    if (isPixelOffsets(tag))
      for (std::size_t i = 0; i < count; ++i)
        put32(tail, values + 4 * i, get32(tail, values + 4 * i) + pixelShift);
  }
  QByteArray out = tiff.left(4);
  out.append(QByteArray("\x08\0\0\0", 4));
  out.append(tail);
  out.append(pixels);
  return out;
}

// Takes the smallest strip or tile offset, so their order in the file does not matter. Without
// such a tag the result is the file size.
std::uint32_t pixelDataStart(const QByteArray& tiff) {
  const std::size_t entries = get16(tiff, 8);
  std::uint32_t start = static_cast<std::uint32_t>(tiff.size());
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t at = 10 + 12 * e;
    if (!isPixelOffsets(get16(tiff, at))) continue;
    const std::uint32_t count = get32(tiff, at + 4);
    // A single offset is stored inside the entry, several are stored where the entry points.
    const std::size_t values = count > 1 ? get32(tiff, at + 8) : at + 8;
    for (std::size_t i = 0; i < count; ++i) start = std::min(start, get32(tiff, values + 4 * i));
  }
  return start;
}

bool patchTiffTag(QByteArray& tiff, int tag, std::uint32_t value) {
  const std::size_t entries = get16(tiff, 8);
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t at = 10 + 12 * e;
    if (get16(tiff, at) != tag) continue;
    // A SHORT stays one while the value fits; 70000 turns the entry into a LONG. The count is left
    // as it is, so the tag must have a single value.
    if (get16(tiff, at + 2) == TIFF_SHORT && value <= 0xFFFF) {
      put16(tiff, at + 8, value);
    } else {
      put16(tiff, at + 2, TIFF_LONG);  // a single value either way, inline
      put32(tiff, at + 8, value);
    }
    return true;
  }
  return false;
}

}  // namespace rl::test
