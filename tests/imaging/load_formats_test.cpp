#include <gtest/gtest.h>
#include <tiffio.h>

#include <QImageWriter>
#include <QTemporaryDir>
#include <functional>

#include "imaging/compact_pixels.h"
#include "imaging/kit/imagekit.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/white_rule.h"
#include "tests/imaging/fixture_writers.h"
#include "tests/imaging/qt_reference.h"

namespace rl {
namespace {

using test::TiffPage;

constexpr int kW = 67;  // one full 64-pixel word and a partial one
constexpr int kH = 23;

// Ink touching both edges, single pixels and longer runs.
bool ink(int x, int y) { return x == 0 || x == kW - 1 || (x * 7 + y * 3) % 11 < 3 || (y == 5 && x > 20); }
// Three of four pixels take a value at or next to black or white, where an off-by-one or a wrong
// white test would show: (1, 1) gives special[1] = 254. The rest form a ramp that peaks at 66 · 3
// + 22 = 220, so it fits a byte.
std::uint8_t grayAt(int x, int y) {
  const std::uint8_t special[] = {255, 254, 0, 255, 1};
  return (x + y) % 4 ? special[(x * y) % 5] : static_cast<std::uint8_t>(x * 3 + y);
}
// Includes values just below full white and values whose high and low bytes differ, so that
// swapped bytes or a careless reduction to 8 bits change the outcome.
std::uint16_t gray16At(int x, int y) {
  const std::uint16_t special[] = {65535, 65534, 65280, 0, 257, 32768};
  return special[(x + 2 * y) % 6];
}

Rgb black() { return {0, 0, 0}; }
Rgb white() { return {255, 255, 255}; }
Rgb bilevel(int x, int y) { return ink(x, y) ? black() : white(); }

QImage monoImage() {
  QImage image(kW, kH, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) image.setPixel(x, y, ink(x, y) ? 1 : 0);
  return image;
}

// Packs the ink pattern into one-bit rows. A bit is set where ink equals inkIsOne: for ink under
// min-is-white, for paper under min-is-black. Either photometric therefore decodes to the same
// picture.
TiffPage bilevelTiff(int compression, int photometric) {
  test::TiffPage page = test::tiffPage(kW, kH, 1, 1, photometric, compression);
  // 67 pixels take (67 + 7) / 8 = 9 bytes, and the five spare bits stay 0. The first pixel is the
  // top bit of its byte, so x = 10 is bit 0x20 of byte 1.
  const int stride = (kW + 7) / 8;
  page.data.assign(static_cast<std::size_t>(stride * kH), 0);
  const bool inkIsOne = photometric == PHOTOMETRIC_MINISWHITE;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (ink(x, y) == inkIsOne) page.data[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return page;
}

// The stored bytes are the same for both photometrics; only their meaning changes, so a
// min-is-white page has to come out as 255 minus the value.
TiffPage grayTiff(int photometric, int compression) {
  test::TiffPage page = test::tiffPage(kW, kH, 8, 1, photometric, compression);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) page.data.push_back(grayAt(x, y));
  return page;
}

TiffPage gray16Tiff() {
  test::TiffPage page = test::tiffPage(kW, kH, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint16_t v = gray16At(x, y);
      page.data.push_back(static_cast<std::uint8_t>(v & 0xFF));  // host (little-endian) order
      page.data.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  return page;
}

// Entry 0 is paper. Entry 1 is one step off white in blue and must still count as ink. The
// products wrap at 256, so entry 7 has red 259 − 256 = 3.
Rgb paletteColour(int i) {
  if (i == 0) return white();
  if (i == 1) return {255, 255, 254};
  return {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
          static_cast<std::uint8_t>(i * 5)};
}
// Ink gets an index from 1 up, at most 1 + 66 + 22 = 89 here, so it never falls on the white entry
// 0.
int paletteIndex(int x, int y) { return ink(x, y) ? 1 + (x + y) % 200 : 0; }

TiffPage paletteTiff() {
  test::TiffPage page = test::tiffPage(kW, kH, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS);
  page.colormap.resize(3 * 256);
  for (int i = 0; i < 256; ++i) {
    const Rgb c = paletteColour(i);
    // TIFF colour maps hold 16-bit values, with the reds first, then the greens, then the blues.
    // Multiplying by 257 spreads a byte over the full range: 255 becomes 65535.
    page.colormap[i] = static_cast<std::uint16_t>(c.r * 257);
    page.colormap[256 + i] = static_cast<std::uint16_t>(c.g * 257);
    page.colormap[512 + i] = static_cast<std::uint16_t>(c.b * 257);
  }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) page.data.push_back(static_cast<std::uint8_t>(paletteIndex(x, y)));
  return page;
}

Rgb rgbAt(int x, int y) {
  if (!ink(x, y)) return white();
  // Three of the four ink colours miss white by one step in a single channel, so a white test that
  // skips a channel or allows a tolerance loses runs.
  const Rgb nearWhite[] = {{254, 255, 255}, {255, 254, 255}, {255, 255, 254}, {10, 200, 30}};
  return nearWhite[(x + y) % 4];
}

TiffPage rgbTiff() {
  test::TiffPage page = test::tiffPage(kW, kH, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb c = rgbAt(x, y);
      page.data.insert(page.data.end(), {c.r, c.g, c.b});
    }
  return page;
}

// The colour a QImage pixel must come out as.
Rgb expectedOf(const QImage& image, int x, int y) {
  // 16-bit channels are taken at full depth and blended over white before they become bytes; going
  // through image.pixel() would reduce them to 8 bits first.
  if (image.depth() == 64) {
    const QRgba64 p = image.pixelColor(x, y).rgba64();
    return {overWhite16(p.red(), p.alpha()), overWhite16(p.green(), p.alpha()),
            overWhite16(p.blue(), p.alpha())};
  }
  // Read straight from the row, so that reduce16 and not Qt's own conversion decides the 8-bit
  // value.
  if (image.format() == QImage::Format_Grayscale16) {
    const std::uint8_t v = reduce16(reinterpret_cast<const quint16*>(image.constScanLine(y))[x]);
    return {v, v, v};
  }
  return rgbOverWhite(image.pixel(x, y));
}

// The bits field is the depth reported after loading, which can differ from that of the file:
// 16-bit gray is reported as 8, a 4-bit BMP as 8 and a 32-bit BMP as 24.
struct FormatCase {
  std::string name;
  std::function<bool(const QString&)> write;
  std::function<Rgb(int, int)> expected;
  int bits;
};

FormatCase viaQt(const std::string& name, const char* format, const QImage& image, int bits) {
  // Both lambdas capture by value, because they run after the images local to formatCases are
  // gone.
  return {name, [=](const QString& path) { return QImageWriter(path, format).write(image); },
          [=](int x, int y) { return expectedOf(image, x, y); }, bits};
}

FormatCase viaTiff(const std::string& name, std::vector<TiffPage> pages,
                   std::function<Rgb(int, int)> expected, int bits) {
  return {name, [=](const QString& path) { return test::writeTiff(path, pages); }, expected, bits};
}

std::vector<FormatCase> formatCases() {
  std::vector<FormatCase> cases;
  const std::pair<int, const char*> compressions[] = {
      {COMPRESSION_NONE, "none"},    {COMPRESSION_CCITTFAX3, "g3"},
      {COMPRESSION_CCITTFAX4, "g4"}, {COMPRESSION_PACKBITS, "packbits"},
      {COMPRESSION_LZW, "lzw"},      {COMPRESSION_ADOBE_DEFLATE, "deflate"}};
  // Six compressions times two photometrics give twelve cases, which share one expected picture.
  for (const auto& [compression, name] : compressions)
    for (const int photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK})
      cases.push_back(viaTiff(std::string("tiff bilevel ") + name +
                                  (photometric == PHOTOMETRIC_MINISWHITE ? " min-is-white" : " min-is-black"),
                              {bilevelTiff(compression, photometric)}, bilevel, 1));
  cases.push_back(viaTiff(
      "tiff gray", {grayTiff(PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW)},
      [](int x, int y) {
        const auto v = grayAt(x, y);
        return Rgb{v, v, v};
      },
      8));
  cases.push_back(viaTiff(
      "tiff gray min-is-white", {grayTiff(PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE)},
      [](int x, int y) {
        const auto v = static_cast<std::uint8_t>(255 - grayAt(x, y));
        return Rgb{v, v, v};
      },
      8));
  cases.push_back(viaTiff(
      "tiff gray 16", {gray16Tiff()},
      [](int x, int y) {
        const auto v = reduce16(gray16At(x, y));
        return Rgb{v, v, v};
      },
      8));
  cases.push_back(viaTiff(
      "tiff palette", {paletteTiff()}, [](int x, int y) { return paletteColour(paletteIndex(x, y)); }, 8));
  cases.push_back(viaTiff("tiff rgb", {rgbTiff()}, rgbAt, 24));
  TiffPage second = bilevelTiff(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK);  // inverse picture
  cases.push_back(viaTiff("tiff first page",
                          {bilevelTiff(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE), second}, bilevel, 1));

