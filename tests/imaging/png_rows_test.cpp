// The PNG decoder against the format's definition and against what Qt's
// reader made of the same files.
#include "imaging/png/png_rows.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "imaging/compact_pixels.h"
#include "imaging/kit/measure.h"
#include "tests/imaging/png_fixtures.h"
#include "tests/imaging/qt_reference.h"

namespace rl {
namespace {

using test::PngImage;

// What transparent pixels and palette indices past the palette are expected to show.
constexpr Rgb kWhite{255, 255, 255};

// What a source gave before it ran out or threw.
struct Outcome {
  RasterInfo info;
  // Holds just the rows that were read without a throw, so after a failure its size is also the
  // number of the first row not delivered.
  std::vector<std::vector<std::uint8_t>> rows;
  std::optional<ImageError> error;
};

// Opening and reading are caught apart: a failure to open leaves info at its defaults and rows
// empty, while a failure in a row keeps the header's info and the rows before it.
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
      // Copies the buffer after readRow returns, so a row that throws is not counted even if it
      // was partly filled.
      out.rows.push_back(row);
    }
  } catch (const ImageError& e) {
    out.error = e;
  }
  return out;
}

// Brings the three row formats to one form so that tests can compare colours whatever format was
// chosen. In a bilevel row the leftmost pixel is the top bit: x = 10 is byte 1, shifted right by
// 5.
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

// Gives each test a temporary directory of its own. write reuses the same name by default and
// truncates the file, so a path must be read before the next write replaces what it holds.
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
  // These stay in range at every depth used: for 1 bit they are 0, 1, 0, 1, 1, for 2 bits 0, 3, 2,
  // 2, 1.
  const std::uint32_t special[] = {0, top, top - 1, top / 2 + 1, 1};
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        // Unsigned products wrap around without harm, and the result depends on the position
        // alone, so an image has the same samples on each run.
        const auto spread = (static_cast<std::uint32_t>(x) * 2654435761u +
                             static_cast<std::uint32_t>(y) * 40503u + static_cast<std::uint32_t>(c) * 977u) >>
                            7;
        // Where x + c is a multiple of 3 the sample is a special value, elsewhere a scattered one.
        // At (3, 0), channel 0, the index is 21 % 5 = 1, the top value.
        samples.push_back(static_cast<std::uint16_t>((x + 3 * y + c) % 3 ? spread % (top + 1)
                                                                         : special[(x * 7 + y + c) % 5]));
      }
  return samples;
}

