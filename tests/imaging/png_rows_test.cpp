// The PNG decoder against the format's definition and against what Qt's
// reader made of the same files.
#include "imaging/png_rows.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "imaging/compact_pixels.h"
#include "tests/imaging/qt_reference.h"
#include "imaging/measure.h"
#include "tests/imaging/png_fixtures.h"

namespace rl {
namespace {

using test::PngImage;

constexpr Rgb kWhite{255, 255, 255};

// What a source gave before it ran out or threw.
struct Outcome {
  RasterInfo info;
  std::vector<std::vector<std::uint8_t>> rows;
  std::optional<ImageError> error;
};

Outcome readAll(const std::string& path) {
  Outcome out;
  std::unique_ptr<RowSource> source;
  try {
    source = openPngRows(path);
  } catch (const ImageError& e) {
    out.error = e;
    return out;
  }
  out.info = source->info();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(out.info)));
  try {
    for (std::int32_t y = 0; y < out.info.height; ++y) {
      source->readRow(row.data());
      out.rows.push_back(row);
    }
  } catch (const ImageError& e) {
    out.error = e;
  }
  return out;
}

Rgb colourAt(const RasterInfo& info, const std::vector<std::uint8_t>& row, int x) {
  switch (info.format) {
    case RowFormat::Bilevel:
      return info.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case RowFormat::Indexed8:
      return info.palette[row[x]];
    case RowFormat::Rgb24:
      return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  return {};
}

std::string rgbText(Rgb c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class PngFiles : public ::testing::Test {
 protected:
  std::string write(const QByteArray& bytes, const char* name = "image.png") {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path.toStdString();
  }
  QTemporaryDir dir_;
};

// Sample values over the whole range with the extremes and their neighbours
// (so alpha 0, 255 and in between, white and near-white).
std::vector<std::uint16_t> samplesFor(int width, int height, int colourType, int depth) {
  const int channels = test::pngChannels(colourType);
  const std::uint32_t top = (1u << depth) - 1;
  const std::uint32_t special[] = {0, top, top - 1, top / 2 + 1, 1};
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const auto spread = (static_cast<std::uint32_t>(x) * 2654435761u +
                             static_cast<std::uint32_t>(y) * 40503u + static_cast<std::uint32_t>(c) * 977u) >>
                            7;
        samples.push_back(static_cast<std::uint16_t>((x + 3 * y + c) % 3 ? spread % (top + 1)
                                                                         : special[(x * 7 + y + c) % 5]));
      }
  return samples;
}

std::uint16_t trnsValue(const QByteArray& trns, int i) {
  return qFromBigEndian<std::uint16_t>(trns.constData() + 2 * i);
}

// The colour the PNG definition gives pixel (x, y), over white.
Rgb definedColour(const PngImage& image, int x, int y) {
  const int channels = test::pngChannels(image.colourType);
  const auto s = [&](int c) {
    return image.samples[static_cast<std::size_t>((y * image.width + x) * channels + c)];
  };
  const bool wide = image.bitDepth == 16;
  const auto level = [&](std::uint32_t v) {
    return wide ? reduce16(v) : static_cast<std::uint8_t>(v * 255 / ((1u << image.bitDepth) - 1));
  };
  const auto over = [&](std::uint32_t c, std::uint32_t a) {
    return wide ? overWhite16(c, a) : overWhite8(c, a);
  };
  switch (image.colourType) {
    case 0: {
      if (!image.trns.isEmpty() && s(0) == trnsValue(image.trns, 0)) return kWhite;
      const std::uint8_t v = level(s(0));
      return {v, v, v};
    }
    case 2:
      if (!image.trns.isEmpty() && s(0) == trnsValue(image.trns, 0) && s(1) == trnsValue(image.trns, 1) &&
          s(2) == trnsValue(image.trns, 2))
        return kWhite;
      return {level(s(0)), level(s(1)), level(s(2))};
    case 3: {
      const int i = s(0);
      if (3 * i >= image.plte.size()) return kWhite;
      const std::uint32_t a = i < image.trns.size() ? static_cast<std::uint8_t>(image.trns[i]) : 255;
      const auto channel = [&](int c) {
        return overWhite8(static_cast<std::uint8_t>(image.plte[3 * i + c]), a);
      };
      return {channel(0), channel(1), channel(2)};
    }
    case 4: {
      const std::uint8_t v = over(s(0), s(1));
      return {v, v, v};
    }
    default:
      return {over(s(0), s(3)), over(s(1), s(3)), over(s(2), s(3))};
  }
}

PngImage makeImage(int width, int height, int colourType, int depth, bool trns, bool interlaced) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.colourType = colourType;
  image.bitDepth = depth;
  image.interlaced = interlaced;
  image.samples = samplesFor(width, height, colourType, depth);
  if (colourType == 3) {
    for (int i = 0; i < (1 << depth); ++i)
      for (const int v : {i * 37, 255 - i, i % 3 ? 255 : 254}) image.plte.append(static_cast<char>(v));
    if (trns) image.trns = QByteArray("\x00\x80\xff\x01\xfe", std::min(5, (1 << depth) - 1));
  } else if (trns) {
    // The key is the colour of a pixel, so that some pixels match it.
    const int channels = test::pngChannels(colourType);
    const auto key = image.samples.begin() + (width * height > 1 ? channels : 0);
    image.trns = test::pngSamples16({key, key + channels});
  }
  return image;
}