  const QImage mono = monoImage();
  QImage indexed(kW, kH, QImage::Format_Indexed8);
  QList<QRgb> table;
  // Every fourth entry has an alpha equal to its index, so these colours are partly transparent
  // and have to be blended over white.
  for (int i = 0; i < 256; ++i) table << qRgba(i, 255 - i, i % 7 * 30, i % 4 ? 255 : i % 256);
  // Entry 0 stands for paper. Without this line, the opaque table made further down would turn it
  // into green (0, 255, 0).
  table[0] = qRgb(255, 255, 255);
  indexed.setColorTable(table);
  QImage gray(kW, kH, QImage::Format_Grayscale8);
  QImage gray16(kW, kH, QImage::Format_Grayscale16);
  QImage rgb(kW, kH, QImage::Format_RGB32);
  QImage argb(kW, kH, QImage::Format_ARGB32);
  QImage rgba64(kW, kH, QImage::Format_RGBA64);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      indexed.setPixel(x, y, static_cast<uint>(ink(x, y) ? (x * 13 + y) % 256 : 0));
      gray.scanLine(y)[x] = grayAt(x, y);
      reinterpret_cast<quint16*>(gray16.scanLine(y))[x] = gray16At(x, y);
      const Rgb c = rgbAt(x, y);
      rgb.setPixel(x, y, qRgb(c.r, c.g, c.b));
      argb.setPixel(x, y, qRgba(c.r, c.g, c.b, (x * 5 + y) % 256));
      // Red, green and alpha come from different positions of the pattern, so exchanged channels
      // do not cancel out; alpha takes both 0 and 65535.
      reinterpret_cast<QRgba64*>(rgba64.scanLine(y))[x] =
          QRgba64::fromRgba64(gray16At(x, y), gray16At(y, x), 0, gray16At(x + 1, y));
    }
  cases.push_back(viaQt("png mono", "png", mono, 1));
  cases.push_back(viaQt("png palette with alpha", "png", indexed, 8));
  cases.push_back(viaQt("png gray", "png", gray, 8));
  cases.push_back(viaQt("png gray 16", "png", gray16, 8));
  cases.push_back(viaQt("png rgb", "png", rgb, 24));
  cases.push_back(viaQt("png rgba", "png", argb, 24));
  cases.push_back(viaQt("png rgba 16", "png", rgba64, 24));