// Entry i of a tRNS chunk of 16-bit keys: gray has entry 0, RGB has 0 to 2. Palette alpha values
// are single bytes and are not read through here.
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
    // The division is exact, because 1, 3, 15 and 255 all divide 255: the 4-bit value 7 becomes 7
    // * 255 / 15 = 119.
    return wide ? reduce16(v) : static_cast<std::uint8_t>(v * 255 / ((1u << image.bitDepth) - 1));
  };
  const auto over = [&](std::uint32_t c, std::uint32_t a) {
    return wide ? overWhite16(c, a) : overWhite8(c, a);
  };
  switch (image.colourType) {
    case 0: {
      // The key is compared with the stored sample before any reduction to 8 bits. Two 16-bit
      // values that end as the same gray are still different here, and just the one equal to the
      // key is transparent.
      if (!image.trns.isEmpty() && s(0) == trnsValue(image.trns, 0)) return kWhite;
      const std::uint8_t v = level(s(0));
      return {v, v, v};
    }
    case 2:
      // All three channels have to match; a pixel sharing one or two of them with the key keeps
      // its colour.
      if (!image.trns.isEmpty() && s(0) == trnsValue(image.trns, 0) && s(1) == trnsValue(image.trns, 1) &&
          s(2) == trnsValue(image.trns, 2))
        return kWhite;
      return {level(s(0)), level(s(1)), level(s(2))};
    case 3: {
      const int i = s(0);
      // With a palette of one entry, 3 bytes, index 1 gives 3 >= 3 and is white. The test also
      // keeps the reads below inside plte.
      if (3 * i >= image.plte.size()) return kWhite;
      // tRNS may be shorter than the palette; the entries it does not reach are opaque.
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

// Builds a valid image of the given kind with a palette or transparency to suit. Tests then change
// single fields of it, and use the same PngImage both for writing the file and for working out the
// expected colours.
PngImage makeImage(int width, int height, int colourType, int depth, bool trns, bool interlaced) {
  PngImage image;
  image.width = width;
  image.height = height;
  image.colourType = colourType;
  image.bitDepth = depth;
  image.interlaced = interlaced;
  image.samples = samplesFor(width, height, colourType, depth);
  if (colourType == 3) {
    // Gives entries that differ from each other, so a wrong index shows up as a wrong colour. The
    // cast keeps the low 8 bits: entry 7 has red 259, stored as 3.
    for (int i = 0; i < (1 << depth); ++i)
      for (const int v : {i * 37, 255 - i, i % 3 ? 255 : 254}) image.plte.append(static_cast<char>(v));
    // Leaves at least one entry without an alpha value: 1 bit gives one value for two entries, 2
    // bits three for four. The length is passed because the first byte is 0 and would end a C
    // string.
    if (trns) image.trns = QByteArray("\x00\x80\xff\x01\xfe", std::min(5, (1 << depth) - 1));
  } else if (trns) {
    // The key is the colour of a pixel, so that some pixels match it.
    const int channels = test::pngChannels(colourType);
    // Takes the second stored pixel, or the first when there is no other.
    const auto key = image.samples.begin() + (width * height > 1 ? channels : 0);
    // The braces choose the vector constructor that takes two iterators, giving one key value for
    // each channel.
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

// Holds each pairing of colour type and bit depth that PNG allows, with and without tRNS where the
// format permits that chunk; types 4 and 6 carry their own alpha. The format column also pins the
// row format: 16-bit gray moves from Indexed8 to Rgb24 once it has a key.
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
  // A failed ASSERT leaves this function but not the calling test, so a caller's loop goes on to
  // its next case.
  ASSERT_FALSE(got.error) << got.error->what();
  ASSERT_EQ(got.info.width, image.width);
  ASSERT_EQ(got.info.height, image.height);
  ASSERT_EQ(static_cast<int>(got.rows.size()), image.height);
  std::unique_ptr<StoredImage> qt = compareWithQt ? loadImageFile(QString::fromStdString(path)) : nullptr;
  if (compareWithQt) {
    ASSERT_TRUE(qt);
    ASSERT_EQ(qt->width(), image.width);
    ASSERT_EQ(qt->height(), image.height);
    // The old loader holds dots per inch and the new one dots per metre, so the new value is
    // converted before comparing.
    EXPECT_EQ(qt->dpiX, dpiFromDotsPerMeter(got.info.dotsPerMeterX));
    EXPECT_EQ(qt->dpiY, dpiFromDotsPerMeter(got.info.dotsPerMeterY));
  }
  // Shared by both comparisons below, and counted up on a mismatch only, since && stops at equal
  // colours. After five reports the rest are silent; the test has failed by then.
  int wrong = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::size_t used = static_cast<std::size_t>(image.width) % 8;
    // With 13 columns the last byte uses 5 bits and the mask is 0xFF >> 5 = 7, the three spare
    // ones. A width divisible by 8 is left out because the mask would then cover real pixels.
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
      // Sizes at which some passes have no pixels: 1x1 has the first pass alone, and 1x3 the
      // first, fifth and seventh. A decoder that expected a filter byte for an empty pass would
      // lose its place.
      if (interlaced) sizes.insert(sizes.end(), {{1, 1}, {2, 1}, {1, 3}, {5, 5}, {9, 2}});
      for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(caseName(c, interlaced, width, height));
        PngImage image = makeImage(width, height, c.colourType, c.depth, c.trns, interlaced);
        image.idatBytes = width == 13 ? 7 : 0;  // many chunk boundaries inside rows
        const std::string path = write(test::encodePng(image));
        const Outcome got = readAll(path);
        // EXPECT rather than ASSERT, so the pixels are still compared when the row format is not
        // the one listed.
        EXPECT_EQ(got.info.format, c.format);
        expectImage(got, image, path, c.qtReadsIt);
      }
    }
  }
}

// A key past the bit depth is out of the format. Qt's reader made no gray
// value transparent for one, and compared an 8-bit RGB key's low 8 bits.
TEST_F(PngFiles, TransparentKeyPastTheBitDepthIsReadAsQtReadIt) {
  const struct {
    int colourType, depth;
    std::vector<std::uint16_t> key;
    std::vector<std::uint16_t> matching;  // the key that acts; empty: none
  } cases[] = {{0, 8, {256 + 44}, {}}, {0, 2, {4}, {}}, {0, 1, {2}, {}}, {2, 8, {255, 256, 0}, {255, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.colourType) + ", " + std::to_string(c.depth) + " bits");
    PngImage image = makeImage(13, 11, c.colourType, c.depth, false, false);
    image.trns = test::pngSamples16(c.key);
    // Sets the trap for a decoder that masks the key: gray key 300 has the low bits 44, and pixel
    // (0, 0) becomes 44, which must stay gray. For 8-bit RGB the cut key 255, 0, 0 does act, so
    // there the pixel must turn white.
    for (std::size_t i = 0; i < c.key.size(); ++i)  // pixel (0, 0) is the key cut to the depth
      image.samples[i] = static_cast<std::uint16_t>(c.key[i] & ((1u << c.depth) - 1));
    const std::string path = write(test::encodePng(image));
    // The file carries the key as written while the expectation uses the one that acts, so the two
    // images differ in trns alone.
    PngImage acting = image;
    acting.trns = c.matching.empty() ? QByteArray() : test::pngSamples16(c.matching);
    expectImage(readAll(path), acting, path, true);
  }
}

