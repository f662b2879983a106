/*
 * Turns images decoded by Qt into StoredImage. loadImageFile reads an image and hands it to
 * compactImage, which takes the resolution, picks a layout from the Qt format, then fills a
 * palette or converts the pixels. Bilevel, indexed and 8-bit gray images keep their pixel data,
 * 16-bit gray is reduced to bytes, and the rest goes through wideToRgb888 or narrowToRgb888. A
 * failed read or conversion travels back as a null image and ends as a null pointer.
 */
#include "tests/imaging/qt_reference.h"

#include <QColor>
#include <QImageReader>
#include <QRgba64>
#include <new>

#include "imaging/compact_pixels.h"
#include "imaging/kit/measure.h"

namespace rl {

namespace {

void fillPalette(StoredImage& image, const QList<QRgb>& table) {
  // Entries past the end of a short table stay at the default Rgb, and paletteIsGray reads those
  // too. A table longer than 256 is cut off.
  image.palette.fill(Rgb{});
  const int n = std::min<int>(static_cast<int>(table.size()), 256);
  for (int i = 0; i < n; ++i) image.palette[i] = rgbOverWhite(table[i]);
}

bool paletteIsGray(const StoredImage& image) {
  for (const Rgb& c : image.palette)
    if (!isGray(c)) return false;
  return true;
}

bool isWide(QImage::Format f) {
  // Formats whose channels hold 16 bits or more; those with 10-bit channels give false and take
  // the route of narrowToRgb888.
  switch (f) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
      return true;
    default:
      return false;
  }
}

// Writes the 24-bit form of src row by row through pixelFn(srcRow, x, out).
template <typename SrcPixel, typename Fn>
QImage toRgb888(const QImage& src, Fn pixelFn) {
  QImage out(src.size(), QImage::Format_RGB888);
  if (out.isNull()) return out;
  const int w = src.width();
  // Each row is fetched by its scan line because Qt pads rows to 4 bytes: at width 5 an output row
  // fills 15 bytes but takes 16.
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const SrcPixel*>(src.constScanLine(y));
    uchar* o = out.scanLine(y);
    for (int x = 0; x < w; ++x, o += 3) pixelFn(in[x], o);
  }
  return out;
}

QImage wideToRgb888(QImage src) {
  // These three formats are read directly as QRgba64; the floating-point ones are converted first.
  // RGBX64 has its alpha fixed at 65535, so it can take the straight-alpha path.
  if (src.format() != QImage::Format_RGBA64_Premultiplied && src.format() != QImage::Format_RGBX64 &&
      src.format() != QImage::Format_RGBA64)
    src.convertTo(QImage::Format_RGBA64);
  if (src.isNull()) return {};
  if (src.format() == QImage::Format_RGBA64_Premultiplied)
    return toRgb888<QRgba64>(src, [](QRgba64 p, uchar* o) {
      o[0] = premultipliedOverWhite16(p.red(), p.alpha());
      o[1] = premultipliedOverWhite16(p.green(), p.alpha());
      o[2] = premultipliedOverWhite16(p.blue(), p.alpha());
    });
  return toRgb888<QRgba64>(src, [](QRgba64 p, uchar* o) {
    o[0] = overWhite16(p.red(), p.alpha());
    o[1] = overWhite16(p.green(), p.alpha());
    o[2] = overWhite16(p.blue(), p.alpha());
  });
}

QImage narrowToRgb888(QImage src) {
  switch (src.format()) {
    case QImage::Format_RGB32:
      return toRgb888<QRgb>(src, [](QRgb p, uchar* o) {
        o[0] = static_cast<uchar>(qRed(p));
        o[1] = static_cast<uchar>(qGreen(p));
        o[2] = static_cast<uchar>(qBlue(p));
      });
    case QImage::Format_ARGB32_Premultiplied:
      return toRgb888<QRgb>(src, [](QRgb p, uchar* o) {
        const auto a = static_cast<std::uint32_t>(qAlpha(p));
        o[0] = premultipliedOverWhite8(qRed(p), a);
        o[1] = premultipliedOverWhite8(qGreen(p), a);
        o[2] = premultipliedOverWhite8(qBlue(p), a);
      });
    case QImage::Format_RGB888:
      return src;
    default:
      break;
  }
  // RGB888 has no alpha, so only formats without it may go straight there. The rest pass through
  // ARGB32, which keeps the alpha for the blend with white below.
  if (!src.hasAlphaChannel()) return src.convertToFormat(QImage::Format_RGB888);
  if (src.format() != QImage::Format_ARGB32) src.convertTo(QImage::Format_ARGB32);
  if (src.isNull()) return {};
  return toRgb888<QRgb>(src, [](QRgb p, uchar* o) {
    const auto a = static_cast<std::uint32_t>(qAlpha(p));
    o[0] = overWhite8(qRed(p), a);
    o[1] = overWhite8(qGreen(p), a);
    o[2] = overWhite8(qBlue(p), a);
  });
}