  QImage opaqueIndexed = indexed;
  // Drops the alpha for the BMP case. The PNG case above captured its own copy of the image, so
  // its transparent entries stay as they were.
  for (QRgb& c : table) c = qRgb(qRed(c), qGreen(c), qBlue(c));
  opaqueIndexed.setColorTable(table);
  cases.push_back(viaQt("bmp 1 bit", "bmp", mono, 1));
  cases.push_back(viaQt("bmp 8 bit", "bmp", opaqueIndexed, 8));
  cases.push_back(viaQt("bmp 24 bit", "bmp", rgb, 24));
  std::vector<std::uint8_t> quads;
  for (int i = 0; i < 16; ++i) {
    // BMP palettes store blue, green, red and a fourth byte for each entry.
    const Rgb c = paletteColour(i);
    quads.insert(quads.end(), {c.b, c.g, c.r, 0});
  }
  std::vector<std::uint8_t> nibbles;
  std::vector<std::uint8_t> bgrx;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // A 4-bit index ends at 15, so palette index 17 becomes 1 and 16 becomes the white entry 0;
      // the expected colours apply the same remainder.
      nibbles.push_back(static_cast<std::uint8_t>(paletteIndex(x, y) % 16));
      const Rgb c = rgbAt(x, y);
      // The fourth byte is 0 in each pixel while the expected colours are opaque, so it must not
      // be read as transparency.
      bgrx.insert(bgrx.end(), {c.b, c.g, c.r, 0});
    }
  cases.push_back(
      {"bmp 4 bit",
       [=](const QString& p) { return test::writeFile(p, test::makeBmp(kW, kH, 4, nibbles, quads)); },
       [](int x, int y) { return paletteColour(paletteIndex(x, y) % 16); }, 8});
  cases.push_back({"bmp 32 bit",
                   [=](const QString& p) { return test::writeFile(p, test::makeBmp(kW, kH, 32, bgrx)); },
                   rgbAt, 24});

  // GIF: white, black, near-white, and a transparent red; the second frame differs.
  const std::vector<std::uint8_t> gifPalette = {255, 255, 255, 0, 0, 0, 255, 255, 254, 255, 0, 0};
  test::GifFrame first{kW, kH, {}, 3};
  // A frame filled with index 1, black, which would be obvious if it were decoded in place of the
  // first.
  test::GifFrame other{kW, kH, std::vector<std::uint8_t>(kW * kH, 1), -1};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      first.indices.push_back(static_cast<std::uint8_t>(ink(x, y) ? 1 + (x + y) % 3 : 0));
  cases.push_back({"gif first frame",
                   [=](const QString& p) {
                     return test::writeFile(p, test::makeGif(gifPalette, {first, other}));
                   },
                   [](int x, int y) {
                     if (!ink(x, y)) return white();
                     const int i = 1 + (x + y) % 3;
                     // Index 3 is the transparent entry: it has to show as white, not as its
                     // palette red, and so it is no ink either.
                     return i == 1 ? black() : i == 2 ? Rgb{255, 255, 254} : white();
                   },
                   8});
  return cases;
}

