/*
 * Builds small TIFF, GIF and BMP images from raw samples or palette indices. TIFF pages go through
 * libtiff straight to a file, while the GIF and BMP writers lay out the bytes by hand and return
 * them, ready for writeFile to put on disk. The hand-written formats share the little-endian
 * helpers put16 and put32. Callers must supply pixel and palette data of the full size, since the
 * writers derive their offsets from the dimensions and do not check the lengths.
 */
#include "tests/imaging/fixture_writers.h"

#include <tiffio.h>

#include <QFile>

namespace rl::test {

TiffPage tiffPage(int width, int height, int bitsPerSample, int samplesPerPixel, int photometric,
                  int compression) {
  TiffPage page;
  page.width = width;
  page.height = height;
  page.bitsPerSample = bitsPerSample;
  page.samplesPerPixel = samplesPerPixel;
  page.photometric = photometric;
  page.compression = compression;
  return page;
}

// Each page goes through the same order: its tags, its scanlines, then TIFFWriteDirectory, which
// closes the page and starts the next. After a failed write the remaining scanlines are skipped,
// but the file is still closed.
bool writeTiff(const QString& path, const std::vector<TiffPage>& pages) {
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  if (!tif) return false;
  bool ok = true;
  for (const TiffPage& page : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(page.bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(page.samplesPerPixel));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(page.photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(page.compression));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
    // This tag belongs to the fax codec, so libtiff knows it only after the compression has been
    // set.
    if (page.compression == COMPRESSION_CCITTFAX3)
      TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    // libtiff takes three separate arrays. For 4-bit pixels the colormap has 48 entries, so n is
    // 16, green starts at 16 and blue at 32.
    if (!page.colormap.empty()) {
      const std::size_t n = page.colormap.size() / 3;
      TIFFSetField(tif, TIFFTAG_COLORMAP, page.colormap.data(), page.colormap.data() + n,
                   page.colormap.data() + 2 * n);
    }
    // Without an x resolution no resolution tag is written, even if y has one; a missing y
    // resolution takes the x value.
    if (page.xResolution) {
      TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(*page.xResolution));
      TIFFSetField(tif, TIFFTAG_YRESOLUTION,
                   static_cast<float>(page.yResolution.value_or(*page.xResolution)));
      TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(page.resolutionUnit));
    }
    if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // Rows are padded to whole bytes: 13 pixels of 1 bit and one sample give (13 + 7) / 8 = 2
    // bytes.
    const std::size_t stride =
        (static_cast<std::size_t>(page.width) * page.bitsPerSample * page.samplesPerPixel + 7) / 8;
    std::vector<std::uint8_t> line(stride);
    for (int y = 0; y < page.height && ok; ++y) {
      // TIFFWriteScanline takes a mutable buffer, so each row is copied out of the const page
      // first.
      std::copy_n(page.data.begin() + static_cast<std::ptrdiff_t>(stride * y), stride, line.begin());
      ok = TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return ok;
}

namespace {

void put16(QByteArray& out, unsigned v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}
void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// LZW data that never grows past the first code width: a clear code before
// every run of literals short enough to keep the decoder's table small.
QByteArray lzwLiterals(const std::vector<std::uint8_t>& indices, int minCodeSize) {
  // After a clear code the first literal adds no table entry and each later one adds one. A run of
  // clear - 3 literals therefore leaves the next free code at 2 · clear - 2, just short of the
  // point where codes widen. For a code size of 2 this means one literal per clear code, for 8 it
  // means 253. Indices must stay below clear, or they would be read as control codes.
  const unsigned clear = 1u << minCodeSize;
  const int width = minCodeSize + 1;
  const unsigned perClear = clear - 3;
  QByteArray bytes;
  std::uint32_t acc = 0;
  int bits = 0;
  // Codes are packed from the lowest bit up. With 3-bit codes, clear (4) then index 1 give 4 | 1
  // << 3 = 12 in six bits; the third code completes the first byte.
  auto putCode = [&](unsigned code) {
    acc |= code << bits;
    bits += width;
    while (bits >= 8) {
      bytes.append(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (i % perClear == 0) putCode(clear);
    putCode(indices[i]);
  }
  putCode(clear + 1);
  // The last bits still need a byte of their own; its unused high bits stay zero.
  if (bits > 0) bytes.append(static_cast<char>(acc & 0xFF));
  return bytes;
}

}  // namespace

// The first frame sets the screen size, so frames must not be empty. The palette is written
// unpadded while the header states a power of two, so it needs exactly 2^n entries, at least two.
QByteArray makeGif(const std::vector<std::uint8_t>& palette, const std::vector<GifFrame>& frames) {
  const int entries = static_cast<int>(palette.size() / 3);
  int sizeBits = 1;
  while ((1 << sizeBits) < entries) ++sizeBits;
  QByteArray out("GIF89a");
  put16(out, static_cast<unsigned>(frames.front().width));
  put16(out, static_cast<unsigned>(frames.front().height));
  // Global table present, 8 bits of colour resolution, and the table size as an exponent less one:
  // four entries give sizeBits 2 and the byte 0xF1.
  out.append(static_cast<char>(0x80 | 0x70 | (sizeBits - 1)));
  out.append('\0');
  out.append('\0');
  out.append(reinterpret_cast<const char*>(palette.data()), static_cast<qsizetype>(palette.size()));
  // GIF has no code size below 2, even for two colours, and lzwLiterals would wrap around in clear
  // - 3.
  const int minCodeSize = std::max(2, sizeBits);
  for (const GifFrame& frame : frames) {
    out.append("\x21\xF9\x04", 3);
    out.append(static_cast<char>(frame.transparentIndex >= 0 ? 0x01 : 0x00));
    put16(out, 10);
    out.append(static_cast<char>(frame.transparentIndex >= 0 ? frame.transparentIndex : 0));
    out.append('\0');
    out.append('\x2C');
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(frame.width));
    put16(out, static_cast<unsigned>(frame.height));
    out.append('\0');
    out.append(static_cast<char>(minCodeSize));
    const QByteArray data = lzwLiterals(frame.indices, minCodeSize);
    // A sub-block's length is a single byte, so data is split at 255; the zero length after the
    // loop ends the chain.
    for (qsizetype at = 0; at < data.size(); at += 255) {
      const QByteArray block = data.mid(at, 255);
      out.append(static_cast<char>(block.size()));
      out.append(block);
    }
    out.append('\0');
  }
  out.append('\x3B');
  return out;
}

QByteArray makeBmp(int width, int height, int bits, const std::vector<std::uint8_t>& pixels,
                   const std::vector<std::uint8_t>& palette) {
  // Rows are padded to 4 bytes: 9 pixels of 4 bits are 36 bits, which take 8 bytes.
  const int stride = (width * bits + 31) / 32 * 4;
  const auto offset = static_cast<std::uint32_t>(14 + 40 + palette.size());
  QByteArray out("BM");
  put32(out, offset + static_cast<std::uint32_t>(stride * height));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);
  put16(out, static_cast<unsigned>(bits));
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(stride * height));
  put32(out, 2835);
  put32(out, 2835);
  put32(out, static_cast<std::uint32_t>(palette.size() / 4));
  put32(out, 0);
  out.append(reinterpret_cast<const char*>(palette.data()), static_cast<qsizetype>(palette.size()));
  for (int y = height - 1; y >= 0; --y) {  // bottom-up
    QByteArray row(stride, '\0');
    // Two pixels share a byte, the even x in the high half, so indices must be below 16.
    if (bits == 4) {
      for (int x = 0; x < width; ++x)
        row[x / 2] = static_cast<char>(row[x / 2] | (pixels[y * width + x] << (x % 2 ? 0 : 4)));
    } else {
      // This branch is for 32 bits alone, where width · 4 equals the stride and the row needs no
      // padding.
      for (int i = 0; i < width * 4; ++i) row[i] = static_cast<char>(pixels[y * width * 4 + i]);
    }
    out.append(row);
  }
  return out;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as failure, as the number of bytes written must match.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace rl::test