TEST_F(PngFiles, FilesQtWritesReadAsQtReadsThem) {
  // 70 columns leave 6 bits in the last byte of a mono row, so its padding is in play as well.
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
  // The colour type and filters are the writer's choice here and there is no PngImage to work out
  // colours from, so the old loader is the one reference.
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

// A small gray image whose colours are easy to check.
PngImage grayImage(int width, int height, bool interlaced = false) {
  return makeImage(width, height, 0, 8, false, interlaced);
}

// Checks that exactly this many rows came out and that each is right. After expectFault it makes
// sure that the rows before the fault were delivered undamaged.
void expectDefined(const Outcome& got, const PngImage& image, int rows) {
  ASSERT_EQ(static_cast<int>(got.rows.size()), rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < image.width; ++x)
      ASSERT_EQ(colourAt(got.info, got.rows[y], x), definedColour(image, x, y)) << x << "," << y;
}

// A row of -1 means that the error names no row, as for a header that is refused or a fault found
// after the last pixel.
void expectFault(const Outcome& got, ImageFault fault, std::int32_t row) {
  ASSERT_TRUE(got.error) << "no error";
  EXPECT_EQ(got.error->fault(), fault) << got.error->what();
  EXPECT_EQ(got.error->row(), row) << got.error->what();
}

QByteArray be32(std::uint32_t v) {
  QByteArray bytes(4, '\0');
  qToBigEndian(v, bytes.data());
  return bytes;
}

QByteArray physChunk(std::uint32_t x, std::uint32_t y, char unit) {
  return test::pngChunk("pHYs", be32(x) + be32(y) + QByteArray(1, unit));
}

// A chunk whose CRC does not match.
QByteArray withBadCrc(QByteArray chunk) {
  // Flips bits in the last CRC byte; XOR with a nonzero value is bound to change it. The chunk is
  // taken by value, so the caller's copy stays intact.
  chunk[chunk.size() - 1] = static_cast<char>(chunk[chunk.size() - 1] ^ 0x55);
  return chunk;
}

// An interlaced image is decoded whole before its first row: that pass asks
// for a stop every kStopCheckRows pass rows, and stops when told.
class CountingStop : public StopCheck {
 public:
  // Says yes from question stopAfter + 1 on. The count is mutable because the interface makes this
  // method const.
  bool stopRequested() const override { return ++questions > stopAfter; }
  mutable int questions = 0;
  int stopAfter = INT32_MAX;
};

TEST_F(PngFiles, InterlacedPassNoticesAStop) {
  const std::string path = write(test::encodePng(grayImage(16, 800, true)));
  std::vector<std::uint8_t> row(16);
  CountingStop asked;
  std::unique_ptr<RowSource> source = openPngRows(path);
  source->setStopCheck(&asked);
  // One row is enough, as reading the first makes the decoder go through all passes. A lower bound
  // is checked because it may ask more often than the pass rows require.
  source->readRow(row.data());
  // The seven passes of 800 rows hold 100 + 100 + 100 + 200 + 200 + 400 + 400 rows.
  EXPECT_GE(asked.questions, 1500 / kStopCheckRows);

  CountingStop stopping;
  stopping.stopAfter = 1;
  source = openPngRows(path);
  source->setStopCheck(&stopping);
  EXPECT_THROW(source->readRow(row.data()), Stopped);
  // With stopAfter = 1 the first question gets no and the second yes. A count above 2 would mean
  // that decoding went on after being told to stop.
  EXPECT_EQ(stopping.questions, 2);
}

// Expected values are dots per metre, with 0 for no usable resolution. 300 dpi is 300 / 0.0254 =
// 11811.02, stored as 11811, and 600 dpi is 23622. Unit 1 is the metre; with unit 0 the numbers
// give just a pixel shape.
TEST_F(PngFiles, ResolutionIsPhysInMetres) {
  struct Case {
    const char* name;
    QByteArray chunks;
    QByteArray after;
    std::int32_t x, y;
    bool qtReadsIt;  // the old loader took 3780 (96 dpi) for "none", Qt's default
  } cases[] = {
      {"none", {}, {}, 0, 0, true},
      {"300 dpi", physChunk(11811, 11811, 1), {}, 11811, 11811, true},
      {"300 x 600 dpi", physChunk(11811, 23622, 1), {}, 11811, 23622, true},
      {"largest", physChunk(0x7FFFFFFF, 1, 1), {}, 0x7FFFFFFF, 1, true},
      {"aspect ratio only", physChunk(2, 1, 0), {}, 0, 0, true},
      {"96 dpi", physChunk(3780, 3780, 1), {}, 3780, 3780, false},
      {"bad CRC", withBadCrc(physChunk(11811, 11811, 1)), {}, 0, 0, true},
      {"unknown unit", physChunk(11811, 11811, 2), {}, 0, 0, true},
      {"after the pixel data", {}, physChunk(11811, 11811, 1), 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PngImage image = grayImage(6, 4);
    image.chunksBeforeData = c.chunks;
    image.chunksAfterData = c.after;
    const std::string path = write(test::encodePng(image));
    const Outcome got = readAll(path);
    // Checks the raw values first, because expectImage compares resolution after conversion to dpi
    // and skips even that when the old loader is left out.
    EXPECT_EQ(got.info.dotsPerMeterX, c.x);
    EXPECT_EQ(got.info.dotsPerMeterY, c.y);
    expectImage(got, image, path, c.qtReadsIt);
  }
}

TEST_F(PngFiles, ColourSpaceChunksChangeNoPixel) {
  // Not a real colour profile, but compressed into a valid zlib stream, so the iCCP chunk is well
  // formed down to that level.
  QByteArray profile(200, 'p');
  uLongf size = compressBound(200);
  QByteArray zipped(static_cast<qsizetype>(size), '\0');
  compress(reinterpret_cast<Bytef*>(zipped.data()), &size,
           reinterpret_cast<const Bytef*>(profile.constData()), 200);
  zipped.truncate(static_cast<qsizetype>(size));
  // gAMA and cHRM store their values times 100000: 20000 is gamma 0.2 and 31270 is 0.3127.
  // Applying any of them would shift the colours, while the expectation is the samples as stored.
  const std::pair<const char*, QByteArray> chunks[] = {
      {"gAMA 0.2", test::pngChunk("gAMA", be32(20000))},
      {"gAMA 1.0 with cHRM",
       test::pngChunk("gAMA", be32(100000)) +
           test::pngChunk("cHRM", be32(31270) + be32(32900) + be32(64000) + be32(33000) + be32(30000) +
                                      be32(60000) + be32(15000) + be32(6000))},
      {"sRGB", test::pngChunk("sRGB", QByteArray(1, '\0'))},
      {"iCCP", test::pngChunk("iCCP", QByteArray("profile\0\0", 9) + zipped)},
      {"sBIT", test::pngChunk("sBIT", QByteArray("\x03\x05\x07", 3))},
  };
  for (const auto& [name, chunk] : chunks)
    for (const int colourType : {0, 2}) {
      SCOPED_TRACE(std::string(name) + (colourType ? " RGB" : " gray"));
      PngImage image = makeImage(13, 5, colourType, 8, false, false);
      image.chunksBeforeData = chunk;
      const std::string path = write(test::encodePng(image));
      expectImage(readAll(path), image, path, true);
    }
}

TEST_F(PngFiles, WholePixelDataIsReadWhateverFollowsIt) {
  // From the end of the file: IEND is 12 bytes, the last IDAT's CRC 4, the
  // zlib stream's checksum the 4 before.
  const std::pair<const char*, int> cuts[] = {
      {"no IEND", 12},     {"IEND header cut", 6},    {"IEND CRC cut", 2},      {"IDAT CRC cut", 14},
      {"no IDAT CRC", 16}, {"zlib checksum cut", 18}, {"no zlib checksum", 20},
  };
  for (const bool interlaced : {false, true})
    for (const auto& [name, cut] : cuts) {
      SCOPED_TRACE(std::string(name) + (interlaced ? ", interlaced" : ""));
      const PngImage image = makeImage(21, 9, 2, 8, false, interlaced);
      // Cutting 18 bytes removes IEND (12), the IDAT CRC (4) and half of the zlib checksum. Even
      // the longest cut, 20, leaves the deflated pixels complete, so all rows must come out
      // without an error.
      const Outcome got = readAll(write(test::encodePng(image).chopped(cut)));
      ASSERT_FALSE(got.error) << got.error->what();
      expectDefined(got, image, image.height);
    }
}

// Stored (level 0) zlib data: scanline byte i lies at zlibStart + 2 + 5 + i
// of the zlib stream, behind its header and one stored block header.
TEST_F(PngFiles, PixelDataCutShortNamesTheFirstRowNotThere) {
  // A scanline is 41 bytes, filter byte and 40 pixels, and 50 of them make 2050 bytes, which fit
  // in a single stored block.
  PngImage image = grayImage(40, 50);
  image.zlibLevel = 0;
  const QByteArray png = test::encodePng(image);
  const qsizetype scanlines = test::firstIdatData(png) + 7;
  for (const int row : {0, 1, 17, 49}) {
    SCOPED_TRACE(row);
    // Ends the file 20 bytes into the given row: for row 17 that is 17 * 41 + 20 = 717 scanline
    // bytes. The rows before it are whole and must still be delivered.
    const Outcome got = readAll(write(png.left(scanlines + row * 41 + 20)));
    expectFault(got, ImageFault::Truncated, row);
    expectDefined(got, image, row);
  }

  // The zlib stream over IDAT chunks of 100 bytes: cut after a chunk, and
  // inside the next chunk's header.
  image.idatBytes = 100;
  const QByteArray split = test::encodePng(image);
  const qsizetype idat = test::firstIdatData(split);
  // The offset just after seven chunks, each of 100 data bytes and 12 of framing, counted from the
  // first one's length field. The zlib and block headers take 7 of the 700 bytes.
  const qsizetype seventhChunk = idat - 8 + 7 * 112;  // 700 zlib bytes, 693 scanline bytes before it
  for (const qsizetype end : {seventhChunk, seventhChunk + 5}) {
    const Outcome got = readAll(write(split.left(end)));
    // 693 / 41 is 16: rows 0 to 15 are complete, and row 16 would need 17 * 41 = 697 bytes.
    expectFault(got, ImageFault::Truncated, 693 / 41);
    expectDefined(got, image, 693 / 41);
  }
}

// In an interlaced image a row is complete only once the last pass holding
// any of its pixels is: rows 0, 2, 4... get their last pixels in pass 6,
// rows 1, 3, 5... are pass 7.
TEST_F(PngFiles, InterlacedDataCutShortNamesTheFirstRowNotComplete) {
  PngImage image = grayImage(40, 50, true);
  image.zlibLevel = 0;
  const QByteArray png = test::encodePng(image);
  const qsizetype scanlines = test::firstIdatData(png) + 7;
  // Scanline bytes of passes 1 to 5 (each row: filter byte and pixels).
  const int pass[7][2] = {{7, 5}, {7, 5}, {6, 10}, {13, 10}, {12, 20}, {25, 20}, {25, 40}};  // rows, pixels
  qsizetype before6 = 0;
  // Comes to 42 + 42 + 66 + 143 + 252 = 545 bytes. Pass 6 adds 25 * 21 = 525, so pass 7 starts at
  // 1070.
  for (int p = 0; p < 5; ++p) before6 += pass[p][0] * (1 + pass[p][1]);
  const qsizetype before7 = before6 + pass[5][0] * (1 + pass[5][1]);
  // end is the length the file is cut to, row the first image row that still lacks pixels. In the
  // last case pass 7 has given rows 1, 3, 5, 7 and 9 and breaks off in row 11; the even rows were
  // finished by pass 6, so rows 0 to 10 are complete.
  const struct {
    qsizetype end;
    std::int32_t row;
  } cuts[] = {
      {scanlines + 10, 0},                     // in pass 1
      {scanlines + before6 + 3 * 21 + 5, 1},   // pass 6, its fourth row: row 1 still lacks pass 7
      {scanlines + before6 + 5, 0},            // pass 6, its first row
      {scanlines + before7 + 5 * 41 + 9, 11},  // pass 7, its sixth row: image row 11
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.row);
    const Outcome got = readAll(write(png.left(cut.end)));
    expectFault(got, ImageFault::Truncated, cut.row);
    expectDefined(got, image, cut.row);
  }
}

TEST_F(PngFiles, ZlibStreamEndingBeforeTheLastRowIsTruncated) {
  PngImage image = grayImage(16, 12);
  // A scanline is 17 bytes here. The file and its zlib stream are intact to the end, so the
  // shortage shows only when row 8 is asked for.
  image.scanlineBytes = 8 * 17;  // rows 0 to 7 exactly
  Outcome got = readAll(write(test::encodePng(image)));
  expectFault(got, ImageFault::Truncated, 8);
  expectDefined(got, image, 8);

  // Half a row is no row: the fault and the number of rows delivered stay the same as without the
  // extra 9 bytes.
  image.scanlineBytes = 8 * 17 + 9;  // and part of row 8
  got = readAll(write(test::encodePng(image)));
  expectFault(got, ImageFault::Truncated, 8);
  expectDefined(got, image, 8);

  // Interlaced: the stream ends in pass 7 inside its third row, image row 5.
  image.interlaced = true;
  // pngScanlines takes no notice of scanlineBytes, so this is the full length although the field
  // still holds the previous cut.
  const QByteArray whole = test::pngScanlines(image);
  // Pass 7 is last in the stream with 6 rows of 17 bytes. Taking all of it away and giving back
  // two rows and 9 bytes ends inside its third row; rows 0 to 4 are complete by then.
  image.scanlineBytes = static_cast<int>(whole.size()) - 6 * 17 + 2 * 17 + 9;
  got = readAll(write(test::encodePng(image)));
  expectFault(got, ImageFault::Truncated, 5);
  expectDefined(got, image, 5);
}

TEST_F(PngFiles, DamagedPixelDataIsCorrupt) {
  PngImage image = grayImage(40, 20);
  image.zlibLevel = 0;
  const QByteArray png = test::encodePng(image);
  const qsizetype scanlines = test::firstIdatData(png) + 7;

  QByteArray badFilter = png;
  // Overwrites the filter byte of row 10 with a value outside 0 to 4. The chunk's CRC no longer
  // matches either, yet the ten rows before it must still come out.
  badFilter[scanlines + 10 * 41] = 9;
  Outcome got = readAll(write(badFilter));
  expectFault(got, ImageFault::Corrupt, 10);
  expectDefined(got, image, 10);

  QByteArray badBlock = png;
  // The two length bytes lie at scanlines - 4 and - 3, their complement right behind. Changing one
  // makes them disagree, so the block is refused before it yields a byte.
  badBlock[scanlines - 3] =
      static_cast<char>(badBlock[scanlines - 3] ^ 1);  // stored length and its complement
  expectFault(readAll(write(badBlock)), ImageFault::Corrupt, 0);

  // A CRC error in an IDAT chunk with more after it, and in the last one.
  image.idatBytes = 300;
  const QByteArray split = test::encodePng(image);
  QByteArray firstCrc = split;
  // The CRC starts right behind the chunk's 300 data bytes.
  const qsizetype firstCrcAt = test::firstIdatData(split) + 300;
  firstCrc[firstCrcAt] = static_cast<char>(firstCrc[firstCrcAt] ^ 1);
  got = readAll(write(firstCrc));
  ASSERT_TRUE(got.error);
  EXPECT_EQ(got.error->fault(), ImageFault::Corrupt);
  // The exact row is left open, since it depends on how far decoding is ahead when the chunk's end
  // is checked. What matters is that the image does not come out whole and that the rows given are
  // right.
  EXPECT_LT(got.rows.size(), 20u);
  expectDefined(got, image, static_cast<int>(got.rows.size()));

  QByteArray lastCrc = split;
  // IEND is the last 12 bytes, so 13 from the end is the final byte of the last IDAT chunk's CRC.
  lastCrc[split.size() - 13] = static_cast<char>(lastCrc[split.size() - 13] ^ 1);
  got = readAll(write(lastCrc));
  expectFault(got, ImageFault::Corrupt, -1);
  expectDefined(got, image, 19);  // raised on the last row
}

// Qt's reader set such indices to 0, showing the first entry's colour.
TEST_F(PngFiles, PaletteIndexPastThePaletteIsWhite) {
  // Takes in bilevel and indexed rows, and the interlaced path at depth 8.
  for (const int depth : {1, 2, 8}) {
    SCOPED_TRACE(depth);
    PngImage image = makeImage(13, 11, 3, depth, true, depth == 8);
    image.plte.truncate(3);  // one entry: every index from 1 on is past it
    // Cut along with the palette, because the format allows no more alpha values than palette
    // entries.
    image.trns.truncate(1);
    // Guards the test itself: without enough indices past the palette it would pass and show
    // nothing.
    ASSERT_GT(
        std::count_if(image.samples.begin(), image.samples.end(), [](std::uint16_t i) { return i > 0; }), 10);
    const Outcome got = readAll(write(test::encodePng(image)));
    ASSERT_FALSE(got.error);
    expectDefined(got, image, image.height);
  }
}

TEST_F(PngFiles, CorruptAncillaryChunksAreDropped) {
  PngImage image = makeImage(9, 7, 3, 4, true, false);
  image.chunksBeforeData = withBadCrc(physChunk(11811, 11811, 1)) +
                           test::pngChunk("gAMA", be32(0)) +             // gamma 0 is invalid
                           test::pngChunk("tIME", QByteArray(3, '\0'));  // too short
  // Placed behind the pixel data, so that the reader meets a damaged optional chunk after the
  // image as well as before it.
  image.chunksAfterData = withBadCrc(test::pngChunk("tEXt", "Title\0x"));
  const std::string path = write(test::encodePng(image));
  const Outcome got = readAll(path);
  EXPECT_EQ(got.info.dotsPerMeterX, 0);
  expectImage(got, image, path, true);

  // A bad tRNS CRC drops the transparency.
  PngImage opaque = image;
  opaque.trns.clear();
  QByteArray png = test::encodePng(image);
  const qsizetype trns = test::chunkOffset(png, "tRNS");
  // Length, type and CRC are 12 bytes, so this is the last byte of the tRNS chunk's CRC. The alpha
  // values themselves are unchanged; the chunk has to be dropped because of the CRC alone.
  png[trns + 12 + image.trns.size() - 1] = static_cast<char>(png[trns + 12 + image.trns.size() - 1] ^ 1);
  expectDefined(readAll(write(png)), opaque, opaque.height);
}

// A text chunk of 300 bytes whose length field claims `claimed`.
QByteArray claimingTextChunk(std::uint32_t claimed) {
  // The type and "Title" with its null are 10 bytes, 6 of them data, and 294 more make 300. Four
  // zero bytes stand in the CRC's place; a reader that believes the length runs out of file before
  // any CRC.
  return be32(claimed) + QByteArray("tEXtTitle\0", 10) + QByteArray(294, 't') + QByteArray(4, '\0');
}

// Decodes in a child process whose address space may grow by 256 MiB only
// (not under AddressSanitizer, which reserves its own): a decoder that
// reserved what the chunk claims would fail there for want of memory.
int faultInSmallAddressSpace(const std::string& path) {
#ifndef __SANITIZE_ADDRESS__
  // The first number in statm is the process's total size in pages. The limit is set relative to
  // it, as what is already mapped counts too.
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  const rlim_t limit =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  const rlimit space{limit, limit};
  // 100 tells that the limit could not be set and 101 that the file was read without an error, so
  // a failing test shows which of them happened.
  if (setrlimit(RLIMIT_AS, &space) != 0) return 100;
#endif
  const Outcome got = readAll(path);
  return got.error ? static_cast<int>(got.error->fault()) : 101;
}

TEST_F(PngFiles, ChunkClaimingGigabytesIsRefusedWithoutReservingThem) {
  const PngImage image = grayImage(5, 2);
  for (const bool beforeData : {true, false}) {
    SCOPED_TRACE(beforeData ? "before the pixel data" : "after the pixel data");
    QByteArray png = test::encodePng(image);
    // Below 2^31 and so a length the format permits; the chunk cannot be refused for its length
    // field alone, just for the bytes that are not there.
    const QByteArray chunk = claimingTextChunk(0x6500'0000);  // 1.7 GB
    // 33 is the end of the signature (8) and IHDR (25). Twelve bytes from the end is the start of
    // IEND.
    png.insert(beforeData ? 33 : png.size() - 12, chunk);
    ASSERT_LT(png.size(), 600);
    const std::string path = write(png);
    // The statement runs in a child process, so the lowered limit ends with it and does not reach
    // the other tests.
    EXPECT_EXIT(std::exit(faultInSmallAddressSpace(path)),
                ::testing::ExitedWithCode(static_cast<int>(ImageFault::Truncated)), "");
    // Read again in this process, because an exit code can carry the kind of fault but not the row
    // or the pixels.
    const Outcome got = readAll(path);
    // After the pixel data the fault comes with the last row, naming none.
    expectFault(got, ImageFault::Truncated, beforeData ? 0 : -1);
    expectDefined(got, image, beforeData ? 0 : 1);
  }
}

TEST_F(PngFiles, MetadataChunksOfAnySizeAreSkipped) {
  PngImage image = makeImage(7, 3, 6, 8, false, false);
  const QByteArray text = QByteArray("Comment\0\0\0en\0\0", 15) + QByteArray(9 << 20, 'x');  // 9 MiB of iTXt
  image.chunksBeforeData =
      test::pngChunk("iTXt", text) + test::pngChunk("eXIf", QByteArray("MM\0*", 4) + "x");
  // The compressed part is not a zlib stream, so a reader that tried to inflate the text would run
  // into an error instead of passing over it.
  image.chunksAfterData = test::pngChunk("zTXt", QByteArray("Title\0\0", 7) + "not deflate at all");
  const std::string path = write(test::encodePng(image));
  expectImage(readAll(path), image, path, true);
}

// Writes the signature and IHDR, 33 bytes in all, with whatever values are given and a correct
// CRC. Unlike encodePng it can set the compression and filter methods, and sizes for which no
// samples exist.
QByteArray pngHeader(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                     int compression = 0, int filter = 0, int interlace = 0) {
  QByteArray ihdr = be32(width) + be32(height);
  for (const int v : {depth, colourType, compression, filter, interlace}) ihdr.append(static_cast<char>(v));
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + test::pngChunk("IHDR", ihdr);
}

TEST_F(PngFiles, HostileAndUnsupportedHeadersAreRefused) {
  const QByteArray pixels = test::encodePng(grayImage(4, 4)).mid(33);  // IDAT and IEND
  const QByteArray iend = test::pngChunk("IEND", {});
  const struct {
    const char* name;
    QByteArray file;
    ImageFault fault;
    // 0 where the file holds too little for the image it describes, -1 where the header or the
    // chunks are at fault.
    std::int32_t row;
  } cases[] = {
      {"empty", {}, ImageFault::NotAnImage, -1},
      {"GIF", QByteArray("GIF89a\x04\0\x04\0\0\0\0", 13), ImageFault::NotAnImage, -1},
      {"signature only", pngHeader(4, 4, 8, 0).left(8), ImageFault::Truncated, 0},
      {"header cut", pngHeader(4, 4, 8, 0).left(20), ImageFault::Truncated, 0},
      {"width 0", pngHeader(0, 4, 8, 0) + pixels, ImageFault::NotAnImage, -1},
      {"height 2^31", pngHeader(4, 0x8000'0000, 8, 0) + pixels, ImageFault::NotAnImage, -1},
      {"bit depth 3", pngHeader(4, 4, 3, 0) + pixels, ImageFault::NotAnImage, -1},
      {"RGB of 4 bits", pngHeader(4, 4, 4, 2) + pixels, ImageFault::NotAnImage, -1},
      {"colour type 5", pngHeader(4, 4, 8, 5) + pixels, ImageFault::NotAnImage, -1},
      {"compression 1", pngHeader(4, 4, 8, 0, 1) + pixels, ImageFault::UnsupportedCompression, -1},
      {"filter method 1", pngHeader(4, 4, 8, 0, 0, 1) + pixels, ImageFault::UnsupportedFormat, -1},
      {"interlace 2", pngHeader(4, 4, 8, 0, 0, 0, 2) + pixels, ImageFault::UnsupportedFormat, -1},
      {"unknown critical chunk", pngHeader(4, 4, 8, 0) + test::pngChunk("CRIT", "x") + pixels,
       ImageFault::UnsupportedFormat, -1},
      {"bad header CRC", withBadCrc(pngHeader(4, 4, 8, 0)) + pixels, ImageFault::Corrupt, -1},
      {"palette without PLTE", pngHeader(4, 4, 8, 3) + pixels, ImageFault::Corrupt, -1},
      {"no pixel data", pngHeader(4, 4, 8, 0) + iend, ImageFault::Corrupt, -1},
      {"row over the limit", pngHeader(6'000'000, 1, 8, 2) + pixels, ImageFault::TooLarge, -1},
      {"scanline over 4 GiB", pngHeader(0x7FFF'FFFF, 1, 16, 6) + pixels, ImageFault::TooLarge, -1},
      {"interlaced over the held limit", pngHeader(40000, 40000, 16, 2, 0, 0, 1) + pixels,
       ImageFault::TooLarge, -1},
      {"interlaced larger than the file can hold", pngHeader(60000, 20000, 8, 2, 0, 0, 1) + pixels,
       ImageFault::Truncated, 0},
  };
  // The size cases need no large files, as the header alone makes the claim. 6,000,000 RGB pixels
  // are a row of 18 MB, and 0x7FFFFFFF pixels of 8 bytes about 17 GB. 60000 x 20000 RGB is 3.6 GB,
  // far more than the few IDAT bytes could inflate to, and an interlaced image is held whole, so
  // it must be refused before that memory is taken.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectFault(readAll(write(c.file)), c.fault, c.row);
  }
  expectFault(readAll(dir_.filePath("missing.png").toStdString()), ImageFault::CannotOpen, -1);
  // Opening a directory for reading can succeed on Linux and fail at the first read; it has to be
  // reported as CannotOpen all the same.
  expectFault(readAll(dir_.path().toStdString()), ImageFault::CannotOpen, -1);
}

}  // namespace
}  // namespace rl