class ImagingFiles : public ::testing::Test {
 protected:
  void SetUp() override { IKLoadLibrary(); }
  void TearDown() override { IKUnloadLibrary(); }
  QTemporaryDir dir;
};

TEST_F(ImagingFiles, EveryFormatDecodesToItsColours) {
  for (const FormatCase& c : formatCases()) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromStdString(c.name).replace(' ', '_'));
    ASSERT_TRUE(c.write(path));
    const IKHandle handle = IKFileLoad(path);
    ASSERT_NE(handle, 0u);
    IKImageInfo info;
    ASSERT_TRUE(IKGetImageType(handle, info));
    EXPECT_EQ(info.bitsPerPixel, c.bits);
    const ImageSize size = MeasureImage(handle);
    ASSERT_EQ(size.width, kW);
    ASSERT_EQ(size.height, kH);
    int wrong = 0;
    std::vector<PixelRun> runs;
    // The stream a conversion reads must give the runs the held pixels give.
    const std::unique_ptr<InkRows> ink = thresholdInk(IKTakeRows(handle), WhiteRule{});
    for (int y = 0; y < kH; ++y) {
      std::vector<PixelRun> expectedRuns;
      for (int x = 0; x < kW; ++x) {
        std::uint8_t rgb[3];
        ASSERT_TRUE(IKGetPixel(handle, x, y, rgb));
        const Rgb want = c.expected(x, y);
        if (Rgb{rgb[0], rgb[1], rgb[2]} != want && wrong++ < 3)
          ADD_FAILURE() << "(" << x << "," << y << ") is " << int(rgb[0]) << "," << int(rgb[1]) << ","
                        << int(rgb[2]) << " not " << int(want.r) << "," << int(want.g) << "," << int(want.b);
        // Builds the runs from the expected colours: a coloured pixel extends the last run if it
        // directly follows it and otherwise opens a new one. Colour at x = 3, 4 and 6 gives {3, 4}
        // and {6, 6}.
        if (isWhite(want)) continue;
        if (!expectedRuns.empty() && expectedRuns.back().last == x - 1)
          expectedRuns.back().last = x;
        else
          expectedRuns.push_back({x, x});
      }
      findInkRuns(ink->next(), kW, runs);
      // The counts have to match before the loop indexes both lists with the same i.
      ASSERT_EQ(runs.size(), expectedRuns.size()) << "row " << y;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, expectedRuns[i].first) << "row " << y;
        EXPECT_EQ(runs[i].last, expectedRuns[i].last) << "row " << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    IKFreeMemory(handle);
  }
}