struct VariantCase {
  int colourType;
  int depth;
  bool trns;
  RowFormat format;
  // Qt's reader got these pixels right; it took 16-bit RGB with tRNS for
  // 16-bit RGBA and so shifted every pixel.
  bool qtReadsIt;
};

const VariantCase kVariants[] = {
    {0, 1, false, RowFormat::Bilevel, true},   {0, 1, true, RowFormat::Bilevel, true},
    {0, 2, false, RowFormat::Indexed8, true},  {0, 2, true, RowFormat::Indexed8, true},
    {0, 4, false, RowFormat::Indexed8, true},  {0, 4, true, RowFormat::Indexed8, true},
    {0, 8, false, RowFormat::Indexed8, true},  {0, 8, true, RowFormat::Indexed8, true},
    {0, 16, false, RowFormat::Indexed8, true}, {0, 16, true, RowFormat::Rgb24, true},
    {2, 8, false, RowFormat::Rgb24, true},     {2, 8, true, RowFormat::Rgb24, true},
    {2, 16, false, RowFormat::Rgb24, true},    {2, 16, true, RowFormat::Rgb24, false},
    {3, 1, false, RowFormat::Bilevel, true},   {3, 1, true, RowFormat::Bilevel, true},
    {3, 2, false, RowFormat::Indexed8, true},  {3, 2, true, RowFormat::Indexed8, true},
    {3, 4, false, RowFormat::Indexed8, true},  {3, 4, true, RowFormat::Indexed8, true},
    {3, 8, false, RowFormat::Indexed8, true},  {3, 8, true, RowFormat::Indexed8, true},
    {4, 8, false, RowFormat::Rgb24, true},     {4, 16, false, RowFormat::Rgb24, true},
    {6, 8, false, RowFormat::Rgb24, true},     {6, 16, false, RowFormat::Rgb24, true},
};

std::string caseName(const VariantCase& c, bool interlaced, int width, int height) {
  return "colour type " + std::to_string(c.colourType) + ", " + std::to_string(c.depth) + " bits" +
         (c.trns ? ", tRNS" : "") + (interlaced ? ", interlaced" : "") + ", " + std::to_string(width) + "x" +
         std::to_string(height);
}

