// Colours of small TIFF files asserted from the format itself: the cases Qt's
// plugin read wrongly (gray with alpha, 16-bit MinIsWhite, 16-bit separate
// planes) and the main cases, so that they stand without the old reader.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <cstring>

#include "imaging/tiff/tiff_rows.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/imaging/tiff_test_rows.h"

namespace rl {
namespace {

using test::TiffFixture;

// Writes small TIFF files to a temporary directory, decodes them and compares the colours and
// resolutions with values worked out from the format. The single-row cases travel as a table:
// colourCase builds a fixture with its expected row, colourCases collects them, and one
// parameterised test writes, decodes and checks them pixel by pixel. YCbCr and JBIG have their own
// tests, since they need a tolerance, a packed chroma layout or many rows. The resolution tests
// only open the file and read its info, without decoding a row.
std::vector<std::uint8_t> bytes16(std::initializer_list<std::uint16_t> values) {
  std::vector<std::uint8_t> out(2 * values.size());
  // Copies the values in the machine's own byte order, which is how libtiff takes 16-bit samples
  // in memory; on a little-endian machine 257 gives 01 01 and 256 gives 00 01.
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}

// One parameter of the table test. The row must hold as many colours as the fixture is wide,
// because the test indexes it by pixel.
struct ColourCase {
  std::string name;
  TiffFixture fixture;
  RowFormat format;
  std::vector<Rgb> row;  // the colours of the single row
};

// GoogleTest finds this by argument type and prints the name in failures; without it the parameter
// would be dumped as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

// Fills in what the cases share and fixes the height at 1. Extra samples, separate planes and the
// colormap keep their defaults here, so a caller that needs them sets them on the returned case.
ColourCase colourCase(std::string name, int width, int bits, int samples, int photometric,
                      std::vector<std::uint8_t> data, RowFormat format, std::vector<Rgb> row) {
  TiffFixture s;
  s.width = width;
  s.height = 1;
  s.bits = bits;
  s.samples = samples;
  s.photometric = photometric;
  s.data = std::move(data);
  return {std::move(name), std::move(s), format, std::move(row)};
}

const Rgb kBlack{0, 0, 0};
const Rgb kWhite{255, 255, 255};
Rgb gray(std::uint8_t v) { return {v, v, v}; }

// A case with fields beyond colourCase's arguments is changed through its fixture before
// push_back, which stores a copy; a later change would not reach the table.
std::vector<ColourCase> colourCases() {
  std::vector<ColourCase> cases;
  const RowFormat bilevel = RowFormat::Bilevel;
  const RowFormat indexed = RowFormat::Indexed8;
  const RowFormat rgb = RowFormat::Rgb24;
  // 1 bit stays 1 bit; the photometric picks which value is black.
  cases.push_back(
      colourCase("BilevelMinIsWhite", 10, 1, 1, PHOTOMETRIC_MINISWHITE, {0xB0, 0x40}, bilevel,
                 {kBlack, kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack}));
  // The same bytes as above with the opposite colours: 0xB0 0x40 is 10110000 01, and here a 1 is
  // white.
  cases.push_back(
      colourCase("BilevelMinIsBlack", 10, 1, 1, PHOTOMETRIC_MINISBLACK, {0xB0, 0x40}, bilevel,
                 {kWhite, kBlack, kWhite, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}));
  // Small gray depths spread over 0..255.
  cases.push_back(colourCase("Gray2", 4, 2, 1, PHOTOMETRIC_MINISBLACK, {0x1B}, indexed,
                             {gray(0), gray(85), gray(170), gray(255)}));
  // Four bits scale by 17 and are then inverted: the samples 0, 5 and 15 give 255, 255 - 85 = 170
  // and 0.
  cases.push_back(colourCase("Gray4MinIsWhite", 3, 4, 1, PHOTOMETRIC_MINISWHITE, {0x05, 0xF0}, indexed,
                             {gray(255), gray(170), gray(0)}));
  cases.push_back(colourCase("Gray8MinIsWhite", 3, 8, 1, PHOTOMETRIC_MINISWHITE, {0, 100, 255}, indexed,
                             {gray(255), gray(155), gray(0)}));
  // 16 bits by reduce16: only 65535 is white, also when MinIsWhite.
  cases.push_back(colourCase("Gray16", 4, 16, 1, PHOTOMETRIC_MINISBLACK, bytes16({65535, 65534, 257, 0}),
                             indexed, {gray(255), gray(254), gray(1), gray(0)}));
  // Pins the order of the steps: the sample is inverted at 16 bits and then reduced. 1 becomes
  // 65534 and so 254; reduced first, it would be 0 and come out as 255.
  cases.push_back(colourCase("Gray16MinIsWhite", 4, 16, 1, PHOTOMETRIC_MINISWHITE,
                             bytes16({0, 1, 257, 65535}), indexed,
                             {gray(255), gray(254), gray(254), gray(0)}));
  // Gray with alpha over white.
  ColourCase grayAlpha = colourCase("Gray8UnassociatedAlpha", 3, 8, 2, PHOTOMETRIC_MINISBLACK,
                                    {0, 0, 0, 255, 100, 128}, indexed, {kWhite, kBlack, gray(177)});
  // The colour is weighted by alpha and white fills the rest: 100 at alpha 128 gives 100 * 128 /
  // 255 + 127 = 177.
  grayAlpha.fixture.extraSamples = {EXTRASAMPLE_UNASSALPHA};
  cases.push_back(grayAlpha);
  ColourCase grayPremultiplied = colourCase("Gray8AssociatedAlpha", 3, 8, 2, PHOTOMETRIC_MINISBLACK,
                                            {0, 0, 0, 255, 50, 128}, indexed, {kWhite, kBlack, gray(177)});
  // The stored 50 is already multiplied by alpha, so only the white share is added: 50 + (255 -
  // 128) = 177.
  grayPremultiplied.fixture.extraSamples = {EXTRASAMPLE_ASSOCALPHA};
  cases.push_back(grayPremultiplied);
  ColourCase gray16Alpha =
      colourCase("Gray16UnassociatedAlpha", 3, 16, 2, PHOTOMETRIC_MINISBLACK,
                 bytes16({0, 0, 0, 65535, 0, 32768}), indexed, {kWhite, kBlack, gray(127)});
  // Black at alpha 32768 leaves 32767 of white, and 32767 / 257 rounds down to 127.
  gray16Alpha.fixture.extraSamples = {EXTRASAMPLE_UNASSALPHA};
  cases.push_back(gray16Alpha);
  ColourCase grayUnspecified = colourCase("Gray8UnspecifiedExtraIgnored", 2, 8, 2, PHOTOMETRIC_MINISBLACK,
                                          {40, 0, 200, 255}, indexed, {gray(40), gray(200)});
  // Were the second sample taken as alpha, the first pixel (40, 0) would turn white.
  grayUnspecified.fixture.extraSamples = {EXTRASAMPLE_UNSPECIFIED};
  cases.push_back(grayUnspecified);
  // Colormaps, one rule at every depth: 16-bit entries reduced like every
  // 16-bit value (0xFF00 is no white), 8-bit entries when none exceeds 255.
  const auto paletteCase = [](std::string name, int bits, std::uint8_t data,
                              std::vector<std::array<std::uint16_t, 3>> entries, std::vector<Rgb> row) {
    // A TIFF colormap has an entry for every value the depth can hold, whatever the image uses.
    const int n = 1 << bits;
    // The pixels come from the one data byte, so the width times the bits may not exceed 8.
    const int width = static_cast<int>(row.size());
    ColourCase c = colourCase(std::move(name), width, bits, 1, PHOTOMETRIC_PALETTE, {data},
                              RowFormat::Indexed8, std::move(row));
    // Entries not listed stay 0, that is black.
    c.fixture.colormap.assign(static_cast<std::size_t>(3 * n), 0);
    // The colormap holds all reds, then all greens, then all blues, so channel k of entry i lies
    // at k * n + i. With 4 bits, the green of entry 1 is at 16 + 1 = 17.
    for (std::size_t i = 0; i < entries.size(); ++i)
      for (std::size_t k = 0; k < 3; ++k)
        c.fixture.colormap[k * static_cast<std::size_t>(n) + i] = entries[i][k];
    return c;
  };
  cases.push_back(paletteCase("Palette8SixteenBitEntries", 8, 2,
                              {{0xFFFF, 0xFFFF, 0xFFFF}, {0x1234, 0x5678, 0x9ABC}, {0xFF00, 0xFF00, 0xFF00}},
                              {{254, 254, 254}}));
  cases.push_back(paletteCase("Palette8EightBitEntries", 8, 1, {{0, 0, 0}, {255, 128, 7}}, {{255, 128, 7}}));
  // 0x10 holds the indices 1 and 0. The reduction agrees with dividing by 257 and rounding down:
  // 0xFF00 gives 254, 0x8080 gives 128 and 0xFFFF gives 255.
  cases.push_back(paletteCase("Palette4SixteenBitEntries", 4, 0x10, {{0, 0, 0}, {0xFF00, 0x8080, 0xFFFF}},
                              {{254, 128, 255}, kBlack}));
  cases.push_back(
      paletteCase("Palette4EightBitEntries", 4, 0x10, {{0, 0, 0}, {200, 100, 50}}, {{200, 100, 50}, kBlack}));
  cases.push_back(
      paletteCase("Palette2SixteenBitEntries", 2, 0x40, {{0, 0, 0}, {0, 0, 0x8000}}, {{0, 0, 0x7F}, kBlack}));
  // Even a palette of two entries is expected as Indexed8, not Bilevel. The top bits of 0x40 are 0
  // and 1, so entry 0 comes first.
  cases.push_back(
      paletteCase("Palette1EightBitEntries", 1, 0x40, {{255, 255, 255}, {9, 8, 7}}, {kWhite, {9, 8, 7}}));
  // RGB, its alpha kinds, 16 bits, separate planes, CMYK.
  cases.push_back(
      colourCase("Rgb8", 2, 8, 3, PHOTOMETRIC_RGB, {200, 100, 0, 1, 2, 3}, rgb, {{200, 100, 0}, {1, 2, 3}}));
  ColourCase rgbAlpha = colourCase("Rgb8UnassociatedAlpha", 2, 8, 4, PHOTOMETRIC_RGB,
                                   {200, 100, 0, 128, 10, 20, 30, 0}, rgb, {{227, 177, 127}, kWhite});
  // The gray rule, channel by channel: 200, 100 and 0 at alpha 128 give 227, 177 and 127. At alpha
  // 0 the stored 10, 20, 30 must not show through the white.
  rgbAlpha.fixture.extraSamples = {EXTRASAMPLE_UNASSALPHA};
  cases.push_back(rgbAlpha);
  ColourCase rgbPremultiplied = colourCase("Rgb8AssociatedAlpha", 2, 8, 4, PHOTOMETRIC_RGB,
                                           {100, 50, 0, 128, 0, 0, 0, 0}, rgb, {{227, 177, 127}, kWhite});
  rgbPremultiplied.fixture.extraSamples = {EXTRASAMPLE_ASSOCALPHA};
  cases.push_back(rgbPremultiplied);
  // An unspecified extra sample is no alpha (TIFF 6.0).
  ColourCase rgbUnspecified =
      colourCase("Rgb8UnspecifiedExtraIgnored", 2, 8, 4, PHOTOMETRIC_RGB, {200, 100, 0, 0, 10, 20, 30, 128},
                 rgb, {{200, 100, 0}, {10, 20, 30}});
  rgbUnspecified.fixture.extraSamples = {EXTRASAMPLE_UNSPECIFIED};
  cases.push_back(rgbUnspecified);
  cases.push_back(colourCase("Rgb16", 2, 16, 3, PHOTOMETRIC_RGB, bytes16({65535, 32896, 0, 257, 256, 65534}),
                             rgb, {{255, 128, 0}, {1, 0, 254}}));
  ColourCase rgb16Premultiplied = colourCase("Rgb16AssociatedAlpha", 1, 16, 4, PHOTOMETRIC_RGB,
                                             bytes16({32768, 0, 0, 32768}), rgb, {{255, 127, 127}});
  // Blending comes before the reduction to 8 bits: green is 0 + 32767, which reduces to 127.
  // Reducing alpha to 127 first would leave 255 - 127 = 128.
  rgb16Premultiplied.fixture.extraSamples = {EXTRASAMPLE_ASSOCALPHA};
  cases.push_back(rgb16Premultiplied);
  ColourCase rgb16Separate =
      colourCase("Rgb16Separate", 2, 16, 3, PHOTOMETRIC_RGB, bytes16({65535, 0, 32896, 0, 65535, 257}), rgb,
                 {{255, 0, 128}, {0, 255, 1}});
  // The data above is still listed pixel by pixel (65535, 0, 32896 is the first pixel); this flag
  // changes only how the file stores it.
  rgb16Separate.fixture.separatePlanes = true;
  cases.push_back(rgb16Separate);
  // Each channel is (255 - ink) * (255 - black) / 255. For 128, 64, 0, 32 that is 127 * 223 / 255
  // = 111, then 191 * 223 / 255 = 167, then 223.
  cases.push_back(colourCase("Cmyk", 4, 8, 4, PHOTOMETRIC_SEPARATED,
                             {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128, 64, 0, 32}, rgb,
                             {kWhite, {0, 255, 255}, kBlack, {111, 167, 223}}));
  return cases;
}

class TiffColours : public testing::TestWithParam<ColourCase> {};

TEST_P(TiffColours, FollowTheFormat) {
  const ColourCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("image.tif");
  ASSERT_TRUE(test::writeTiffFixture(path, c.fixture));
  const test::DecodedTiff decoded = test::decodeTiff(path.toStdString());
  // These stop the test on a mismatch, since the pixel loop below relies on the decoded size.
  ASSERT_EQ(decoded.info.format, c.format);
  ASSERT_EQ(decoded.info.width, c.fixture.width);
  ASSERT_EQ(decoded.info.height, 1);
  for (int x = 0; x < c.fixture.width; ++x) {
    const Rgb got = test::colourAt(decoded, x, 0);
    const Rgb& want = c.row[static_cast<std::size_t>(x)];
    EXPECT_EQ(got, want) << "pixel " << x << ": " << int{got.r} << " " << int{got.g} << " " << int{got.b};
  }
  // Both photometrics store the same bytes, so this also shows that the rows are not inverted for
  // either; the polarity has to be carried beside them.
  if (c.format == RowFormat::Bilevel) {
    EXPECT_EQ(decoded.rows[0], c.fixture.data) << "1 bit a pixel as stored, bits past the width 0";
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Definitions, TiffColours, testing::ValuesIn(colourCases()),
                         [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

// Lossy JPEG with subsampled chroma still gives a flat colour back closely.
TEST(TiffYCbCr, JpegFlatColour) {
  TiffFixture s;
  s.width = 40;
  s.height = 24;
  s.samples = 3;
  s.photometric = PHOTOMETRIC_YCBCR;
  s.compression = COMPRESSION_JPEG;
  s.ycbcrSubsampling = 2;
  // The samples are given as RGB although the file stores YCbCr, so the colours read back are
  // compared with these same numbers.
  for (int i = 0; i < s.width * s.height; ++i) s.data.insert(s.data.end(), {200, 30, 60});
  QTemporaryDir dir;
  const QString path = dir.filePath("jpeg.tif");
  ASSERT_TRUE(test::writeTiffFixture(path, s));
  const test::DecodedTiff decoded = test::decodeTiff(path.toStdString());
  // With 2 × 2 subsampling JPEG works in blocks of 16 × 16. Neither 40 nor 24 is a multiple of 16,
  // so the corner (39, 23) lies in a partly used block.
  for (const auto& [x, y] : {std::pair{0, 0}, {39, 23}, {17, 11}}) {
    const Rgb c = test::colourAt(decoded, x, y);
    EXPECT_NEAR(c.r, 200, 4);
    EXPECT_NEAR(c.g, 30, 4);
    EXPECT_NEAR(c.b, 60, 4);
  }
}

// YCbCr without JPEG goes through libtiff's own conversion.
TEST(TiffYCbCr, UncompressedSubsampled) {
  TiffFixture s;
  s.width = 4;
  s.height = 2;
  s.samples = 3;
  s.photometric = PHOTOMETRIC_YCBCR;
  s.ycbcrSubsampling = 2;
  // Two 2 × 2 blocks: four lumas, then Cb and Cr; neutral chroma is 128.
  s.data = {255, 255, 255, 255, 128, 128, 0, 0, 0, 0, 128, 128};
  QTemporaryDir dir;
  const QString path = dir.filePath("ycbcr.tif");
  ASSERT_TRUE(test::writeTiffFixture(path, s));
  const test::DecodedTiff decoded = test::decodeTiff(path.toStdString());
  ASSERT_EQ(decoded.info.format, RowFormat::Rgb24);
  // A block spans two rows, so both rows must show the same halves. With neutral chroma the
  // conversion returns the luma itself, which allows exact comparison.
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(test::colourAt(decoded, 0, y), kWhite);
    EXPECT_EQ(test::colourAt(decoded, 1, y), kWhite);
    EXPECT_EQ(test::colourAt(decoded, 2, y), kBlack);
    EXPECT_EQ(test::colourAt(decoded, 3, y), kBlack);
  }
}

// JBIG decodes whole strips only (Qt's plugin read none); rows as stored.
TEST(TiffJbig, RowsAsStored) {
  TiffFixture s;
  s.width = 37;
  s.height = 21;
  s.bits = 1;
  s.photometric = PHOTOMETRIC_MINISWHITE;
  s.compression = COMPRESSION_JBIG;  // one strip: libtiff encodes no more
  test::fillSamples(s, 7);
  QTemporaryDir dir;
  const QString path = dir.filePath("jbig.tif");
  ASSERT_TRUE(test::writeTiffFixture(path, s));
  const test::DecodedTiff decoded = test::decodeTiff(path.toStdString());
  ASSERT_EQ(decoded.info.format, RowFormat::Bilevel);
  // MinIsWhite shows in the palette, where 1 is black, while the bits stay as stored.
  EXPECT_EQ(decoded.info.palette[1], kBlack);
  const std::size_t lineBytes = test::tiffLineBytes(s);
  for (int y = 0; y < s.height; ++y) {
    std::vector<std::uint8_t> stored(s.data.begin() + static_cast<std::ptrdiff_t>(lineBytes * y),
                                     s.data.begin() + static_cast<std::ptrdiff_t>(lineBytes * (y + 1)));
    // Clears the three padding bits of the expected line, because the decoder has to return them
    // as 0 whatever the fixture held there.
    stored.back() &= 0xF8;  // 37 pixels: the last byte holds 5
    EXPECT_EQ(decoded.rows[static_cast<std::size_t>(y)], stored) << "row " << y;
  }
}

// Densities as stated in the file, with the whole dots per metre expected from them.
struct ResolutionCase {
  float x;
  float y;
  int unit;
  std::int32_t dotsPerMeterX;
  std::int32_t dotsPerMeterY;
};

TEST(TiffResolution, DotsPerMeterByUnit) {
  // Inches divide by 0.0254 and centimetres multiply by 100: 300 / 0.0254 = 11811.02 gives 11811,
  // and 40 * 100 gives 4000. Without a unit the numbers state only a ratio, so the result is 0.
  const ResolutionCase cases[] = {
      {300, 300, RESUNIT_INCH, 11811, 11811},
      {300, 600, RESUNIT_INCH, 11811, 23622},
      {118.11f, 40, RESUNIT_CENTIMETER, 11811, 4000},
      {300, 300, RESUNIT_NONE, 0, 0},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("res.tif");
  for (const ResolutionCase& c : cases) {
    TiffFixture s;
    s.width = 8;
    s.height = 1;
    s.bits = 1;
    s.photometric = PHOTOMETRIC_MINISWHITE;
    s.data = {0x0F};
    s.xResolution = c.x;
    s.yResolution = c.y;
    s.resolutionUnit = c.unit;
    ASSERT_TRUE(test::writeTiffFixture(path, s));
    // The info is held by value because the opened source is a temporary of this statement.
    const RasterInfo info = openTiffRows(path.toStdString())->info();
    EXPECT_EQ(info.dotsPerMeterX, c.dotsPerMeterX) << c.x << " unit " << c.unit;
    EXPECT_EQ(info.dotsPerMeterY, c.dotsPerMeterY) << c.y << " unit " << c.unit;
  }
}

// With the resolution fields left at their defaults, 0 stands for no known density; no usual
// screen or print value is put in its place.
TEST(TiffResolution, NoneStatedIsZero) {
  TiffFixture s;
  s.width = 8;
  s.height = 1;
  s.bits = 1;
  s.photometric = PHOTOMETRIC_MINISWHITE;
  s.data = {0x0F};
  QTemporaryDir dir;
  const QString path = dir.filePath("plain.tif");
  ASSERT_TRUE(test::writeTiffFixture(path, s));
  const RasterInfo info = openTiffRows(path.toStdString())->info();
  EXPECT_EQ(info.dotsPerMeterX, 0);
  EXPECT_EQ(info.dotsPerMeterY, 0);
}

}  // namespace
}  // namespace rl
