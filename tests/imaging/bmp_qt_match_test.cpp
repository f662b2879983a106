// Ordinary BMPs decode exactly as Qt's reader decoded them before: same
// size, resolution and colour at every pixel, over every header version,
// depth, direction and the RLE codings Qt read right.
#include <gtest/gtest.h>

#include <QString>

#include "imaging/bmp/bmp_rows.h"
#include "imaging/kit/measure.h"
#include "tests/imaging/bmp_test_support.h"
#include "tests/imaging/qt_reference.h"

namespace rl {
namespace {

using test::BmpFixture;

// A row takes 9, 34, 67 or 201 bytes at 1, 4, 8 or 24 bits, leaving 3, 2, 1 or 3 bytes of padding.
constexpr int kW = 67;  // rows of every padding: 67 bits, nibbles, bytes, triples
constexpr int kH = 23;

// Integer division gives steps of three equal indices, with 16 colours 0 0 0 7 7 7 and so on in
// row 0, which RLE stores as encoded runs; pixel 66 is left over as a run of one.
std::uint32_t indexAt(int x, int y, int colours) {
  return static_cast<std::uint32_t>((x / 3 * 7 + y * 3) % colours);
}

// Entry 0 is white and the channels of the others change at different rates, so entry 1 is (37,
// 254, 5) and a mix-up of channels or entries shows.
std::vector<Rgb> paletteOf(int n) {
  std::vector<Rgb> p;
  for (int i = 0; i < n; ++i)
    p.push_back(i == 0 ? Rgb{255, 255, 255}
                       : Rgb{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 5)});
  return p;
}

// Red follows x, green y and blue their sum, so swapped channels, mirrored rows or a shift by a
// pixel change the colours.
std::uint32_t rgbAt(int x, int y) {
  return static_cast<std::uint32_t>((x * 11 % 256) << 16 | (y * 9 % 256) << 8 | ((x + y) * 5 % 256));
}

BmpFixture paletted(int headerSize, int bits, int height, int colours) {
  BmpFixture f;
  f.headerSize = headerSize;
  f.width = kW;
  f.height = height;
  f.bits = bits;
  f.palette = paletteOf(colours);
  // A count of 0 stands for the full palette of the bit depth, so only shorter palettes are
  // written with their length.
  f.colorsUsed = colours == (1 << bits) ? 0 : static_cast<std::uint32_t>(colours);
  // Indices span the whole depth even when the palette is shorter: with 5 colours at 4 bits,
  // indices 5 to 15 have no entry, and the decoder must give them the colour Qt does.
  f.data = test::bmpRows(kW, height, bits, [&](int x, int y) { return indexAt(x, y, 1 << bits); });
  return f;
}

BmpFixture direct(int headerSize, int bits, int height, const std::function<std::uint32_t(int, int)>& value) {
  BmpFixture f;
  f.headerSize = headerSize;
  f.width = kW;
  f.height = height;
  f.bits = bits;
  f.data = test::bmpRows(kW, height, bits, value);
  return f;
}

BmpFixture rle(bool fourBit) {
  BmpFixture f;
  f.width = kW;
  f.height = kH;
  f.bits = fourBit ? 4 : 8;
  f.compression = fourBit ? 2 : 1;
  f.palette = paletteOf(fourBit ? 16 : 40);
  // Only 40 of the 256 possible RLE8 entries exist, and the indices stay below that.
  f.colorsUsed = fourBit ? 0 : 40;
  f.data = test::bmpRle(kW, kH, fourBit, [&](int x, int y) { return indexAt(x, y, fourBit ? 16 : 40); });
  return f;
}

struct QtCase {
  const char* name;
  BmpFixture bmp;
  RowFormat format;
};

std::vector<QtCase> qtCases() {
  std::vector<QtCase> cases;
  BmpFixture mono = paletted(40, 1, kH, 2);
  mono.palette = {{255, 255, 255}, {0, 0, 0}};
  cases.push_back({"1 bit", mono, RowFormat::Bilevel});
  BmpFixture inverse = paletted(40, 1, -kH, 2);
  inverse.palette = {{10, 10, 200}, {250, 240, 230}};
  cases.push_back({"1 bit top-down, light second entry", inverse, RowFormat::Bilevel});
  // Index 1 occurs in the pixels but has no entry.
  BmpFixture oneEntry = paletted(40, 1, kH, 1);
  cases.push_back({"1 bit, one palette entry", oneEntry, RowFormat::Bilevel});
  cases.push_back({"4 bit", paletted(40, 4, kH, 16), RowFormat::Indexed8});
  cases.push_back({"4 bit top-down, 5 colours used", paletted(40, 4, -kH, 5), RowFormat::Indexed8});
  cases.push_back({"8 bit", paletted(40, 8, kH, 256), RowFormat::Indexed8});
  cases.push_back({"8 bit top-down, 20 colours used", paletted(40, 8, -kH, 20), RowFormat::Indexed8});
  cases.push_back({"24 bit", direct(40, 24, kH, rgbAt), RowFormat::Rgb24});
  cases.push_back({"24 bit top-down", direct(40, 24, -kH, rgbAt), RowFormat::Rgb24});
  // The fourth byte gets changing values that must not reach the colours.
  cases.push_back(
      {"32 bit, fourth byte unused",
       direct(40, 32, kH,
              [](int x, int y) { return rgbAt(x, y) | static_cast<std::uint32_t>(x * 40 % 256) << 24; }),
       RowFormat::Rgb24});
  cases.push_back({"32 bit top-down", direct(40, 32, -kH, rgbAt), RowFormat::Rgb24});
  BmpFixture swapped = direct(40, 32, kH, rgbAt);
  swapped.compression = 3;
  // Red is read from the low byte, where rgbAt puts blue, and blue from the third one.
  swapped.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
  cases.push_back({"32 bit bit fields, blue and red swapped", swapped, RowFormat::Rgb24});
  const auto withAlpha = [](int x, int y) {
    return rgbAt(x, y) | static_cast<std::uint32_t>((x * 29 + y) % 256) << 24;
  };
  for (int header : {108, 124}) {
    BmpFixture alpha = direct(header, 32, kH, withAlpha);
    alpha.compression = 3;
    alpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    cases.push_back({header == 108 ? "32 bit V4 bit fields with alpha" : "32 bit V5 bit fields with alpha",
                     alpha, RowFormat::Rgb24});
  }
  BmpFixture plainAlpha = direct(124, 32, -kH, withAlpha);
  // Compression stays 0, so the masks are present in the header without bit fields being declared.
  plainAlpha.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  cases.push_back({"32 bit V5 uncompressed with an alpha mask", plainAlpha, RowFormat::Rgb24});
  cases.push_back({"RLE8", rle(false), RowFormat::Indexed8});
  cases.push_back({"RLE4", rle(true), RowFormat::Indexed8});
  cases.push_back({"OS/2 1.x 1 bit", paletted(12, 1, kH, 2), RowFormat::Bilevel});
  cases.push_back({"OS/2 1.x 4 bit", paletted(12, 4, kH, 16), RowFormat::Indexed8});
  cases.push_back({"OS/2 1.x 8 bit", paletted(12, 8, kH, 256), RowFormat::Indexed8});
  cases.push_back({"OS/2 1.x 24 bit", direct(12, 24, kH, rgbAt), RowFormat::Rgb24});
  BmpFixture os2 = paletted(64, 8, kH, 100);
  // Dots per metre times 0.0254 give 299.9994 and 150.01, which come to 300 and 150 dpi once
  // rounded.
  os2.pelsPerMeterX = 11811;
  os2.pelsPerMeterY = 5906;
  cases.push_back({"OS/2 2.x 8 bit, 300 x 150 dpi", os2, RowFormat::Indexed8});
  BmpFixture resolution = direct(40, 24, kH, rgbAt);
  resolution.pelsPerMeterX = 2835;
  resolution.pelsPerMeterY = 23622;
  cases.push_back({"24 bit, 72 x 600 dpi", resolution, RowFormat::Rgb24});
  return cases;
}

class BmpAsQtRead : public test::BmpFiles {};

// Each case goes to disk once and is read twice, by Qt as the reference and by the row decoder;
// the sizes are asserted first because the pixel loop indexes both images by them.
TEST_F(BmpAsQtRead, EveryPixelSizeAndResolutionMatch) {
  for (const QtCase& c : qtCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = write("qt.bmp", c.bmp);
    const std::unique_ptr<StoredImage> qt = loadImageFile(QString::fromStdString(path));
    ASSERT_TRUE(qt) << "Qt read it";
    const std::unique_ptr<RowSource> source = openBmpRows(path);
    const RasterInfo& info = source->info();
    EXPECT_EQ(info.format, c.format);
    ASSERT_EQ(info.width, qt->width());
    ASSERT_EQ(info.height, qt->height());
    EXPECT_EQ(dpiFromDotsPerMeter(info.dotsPerMeterX), qt->dpiX);
    EXPECT_EQ(dpiFromDotsPerMeter(info.dotsPerMeterY), qt->dpiY);
    const std::vector<std::vector<Rgb>> rows = test::readColours(*source);
    // Every differing pixel is counted, but only the first three are reported, so a wholly wrong
    // image does not flood the log.
    int wrong = 0;
    for (int y = 0; y < info.height; ++y)
      for (int x = 0; x < info.width; ++x)
        if (rows[y][x] != pixelAt(*qt, x, y) && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << testing::PrintToString(rows[y][x]) << " not "
                        << testing::PrintToString(pixelAt(*qt, x, y));
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
}  // namespace rl