// Every pixel of what the source gave against definedColour, and (where Qt
// read it right) against the old loader, size and resolution included.
void expectImage(const Outcome& got, const PngImage& image, const std::string& path, bool compareWithQt) {
  ASSERT_FALSE(got.error) << got.error->what();
  ASSERT_EQ(got.info.width, image.width);
  ASSERT_EQ(got.info.height, image.height);
  ASSERT_EQ(static_cast<int>(got.rows.size()), image.height);
  std::unique_ptr<StoredImage> qt = compareWithQt ? loadImageFile(QString::fromStdString(path)) : nullptr;
  if (compareWithQt) {
    ASSERT_TRUE(qt);
    ASSERT_EQ(qt->width(), image.width);
    ASSERT_EQ(qt->height(), image.height);
    EXPECT_EQ(qt->dpiX, dpiFromDotsPerMeter(got.info.dotsPerMeterX));
    EXPECT_EQ(qt->dpiY, dpiFromDotsPerMeter(got.info.dotsPerMeterY));
  }
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::size_t used = static_cast<std::size_t>(image.width) % 8;
    if (got.info.format == RowFormat::Bilevel && used != 0) {
      EXPECT_EQ(got.rows[y].back() & (0xFF >> used), 0) << "bits past the width, row " << y;
    }
    for (int x = 0; x < image.width; ++x) {
      const Rgb have = colourAt(got.info, got.rows[y], x);
      const Rgb want = definedColour(image, x, y);
      if (have != want && wrong++ < 5)
        ADD_FAILURE() << "(" << x << "," << y << ") is " << rgbText(have) << " not " << rgbText(want);
      if (qt && have != pixelAt(*qt, x, y) && wrong++ < 5)
        ADD_FAILURE() << "(" << x << "," << y << ") is " << rgbText(have) << ", Qt read "
                      << rgbText(pixelAt(*qt, x, y));
    }
  }
}

TEST_F(PngFiles, EveryColourTypeAndDepthComesOutAsDefinedAndAsQtReadIt) {
  for (const VariantCase& c : kVariants) {
    for (const bool interlaced : {false, true}) {
      std::vector<std::pair<int, int>> sizes = {{13, 11}};
      if (interlaced) sizes.insert(sizes.end(), {{1, 1}, {2, 1}, {1, 3}, {5, 5}, {9, 2}});
      for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(caseName(c, interlaced, width, height));
        PngImage image = makeImage(width, height, c.colourType, c.depth, c.trns, interlaced);
        image.idatBytes = width == 13 ? 7 : 0;  // many chunk boundaries inside rows
        const std::string path = write(test::encodePng(image));
        const Outcome got = readAll(path);
        EXPECT_EQ(got.info.format, c.format);
        expectImage(got, image, path, c.qtReadsIt);
      }
    }
  }
}

TEST_F(PngFiles, FilesQtWritesReadAsQtReadsThem) {
  QImage mono(70, 9, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  QImage gray(70, 9, QImage::Format_Grayscale8);
  QImage rgb(70, 9, QImage::Format_RGB32);
  QImage argb(70, 9, QImage::Format_ARGB32);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 70; ++x) {
      mono.setPixel(x, y, (x * y + x / 3) % 5 == 0);
      gray.setPixel(x, y, qRgb(x * 3 + y, x * 3 + y, x * 3 + y));
      rgb.setPixel(x, y, qRgb(x * 3, 255 - y * 20, (x * y) % 256));
      argb.setPixel(x, y, qRgba(x * 3, 255 - y * 20, (x * y) % 256, (x * 11 + y) % 256));
    }
  for (const QImage& image : {mono, gray, rgb, argb}) {
    SCOPED_TRACE(image.format());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(image));
    const std::string path = write(bytes);
    const Outcome got = readAll(path);
    ASSERT_FALSE(got.error);
    const std::unique_ptr<StoredImage> qt = loadImageFile(QString::fromStdString(path));
    ASSERT_TRUE(qt);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 70; ++x)
        ASSERT_EQ(colourAt(got.info, got.rows[y], x), pixelAt(*qt, x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace rl