QImage gray16ToGray8(const QImage& src) {
  QImage out(src.size(), QImage::Format_Grayscale8);
  if (out.isNull()) return out;
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const quint16*>(src.constScanLine(y));
    uchar* o = out.scanLine(y);
    for (int x = 0; x < src.width(); ++x) o[x] = reduce16(in[x]);
  }
  return out;
}

// Dots per metre the file gave, or 0: an image without a resolution keeps
// Qt's default, which follows the screen and so means nothing here.
int fileDotsPerMeter(int dotsPerMeter) {
  // Taken once, on the first call, from a fresh image that no file has touched.
  static const int qtDefault = QImage(1, 1, QImage::Format_Mono).dotsPerMeterX();
  return dotsPerMeter == qtDefault ? 0 : dotsPerMeter;
}

}  // namespace

Rgb rgbOverWhite(unsigned argb) {
  const auto a = static_cast<std::uint32_t>(qAlpha(argb));
  return {overWhite8(qRed(argb), a), overWhite8(qGreen(argb), a), overWhite8(qBlue(argb), a)};
}

std::unique_ptr<StoredImage> compactImage(QImage decoded) {
  if (decoded.isNull()) return nullptr;
  std::unique_ptr<StoredImage> image(new (std::nothrow) StoredImage);
  if (!image) return nullptr;
  // Read before the pixels are moved or converted, since toRgb888 and gray16ToGray8 build new
  // images without copying the resolution.
  image->dpiX = dpiFromDotsPerMeter(fileDotsPerMeter(decoded.dotsPerMeterX()));
  image->dpiY = dpiFromDotsPerMeter(fileDotsPerMeter(decoded.dotsPerMeterY()));
  const QImage::Format format = decoded.format();
  if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
    image->layout = format == QImage::Format_Mono ? PixelLayout::BilevelMsb : PixelLayout::BilevelLsb;
    fillPalette(*image, decoded.colorTable());
    image->pixels = std::move(decoded);
  } else if (format == QImage::Format_Indexed8) {
    image->layout = PixelLayout::Byte;
    fillPalette(*image, decoded.colorTable());
    image->pixels = std::move(decoded);
  } else if (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16) {
    image->layout = PixelLayout::Byte;
    // An identity palette lets gray share the Byte layout with indexed images: byte 200 looks up
    // {200, 200, 200}.
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      image->palette[i] = {v, v, v};
    }
    image->pixels = format == QImage::Format_Grayscale8 ? std::move(decoded) : gray16ToGray8(decoded);
  } else {
    image->layout = PixelLayout::Rgb24;
    image->pixels = isWide(format) ? wideToRgb888(std::move(decoded)) : narrowToRgb888(std::move(decoded));
  }
  if (image->pixels.isNull()) return nullptr;
  // Judged by the palette, not the pixels: one coloured entry makes this false even if no pixel
  // uses it, and Rgb24 gives false even for a gray picture.
  image->grayOnly = image->layout != PixelLayout::Rgb24 && paletteIsGray(*image);
  return image;
}

std::unique_ptr<StoredImage> loadImageFile(const QString& fileName, bool upright) {
  QImageReader reader(fileName);
  // Must come before read, so that the content and not the file extension picks the format.
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(upright);
  QImage decoded;
  if (!reader.read(&decoded)) return nullptr;
  return compactImage(std::move(decoded));
}

}  // namespace rl