// Resolutions become whole dpi: 157.48 per centimetre · 2.54 = 399.999 gives 400, 299.7 gives 300,
// 0.3 is raised to 1, and a file without a resolution counts as 72. Despite that rounding, the
// measured size has to equal the pixel size exactly.
TEST_F(ImagingFiles, SizeComesOutExactAtAnyTiffResolution) {
  struct Case {
    const char* name;
    std::optional<double> x, y;
    int unit;
    std::int32_t dpiX, dpiY;
  } cases[] = {
      {"none", {}, {}, RESUNIT_INCH, 72, 72},
      {"72", 72.0, 72.0, RESUNIT_INCH, 72, 72},
      {"400", 400.0, 400.0, RESUNIT_INCH, 400, 400},
      {"299.7", 299.7, 299.7, RESUNIT_INCH, 300, 300},
      {"300 x 600", 300.0, 600.0, RESUNIT_INCH, 300, 600},
      {"157.48 per cm", 157.48, 157.48, RESUNIT_CENTIMETER, 400, 400},
      {"0.3 dpi", 0.3, 0.3, RESUNIT_INCH, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A single pixel and a wide, flat image are included, since rounding errors show at the
    // extremes.
    for (const QSize size : {QSize(kW, kH), QSize(1, 1), QSize(1001, 3)}) {
      test::TiffPage page =
          test::tiffPage(size.width(), size.height(), 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW);
      page.data.assign(static_cast<std::size_t>(size.width() * size.height()), 200);
      page.xResolution = c.x;
      page.yResolution = c.y;
      page.resolutionUnit = c.unit;
      // The same file is overwritten in each round, after the previous handle was freed.
      const QString path = dir.filePath("res.tif");
      ASSERT_TRUE(test::writeTiff(path, {page}));
      const IKHandle handle = IKFileLoad(path);
      ASSERT_NE(handle, 0u);
      // Neither start value is a valid expectation, so outputs left unwritten would fail.
      std::int32_t dx = 0;
      std::int32_t dy = 0;
      ASSERT_TRUE(IKGetDpi(handle, dx, dy));
      EXPECT_EQ(dx, c.dpiX);
      EXPECT_EQ(dy, c.dpiY);
      const ImageSize measured = MeasureImage(handle);
      EXPECT_EQ(measured.width, size.width());
      EXPECT_EQ(measured.height, size.height());
      IKFreeMemory(handle);
    }
  }
}

}  // namespace
}  // namespace rl
