// The TIFF decoder reads what the program read through Qt's TIFF plugin,
// pixel for pixel, and the format's own colours where that plugin erred.
#include "imaging/tiff/tiff_rows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "imaging/kit/measure.h"
#include "tests/imaging/qt_reference.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/imaging/tiff_test_rows.h"

namespace rl {
namespace {

using test::TiffFixture;

// Sets only the fields that nearly every case needs. The pixel data stays empty until add() in
// qtCases fills it.
TiffFixture fixture(int width, int height, int bits, int samples, int photometric,
                    int compression = COMPRESSION_NONE) {
  TiffFixture s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  s.samples = samples;
  s.photometric = photometric;
  s.compression = compression;
  return s;
}

// 2^bits entries a channel, with values above 255 unless `eightBitValues`;
// 16-bit values are multiples of 257, which Qt's shift and our reduction
// (palette cases in tiff_colours_test.cpp) read alike.
std::vector<std::uint16_t> colormap(int bits, bool eightBitValues = false) {
  const int n = 1 << bits;
  std::vector<std::uint16_t> map(static_cast<std::size_t>(3 * n));
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) {
      // Spreads the entries over the 16-bit range without randomness, so each run gets the same
      // map. Entry 1 of red is 40503 = 0x9E37: it becomes 0x9E9E by default and 0x37 with
      // eightBitValues.
      const unsigned v = (static_cast<unsigned>(i) * 40503u + static_cast<unsigned>(c) * 21001u) & 0xFFFFu;
      // All reds come first, then all greens, then all blues, the order in which writeTiffFixture
      // splits the map.
      map[static_cast<std::size_t>(c * n + i)] =
          static_cast<std::uint16_t>(eightBitValues ? v & 0xFF : (v >> 8) * 257);
    }
  return map;
}

// One file to write and the row format the decoder must report for it. The name becomes part of
// the test's name, so it must be unique and made of letters, digits and underscores.
struct QtCase {
  std::string name;
  TiffFixture fixture;
  RowFormat format;
};

// Lists the files to compare. Each add() takes the next seed, so a case inserted in the middle
// changes the random samples of those after it.
std::vector<QtCase> qtCases() {
  std::vector<QtCase> cases;
  unsigned seed = 1;
  // Fills the samples for the layout already set in s, then runs `after`. A change to the size,
  // depth or sample count must therefore be made through with(), before the fill, and a change to
  // the samples themselves through `after`, or the fill would overwrite it.
  const auto add = [&](std::string name, TiffFixture s, RowFormat format,
                       const std::function<void(TiffFixture&)>& after = {}) {
    test::fillSamples(s, seed++, s.compression == COMPRESSION_JPEG);
    if (after) after(s);
    cases.push_back({std::move(name), std::move(s), format});
  };
  // Works on its own copy, so a shared base such as `white` stays the same for the next case.
  const auto with = [](TiffFixture s, const std::function<void(TiffFixture&)>& change) {
    change(s);
    return s;
  };
  const RowFormat bilevel = RowFormat::Bilevel;
  const RowFormat indexed = RowFormat::Indexed8;
  const RowFormat rgb = RowFormat::Rgb24;

  // Bilevel: every codec for 1 bit, both photometrics, fill order, tiles.
  const TiffFixture white = fixture(37, 21, 1, 1, PHOTOMETRIC_MINISWHITE);
  // The size 37 × 21 is odd on purpose of coverage: a 1-bit row uses 5 bits of its last byte, and
  // neither side is a multiple of the tile sizes used below, so edge tiles are always partly
  // padding.
  add("BilevelMinIsWhite", white, bilevel);
  add("BilevelMinIsBlack", fixture(37, 21, 1, 1, PHOTOMETRIC_MINISBLACK), bilevel);
  add("BilevelPackBits", with(white, [](TiffFixture& s) { s.compression = COMPRESSION_PACKBITS; }), bilevel);
  add("BilevelLzw", with(white, [](TiffFixture& s) { s.compression = COMPRESSION_LZW; }), bilevel);
  add("BilevelG3OneD",
      with(white,
           [](TiffFixture& s) {
             // Options of 0 are still written as a tag, since only a negative value leaves it out;
             // the next case differs by the two-dimensional flag alone.
             s.compression = COMPRESSION_CCITTFAX3;
             s.group3Options = 0;
           }),
      bilevel);
  add("BilevelG3TwoD",
      with(white,
           [](TiffFixture& s) {
             s.compression = COMPRESSION_CCITTFAX3;
             s.group3Options = GROUP3OPT_2DENCODING;
           }),
      bilevel);
  add("BilevelG4", with(white, [](TiffFixture& s) { s.compression = COMPRESSION_CCITTFAX4; }), bilevel);
  add("BilevelG4FillOrderLsbFirst",
      with(white,
           [](TiffFixture& s) {
             // The fill order concerns the bits within the stored bytes, here those of the
             // compressed stream; the uncompressed case below has it act on the pixels directly.
             s.compression = COMPRESSION_CCITTFAX4;
             s.fillOrder = FILLORDER_LSB2MSB;
           }),
      bilevel);
  add("BilevelUncompressedLsbFirst", with(white, [](TiffFixture& s) { s.fillOrder = FILLORDER_LSB2MSB; }),
      bilevel);
  add("BilevelG4BigTiff",
      with(white,
           [](TiffFixture& s) {
             s.compression = COMPRESSION_CCITTFAX4;
             s.bigTiff = true;
           }),
      bilevel);
  add("BilevelTiledDeflate",
      with(white,
           [](TiffFixture& s) {
             // Tiles of 32 × 16 cover the image with a 2 × 2 grid; the right ones hold 5 real
             // columns and the lower ones 5 real rows.
             s.compression = COMPRESSION_ADOBE_DEFLATE;
             s.tileWidth = 32;
             s.tileLength = 16;
           }),
      bilevel);
  add("BilevelStripsOrientationBottomLeft",
      with(white,
           [](TiffFixture& s) {
             // With 4 rows a strip, 21 rows make 6 strips, the last with a single row. The
             // bottom-left orientation means the first stored row is the lowest one shown.
             s.rowsPerStrip = 4;
             s.orientation = ORIENTATION_BOTLEFT;
           }),
      bilevel);

  // Gray: 2, 4, 8 and 16 bits, predictors, tiles.
  add("Gray2", fixture(37, 21, 2, 1, PHOTOMETRIC_MINISBLACK), indexed);
  // Gray of any depth is expected as Indexed8, one byte a pixel with a palette, so 2-bit and 4-bit
  // samples must be unpacked, and MinIsWhite must end up as the right colours through the index or
  // the palette.
  add("Gray2MinIsWhite", fixture(37, 21, 2, 1, PHOTOMETRIC_MINISWHITE), indexed);
  add("Gray4", fixture(37, 21, 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS), indexed);
  add("Gray4MinIsWhite", fixture(37, 21, 4, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), indexed);
  add("Gray8", fixture(37, 21, 8, 1, PHOTOMETRIC_MINISBLACK), indexed);
  add("Gray8MinIsWhite", fixture(37, 21, 8, 1, PHOTOMETRIC_MINISWHITE), indexed);
  add("Gray8LzwPredictor",
      with(fixture(37, 21, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW),
           [](TiffFixture& s) {
             // The predictor stores differences between neighbours in a row, and the strips of 5
             // rows leave one row for the fifth and last strip.
             s.predictor = PREDICTOR_HORIZONTAL;
             s.rowsPerStrip = 5;
           }),
      indexed);
  add("Gray8Deflate", fixture(37, 21, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_DEFLATE), indexed);
  add("Gray8Tiled",
      with(fixture(37, 21, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW),
           [](TiffFixture& s) {
             // A grid of 3 × 2 tiles, the last column only 5 pixels wide.
             s.tileWidth = 16;
             s.tileLength = 16;
           }),
      indexed);
  // For JPEG, add() asks fillSamples for a smooth gradient instead of noise.
  add("Gray8Jpeg", fixture(37, 21, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG), indexed);
  // Two samples a pixel, the second without a meaning: the decoder has to step over it and still
  // give plain gray.
  add("Gray8UnspecifiedExtra",
      with(fixture(37, 21, 8, 2, PHOTOMETRIC_MINISBLACK),
           [](TiffFixture& s) { s.extraSamples = {EXTRASAMPLE_UNSPECIFIED}; }),
      indexed);
  add("Gray16", fixture(37, 21, 16, 1, PHOTOMETRIC_MINISBLACK), indexed);
  // With 16-bit samples the differences are between whole samples, not single bytes, so byte order
  // and predictor have to be undone in the right order.
  add("Gray16DeflatePredictor",
      with(fixture(37, 21, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE),
           [](TiffFixture& s) { s.predictor = PREDICTOR_HORIZONTAL; }),
      indexed);

  // Palette: 1 to 8 bits; smaller maps holding 8-bit values taken as such.
  for (const int bits : {1, 2, 4, 8})
    add("Palette" + std::to_string(bits),
        with(fixture(37, 21, bits, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW),
             [bits](TiffFixture& s) { s.colormap = colormap(bits); }),
        indexed);
  // No entry of this map exceeds 255, which is what tells it apart from a map with full 16-bit
  // values.
  add("Palette4EightBitValues",
      with(fixture(37, 21, 4, 1, PHOTOMETRIC_PALETTE),
           [](TiffFixture& s) { s.colormap = colormap(4, true); }),
      indexed);

  // RGB: 8 and 16 bits, strips, tiles, separate planes, alpha of each kind.
  add("Rgb8", fixture(37, 21, 8, 3, PHOTOMETRIC_RGB), rgb);
  // Here the strips divide evenly, 7 of 3 rows each.
  add("Rgb8LzwPredictorStrips",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW),
           [](TiffFixture& s) {
             s.predictor = PREDICTOR_HORIZONTAL;
             s.rowsPerStrip = 3;
           }),
      rgb);
  // Each plane has its own 6 strips, 18 in the file, and one row of pixels has to be gathered from
  // three of them.
  add("Rgb8SeparateDeflate",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE),
           [](TiffFixture& s) {
             s.separatePlanes = true;
             s.rowsPerStrip = 4;
           }),
      rgb);
  // The same gathering over tiles: 6 a plane, 18 in all.
  add("Rgb8SeparateTiled",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS),
           [](TiffFixture& s) {
             s.separatePlanes = true;
             s.tileWidth = 16;
             s.tileLength = 16;
           }),
      rgb);
  add("Rgb8TiledLzw",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW),
           [](TiffFixture& s) {
             s.tileWidth = 32;
             s.tileLength = 16;
           }),
      rgb);
  add("Rgb8BigTiff",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), [](TiffFixture& s) { s.bigTiff = true; }),
      rgb);
  // Bottom right reverses both rows and columns and keeps width and height.
  add("Rgb8OrientationBottomRight",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB),
           [](TiffFixture& s) { s.orientation = ORIENTATION_BOTRIGHT; }),
      rgb);
  // Left bottom also swaps the axes, so the 37 × 21 samples are shown as an image 21 wide and 37
  // high.
  add("Rgb8OrientationLeftBottom",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB),
           [](TiffFixture& s) { s.orientation = ORIENTATION_LEFTBOT; }),
      rgb);
  add("Rgb16", fixture(37, 21, 16, 3, PHOTOMETRIC_RGB), rgb);
  add("Rgb16TiledLzwPredictor",
      with(fixture(37, 21, 16, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW),
           [](TiffFixture& s) {
             s.predictor = PREDICTOR_HORIZONTAL;
             s.tileWidth = 16;
             s.tileLength = 16;
           }),
      rgb);
  // RGB with a fourth sample whose kind is given by the ExtraSamples tag. The kind is captured by
  // value, though the change runs at once.
  const auto alpha = [&](int bits, std::uint16_t kind) {
    return with(fixture(37, 21, bits, 4, PHOTOMETRIC_RGB, COMPRESSION_LZW),
                [kind](TiffFixture& s) { s.extraSamples = {kind}; });
  };
  // Associated alpha means colours already multiplied by it, so none may exceed the alpha. Random
  // samples break that, hence this step after the fill, with the alpha at index 3.
  const auto premultiply = [](TiffFixture& s) { test::premultiplyByAlpha(s, 3); };
  add("Rgb8UnassociatedAlpha", alpha(8, EXTRASAMPLE_UNASSALPHA), rgb);
  add("Rgb8AssociatedAlpha", alpha(8, EXTRASAMPLE_ASSOCALPHA), rgb, premultiply);
  // The same step serves separate planes, because fixture.data is contiguous in any case and the
  // planes are split only on writing.
  add("Rgb8AssociatedAlphaSeparate",
      with(alpha(8, EXTRASAMPLE_ASSOCALPHA), [](TiffFixture& s) { s.separatePlanes = true; }), rgb,
      premultiply);
  add("Rgb16UnassociatedAlpha", alpha(16, EXTRASAMPLE_UNASSALPHA), rgb);
  add("Rgb16AssociatedAlpha", alpha(16, EXTRASAMPLE_ASSOCALPHA), rgb, premultiply);

  // CMYK, YCbCr JPEG, and what only libtiff's RGBA interface converts.
  add("Cmyk", fixture(37, 21, 8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_LZW), rgb);
  // CMYK needs no ExtraSamples tag, as all four samples are colours; here they come from four
  // planes.
  add("CmykSeparate",
      with(fixture(37, 21, 8, 4, PHOTOMETRIC_SEPARATED), [](TiffFixture& s) { s.separatePlanes = true; }),
      rgb);
  // With chroma halved both ways a JPEG block group covers 16 × 16 pixels, so strip heights and
  // tile sides must be multiples of 16. The 21 rows give strips of 16 and 5.
  add("JpegYCbCrSubsampled",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG),
           [](TiffFixture& s) {
             s.ycbcrSubsampling = 2;
             s.rowsPerStrip = 16;
           }),
      rgb);
  add("JpegYCbCrTiled",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG),
           [](TiffFixture& s) {
             s.ycbcrSubsampling = 2;
             s.tileWidth = 16;
             s.tileLength = 16;
           }),
      rgb);
  // The photometric is RGB, so writeTiffFixture leaves the JPEG colour mode alone and the channels
  // are stored without conversion to YCbCr.
  add("JpegRgb", fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG), rgb);
  // Every orientation turned upright: mirrored as rows come, flipped over
  // strips or tiles read bottom up, or transposed from the held image.
  for (int o = 1; o <= 8; ++o) {
    // Three layouts for each of the 8 orientations, 24 cases. Values 5 to 8 swap the axes; the
    // number in the name keeps the names unique.
    const std::string n = std::to_string(o);
    add("BilevelStripsG4Orientation" + n,
        with(fixture(37, 21, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4),
             [o](TiffFixture& s) {
               s.rowsPerStrip = 4;
               s.orientation = o;
             }),
        bilevel);
    // One strip holds the whole LZW stream, so its last row can be reached only by decoding all
    // the rows before it.
    add("Gray8OneStripLzwOrientation" + n,
        with(fixture(37, 21, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW),
             [o](TiffFixture& s) { s.orientation = o; }),
        indexed);
    add("Rgb8TiledLzwOrientation" + n,
        with(fixture(37, 21, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW),
             [o](TiffFixture& s) {
               // The padding of edge tiles must not show up at the other side when the image is
               // mirrored or turned.
               s.tileWidth = 16;
               s.tileLength = 16;
               s.orientation = o;
             }),
        rgb);
  }
  add("CieLab", fixture(37, 21, 8, 3, PHOTOMETRIC_CIELAB, COMPRESSION_LZW), rgb);
  add("CieLabTiledOrientationBottomLeft",
      with(fixture(37, 21, 8, 3, PHOTOMETRIC_CIELAB, COMPRESSION_LZW),
           [](TiffFixture& s) {
             s.tileWidth = 16;
             s.tileLength = 16;
             // Brings tiles and a vertical flip together with the colour conversion that CIELab
             // needs.
             s.orientation = ORIENTATION_BOTLEFT;
           }),
      rgb);

  // Resolutions in each unit.
  add("ResolutionInch",
      with(white,
           [](TiffFixture& s) {
             // The two axes differ so that an exchange of them would show. The unit stays at its
             // default, inch.
             s.xResolution = 300;
             s.yResolution = 200;
           }),
      bilevel);
  add("ResolutionCentimetre",
      with(white,
           [](TiffFixture& s) {
             // 118.11 dots per centimetre is 300 dpi (118.11 × 2.54), and 40 is 101.6, so the
             // rounding to whole dots is compared as well.
             s.xResolution = 118.11f;
             s.yResolution = 40;
             s.resolutionUnit = RESUNIT_CENTIMETER;
           }),
      bilevel);
  add("ResolutionNoUnit",
      with(white,
           [](TiffFixture& s) {
             s.xResolution = 300;
             s.yResolution = 300;
             // Without a unit the numbers give only the aspect ratio; the expected dpi is whatever
             // the Qt side reports.
             s.resolutionUnit = RESUNIT_NONE;
           }),
      bilevel);
  return cases;
}

// GoogleTest finds this by argument type and prints the name for a failing case instead of the
// bytes of the struct.
void PrintTo(const QtCase& c, std::ostream* out) { *out << c.name; }

class TiffMatchesQt : public testing::TestWithParam<QtCase> {};

// Writes the fixture once and reads the same file in two ways, through loadImageFile as the
// reference and through decodeTiff, so even lossy JPEG data can be compared exactly.
TEST_P(TiffMatchesQt, EveryPixelSizeAndResolution) {
  const QtCase& c = GetParam();
  // The directory and the file in it are removed when the test ends, also after a failed
  // assertion.
  QTemporaryDir dir;
  const QString path = dir.filePath("image.tif");
  ASSERT_TRUE(test::writeTiffFixture(path, c.fixture));
  const auto qt = loadImageFile(path, true);
  ASSERT_NE(qt, nullptr);
  const test::DecodedTiff decoded = test::decodeTiff(path.toStdString());
  // The sizes are asserted, not just expected, because the loops below index the decoded rows with
  // the bounds of the Qt image.
  ASSERT_EQ(decoded.info.width, qt->width());
  ASSERT_EQ(decoded.info.height, qt->height());
  EXPECT_EQ(decoded.info.format, c.format);
  // A fixture orientation of 0 writes no tag, and the format's default is then 1, top left.
  EXPECT_EQ(decoded.info.orientation, c.fixture.orientation == 0 ? 1 : c.fixture.orientation);
  // Both sides are compared as dpi, after the same conversion from dots per metre.
  EXPECT_EQ(dpiFromDotsPerMeter(decoded.info.dotsPerMeterX), qt->dpiX);
  EXPECT_EQ(dpiFromDotsPerMeter(decoded.info.dotsPerMeterY), qt->dpiY);
  int mismatches = 0;
  for (int y = 0; y < qt->height(); ++y)
    for (int x = 0; x < qt->width(); ++x) {
      const Rgb mine = test::colourAt(decoded, x, y);
      const Rgb before = pixelAt(*qt, x, y);
      // The counter goes up only for differing pixels, because && skips the right side otherwise.
      // The first 3 are described in full, the rest only counted for the check at the end.
      if (mine != before && mismatches++ < 3) {
        // The int{} casts make the stream print numbers; a byte would come out as a character.
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int{mine.r} << " " << int{mine.g} << " "
                      << int{mine.b} << " but Qt read " << int{before.r} << " " << int{before.g} << " "
                      << int{before.b};
      }
    }
  EXPECT_EQ(mismatches, 0);
  // The colour comparison never looks at the unused bits of a bilevel row. At a width of 37, 37 %
  // 8 = 5 and the mask 0xFF >> 5 = 0x07 covers the last three, which fillSamples had set in the
  // file.
  if (decoded.info.format == RowFormat::Bilevel && decoded.info.width % 8) {
    for (const auto& row : decoded.rows) ASSERT_EQ(row.back() & (0xFF >> (decoded.info.width % 8)), 0);
  }
}

// The generator takes the case name in place of a running number, so a single file layout can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Variants, TiffMatchesQt, testing::ValuesIn(qtCases()),
                         [](const testing::TestParamInfo<QtCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rl
