// The colours, formats and resolution the BMP decoder gives, asserted
// against the format's definition: depths, directions, header versions,
// palettes, bit fields and alpha.
#include "imaging/bmp/bmp_rows.h"

#include <gtest/gtest.h>

#include "imaging/bmp/bmp_pixels.h"
#include "imaging/compact_pixels.h"
#include "tests/imaging/bmp_test_support.h"

namespace rl {
namespace {

using test::BmpFixture;

constexpr Rgb kWhite{255, 255, 255};

// Both helpers write the fixture to disk and open it again, so a test sees only what survives the
// file format. They use separate file names, and a test can ask for the info and the colours of
// one fixture in either order.
class BmpRows : public test::BmpFiles {
 protected:
  std::vector<std::vector<Rgb>> colours(const BmpFixture& bmp) {
    const std::unique_ptr<RowSource> source = openBmpRows(write("rows.bmp", bmp));
    return test::readColours(*source);
  }
  RasterInfo info(const BmpFixture& bmp) { return openBmpRows(write("info.bmp", bmp))->info(); }
};

// Sets only size, depth and pixel data; palette, masks, compression and header size stay at the
// fixture's defaults until a test changes them. The y given to value counts from the top of the
// picture for either sign of height, which lets a test compare both directions with one expected
// image.
BmpFixture image(int bits, std::int32_t width, std::int32_t height,
                 const std::function<std::uint32_t(int, int)>& value) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.bits = bits;
  f.data = test::bmpRows(width, height, bits, value);
  return f;
}

TEST_F(BmpRows, BilevelRowsComeOutTopFirstWithTheirPaletteAndClearTailBits) {
  // 11 pixels: the second byte has 5 bits past the width, set in the file.
  const auto ink = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 3 == 0); };
  for (const std::int32_t height : {3, -3}) {
    SCOPED_TRACE(height);
    BmpFixture f = image(1, 11, height, ink);
    // Eleven one-bit pixels take 2 bytes, padded to 4 in the file, so row * 4 + 1 is the second
    // byte of each stored row. 0x1F sets its 5 unused low bits in all three rows, which makes the
    // order of the rows irrelevant here.
    for (std::size_t row = 0; row < 3; ++row) f.data[row * 4 + 1] |= 0x1F;
    f.palette = {{250, 250, 240}, {20, 0, 90}};
    const std::unique_ptr<RowSource> source = openBmpRows(write("mono.bmp", f));
    const RasterInfo& info = source->info();
    ASSERT_EQ(info.format, RowFormat::Bilevel);
    EXPECT_EQ(info.palette[0], (Rgb{250, 250, 240}));
    EXPECT_EQ(info.palette[1], (Rgb{20, 0, 90}));
    for (int y = 0; y < 3; ++y) {
      // Filled with a pattern whose low five bits are not all zero, so a reader that leaves the
      // tail bits alone fails as well as one that copies them.
      std::uint8_t row[2] = {0xAA, 0xAA};
      source->readRow(row);
      std::uint16_t expected = 0;
      // Pixel 0 belongs in the top bit. In row 0 the ink falls on x = 0, 3, 6 and 9, which gives
      // 0x9240, that is bytes 0x92 and 0x40.
      for (int x = 0; x < 11; ++x) expected |= static_cast<std::uint16_t>(ink(x, y) << (15 - x));
      EXPECT_EQ(row[0], expected >> 8) << "row " << y;
      EXPECT_EQ(row[1], expected & 0xFF) << "row " << y << ": bits past the width are 0";
    }
  }
}

// A width of 5 ends a 4-bit row in the middle of a byte and makes the 4, 8 and 24-bit rows need
// padding, so a wrong stride shows from the second row on.
TEST_F(BmpRows, DepthsAndDirectionsGiveTheStoredColoursTopFirst) {
  const std::vector<Rgb> palette = {{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {9, 9, 9}};
  const auto index = [](int x, int y) { return static_cast<std::uint32_t>((x * 2 + y) % 4); };
  const auto colour = [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 70),
               static_cast<std::uint8_t>(x + y)};
  };
  // Red goes in the high byte and blue in the low one: x = 3, y = 2 is colour (120, 140, 5) and
  // word 0x788C05. The top byte stays 0, so the 32-bit case also checks that a zero fourth byte
  // does not turn pixels white.
  const auto word = [&](int x, int y) {
    const Rgb c = colour(x, y);
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  };
  for (const std::int32_t height : {4, -4}) {
    SCOPED_TRACE(height);
    for (const int bits : {4, 8}) {
      SCOPED_TRACE(bits);
      BmpFixture f = image(bits, 5, height, index);
      f.palette = palette;
      EXPECT_EQ(info(f).format, RowFormat::Indexed8);
      EXPECT_EQ(colours(f), test::imageColours(5, 4, [&](int x, int y) { return palette[index(x, y)]; }));
    }
    for (const int bits : {24, 32}) {
      SCOPED_TRACE(bits);
      const BmpFixture f = image(bits, 5, height, word);
      EXPECT_EQ(info(f).format, RowFormat::Rgb24);
      EXPECT_EQ(colours(f), test::imageColours(5, 4, colour));
    }
  }
}

TEST_F(BmpRows, EveryHeaderVersionReadsTheSameImage) {
  struct Version {
    int headerSize;
    int bits;
  };
  const std::vector<Rgb> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  const auto index = [](int x, int y) { return static_cast<std::uint32_t>((x + 2 * y) % 5); };
  // Computed once, outside the loop, because header size and depth must not change the picture.
  const auto expected = test::imageColours(7, 3, [&](int x, int y) { return palette[index(x, y)]; });
  for (const Version v : {Version{12, 8},
                          {16, 8},
                          {40, 8},
                          {52, 8},
                          {56, 8},
                          {64, 8},
                          {108, 8},
                          {124, 8},
                          Version{12, 4},
                          {16, 4},
                          {64, 4},
                          {124, 4}}) {
    SCOPED_TRACE(testing::Message() << v.headerSize << "-byte header, " << v.bits << " bits");
    BmpFixture f = image(v.bits, 7, 3, index);
    f.headerSize = v.headerSize;
    f.palette = palette;  // 3-byte entries in the OS/2 1.x file
    // The index function stays below 5, so the grey filler entries are never addressed. If one
    // shows up in the result, the palette was read with the wrong entry size or from the wrong
    // place.
    if (v.headerSize == 12 || v.headerSize == 16)
      f.palette.resize(std::size_t{1} << v.bits, {7, 7, 7});  // no count field: the whole palette
    else
      f.colorsUsed = 5;
    EXPECT_EQ(colours(f), expected);
  }
}

TEST_F(BmpRows, PaletteEntriesTheFileDoesNotGiveAreWhite) {
  const auto index = [](int x, int) { return static_cast<std::uint32_t>(x); };
  BmpFixture f = image(8, 6, 1, index);
  f.palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  // Pixels 3 to 5 hold indices 3 to 5, which are past the three stored entries but still valid
  // 8-bit values, so they must give white rather than an error.
  f.colorsUsed = 3;
  EXPECT_EQ(colours(f)[0], (std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, kWhite, kWhite, kWhite}));

  // Colours used past 2^bits: only 16 entries can be addressed.
  BmpFixture four = image(4, 3, 1, [](int x, int) { return static_cast<std::uint32_t>(x * 7); });
  // The pixels use indices 0, 7 and 14, all within 16. The four surplus entries still take up room
  // in the file, and the pixel data must be found after them.
  four.palette.assign(20, {5, 6, 7});
  four.colorsUsed = 20;
  EXPECT_EQ(colours(four)[0], (std::vector<Rgb>{{5, 6, 7}, {5, 6, 7}, {5, 6, 7}}));

  // More than 256 colours used at 8 bits: the first 256 are the palette.
  BmpFixture many = image(8, 3, 1, [](int x, int) { return static_cast<std::uint32_t>(x * 127); });
  // Red repeats the entry number up to 255 and then wraps to 0, so indices 0, 127 and 254 identify
  // their own entries.
  for (int i = 0; i < 300; ++i) many.palette.push_back({static_cast<std::uint8_t>(i), 1, 2});
  many.colorsUsed = 300;
  EXPECT_EQ(colours(many)[0], (std::vector<Rgb>{{0, 1, 2}, {127, 1, 2}, {254, 1, 2}}));

  // A palette that runs into the pixel data is cut where the data starts.
  BmpFixture overlapping = image(8, 4, 1, index);
  overlapping.palette = {{1, 1, 1}, {2, 2, 2}};
  // Without the cut, indices 2 and 3 would take pixel bytes as palette colours instead of white.
  overlapping.colorsUsed = 0;  // claims 256 entries
  EXPECT_EQ(colours(overlapping)[0], (std::vector<Rgb>{{1, 1, 1}, {2, 2, 2}, kWhite, kWhite}));
}

// Each axis is judged by itself: 2835 by 0 keeps the 2835 and reports 0 for the other. Values pass
// through in dots per metre without conversion, and 0 stands for unknown, which is also what the
// 12-byte header gives since it has no resolution fields.
TEST_F(BmpRows, ResolutionIsPelsPerMetreWhenPositive) {
  struct Case {
    int headerSize;
    std::int32_t x;
    std::int32_t y;
    std::int32_t expectedX;
    std::int32_t expectedY;
  };
  for (const Case c : {Case{40, 11811, 3937, 11811, 3937},
                       {124, 2835, 0, 2835, 0},
                       {40, -100, 0, 0, 0},
                       {64, 23622, 23622, 23622, 23622},
                       {12, 0, 0, 0, 0}}) {
    BmpFixture f = image(24, 1, 1, [](int, int) { return 0u; });
    f.headerSize = c.headerSize;
    f.pelsPerMeterX = c.x;
    f.pelsPerMeterY = c.y;
    const RasterInfo i = info(f);
    EXPECT_EQ(i.dotsPerMeterX, c.expectedX) << c.headerSize << ": " << c.x;
    EXPECT_EQ(i.dotsPerMeterY, c.expectedY) << c.headerSize << ": " << c.y;
  }
}

// The expected value is v * 255 / max rounded to nearest. 3 of 31 is 24.7 and must give 25, where
// repeating the high bits would give 24. A max of 0, as for a channel without a mask, must give 0
// and not divide by zero.
TEST(BmpChannels, WidenToNearestWithAllOnesWhite) {
  struct Case {
    std::uint32_t v;
    std::uint32_t max;
    int expected;
  };
  for (const Case c : {Case{31, 31, 255},
                       {0, 31, 0},
                       {1, 31, 8},
                       {3, 31, 25},
                       {16, 31, 132},
                       {63, 63, 255},
                       {1, 63, 4},
                       {32, 63, 130},
                       {1, 1, 255},
                       {1023, 1023, 255},
                       {512, 1023, 128},
                       {255, 255, 255},
                       {7, 15, 119},
                       {0, 0, 0}})
    EXPECT_EQ(widenBmpChannel(c.v, c.max), c.expected) << c.v << " of " << c.max;
}

// Takes value and maximum in pairs, one pair per channel. Expectations built with it share the
// decoder's rounding, so they test how fields are cut out and ordered; the rounding itself is
// pinned by the literal numbers in WidenToNearestWithAllOnesWhite.
Rgb widened(std::uint32_t r, std::uint32_t rMax, std::uint32_t g, std::uint32_t gMax, std::uint32_t b,
            std::uint32_t bMax) {
  return {widenBmpChannel(r, rMax), widenBmpChannel(g, gMax), widenBmpChannel(b, bMax)};
}

TEST_F(BmpRows, SixteenBitFieldsWidenSoThatWhiteIsWhite) {
  // 5-5-5 without compression, 5-6-5 and 4-4-4 in bit fields.
  struct Field {
    const char* name;
    std::uint32_t compression;
    std::array<std::uint32_t, 4> masks;
  };
  for (const Field field :
       {Field{"5-5-5", 0, {0x7C00, 0x03E0, 0x001F, 0}}, Field{"5-6-5", 3, {0xF800, 0x07E0, 0x001F, 0}},
        Field{"4-4-4 high", 3, {0xF000, 0x0F00, 0x00F0, 0}}}) {
    SCOPED_TRACE(field.name);
    const auto shift = [](std::uint32_t m) { return std::countr_zero(m); };
    // Inverse of what the decoder does with the masks. In 5-6-5 the last test colour is 3, 31, 30,
    // packed as 3 << 11 | 31 << 5 | 30 = 0x1BFE.
    const auto pack = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
      return r << shift(field.masks[0]) | g << shift(field.masks[1]) | b << shift(field.masks[2]);
    };
    // A mask shifted down to bit 0 is the largest value of its channel: 0x07E0 >> 5 is 63. This
    // holds only for masks whose bits are contiguous.
    const std::uint32_t rm = field.masks[0] >> shift(field.masks[0]);
    const std::uint32_t gm = field.masks[1] >> shift(field.masks[1]);
    const std::uint32_t bm = field.masks[2] >> shift(field.masks[2]);
    const std::vector<std::array<std::uint32_t, 3>> values = {
        {rm, gm, bm}, {0, 0, 0}, {1, 1, 1}, {3, gm / 2, bm - 1}};
    BmpFixture f = image(16, static_cast<int>(values.size()), 1, [&](int x, int) {
      const auto& v = values[static_cast<std::size_t>(x)];
      return pack(v[0], v[1], v[2]) | (field.compression ? 0u : 0x8000u);  // the unused top bit is ignored
    });
    f.compression = field.compression;
    f.masks = field.masks;
    const std::vector<Rgb> row = colours(f)[0];
    // White and black are written out rather than computed with widened, so an error in the
    // widening cannot hide in both sides of the comparison.
    EXPECT_EQ(row[0], kWhite);
    EXPECT_EQ(row[1], (Rgb{0, 0, 0}));
    for (std::size_t i = 2; i < values.size(); ++i)
      EXPECT_EQ(row[i], widened(values[i][0], rm, values[i][1], gm, values[i][2], bm)) << i;
  }
}

TEST_F(BmpRows, WideBitFieldsWiden) {
  // 10-10-10 in 32 bits (V3 header, masks inside it), top two bits unused.
  BmpFixture f = image(32, 3, 1, [](int x, int) {
    const std::uint32_t v[3][3] = {{1023, 1023, 1023}, {512, 1, 0}, {100, 900, 1022}};
    // The two unused bits are set in each pixel, while the alpha mask is 0. They must neither
    // count as alpha nor leak into red: the second pixel is 0xE0000400, and its red is still 512.
    return 0xC0000000u | v[x][0] << 20 | v[x][1] << 10 | v[x][2];
  });
  f.headerSize = 56;
  f.compression = 3;
  f.masks = {0x3FF00000, 0x000FFC00, 0x000003FF, 0};
  EXPECT_EQ(colours(f)[0], (std::vector<Rgb>{kWhite, widened(512, 1023, 1, 1023, 0, 1023),
                                             widened(100, 1023, 900, 1023, 1022, 1023)}));
}

// Matches the masks 0x00FF0000, 0x0000FF00, 0x000000FF and 0xFF000000. Arguments must stay within
// 0 to 255, since a larger one would spill into the channel above.
std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

TEST_F(BmpRows, AlphaCompositesOverWhite) {
  const std::uint32_t pixels[4] = {argb(255, 10, 20, 30), argb(0, 10, 20, 30), argb(128, 200, 0, 100),
                                   argb(1, 0, 0, 0)};
  // The fully opaque and fully clear pixels have literal results; the partial ones use overWhite8,
  // so the decoder has to agree with that function to the last unit. The clear pixel carries a
  // colour of its own, which must not show through.
  const std::vector<Rgb> expected = {{10, 20, 30},
                                     kWhite,
                                     {overWhite8(200, 128), overWhite8(0, 128), overWhite8(100, 128)},
                                     {overWhite8(0, 1), overWhite8(0, 1), overWhite8(0, 1)}};
  struct Variant {
    const char* name;
    int headerSize;
    std::uint32_t compression;
  };
  for (const Variant v : {Variant{"V4 bit fields", 108, 3},
                          {"V3 bit fields", 56, 3},
                          {"alpha bit fields after a 40-byte header", 40, 6},
                          {"V5 uncompressed", 124, 0}}) {
    SCOPED_TRACE(v.name);
    BmpFixture f = image(32, 4, 1, [&](int x, int) { return pixels[x]; });
    f.headerSize = v.headerSize;
    f.compression = v.compression;
    f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    EXPECT_EQ(colours(f)[0], expected);
  }

  // 1-5-5-5 with its alpha bit.
  BmpFixture sixteen = image(16, 2, 1, [](int x, int) { return x == 0 ? 0x7C00u : 0x801Fu; });
  // With one alpha bit the maximum is 1, so alpha is all or nothing. 0x7C00 is full red with the
  // bit clear and becomes white; 0x801F is full blue with it set and stays blue.
  sixteen.headerSize = 108;
  sixteen.compression = 3;
  sixteen.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
  EXPECT_EQ(colours(sixteen)[0], (std::vector<Rgb>{kWhite, {0, 0, 255}}));
}

TEST_F(BmpRows, AlphaThatIsZeroEverywhereMeansNone) {
  const auto opaque = [](int x, int y) {
    return argb(0, static_cast<std::uint32_t>(x * 50), 7, static_cast<std::uint32_t>(y));
  };
  const auto expected = test::imageColours(3, 40, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 50), 7, static_cast<std::uint8_t>(y)};
  });
  // The uncompressed and the bit-field route both have to apply the rule that all-zero alpha
  // leaves the pixels opaque.
  for (const std::uint32_t compression : {0u, 3u}) {
    SCOPED_TRACE(compression);
    BmpFixture f = image(32, 3, 40, opaque);
    f.headerSize = 124;
    f.compression = compression;
    f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    EXPECT_EQ(colours(f), expected);
  }

  // One alpha value in the last stored row (the top of a bottom-up file)
  // makes all of them count, zero ones too.
  BmpFixture f =
      image(32, 3, 40, [&](int x, int y) { return x == 2 && y == 0 ? argb(255, 1, 2, 3) : opaque(x, y); });
  f.headerSize = 108;
  f.compression = 3;
  f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  // Row 0 is handed out first but stored last, so the decoder must know about the single non-zero
  // alpha before it returns any row. The pixel at row 39 is in the first stored row and turns
  // white for the same reason.
  const auto rows = colours(f);
  EXPECT_EQ(rows[0][2], (Rgb{1, 2, 3}));
  EXPECT_EQ(rows[0][0], kWhite);
  EXPECT_EQ(rows[39][1], kWhite);
}

TEST_F(BmpRows, TwoSourcesOnOneFileReadIndependently) {
  const auto value = [](int x, int y) { return static_cast<std::uint32_t>(x * 1000 + y); };
  const std::string path = write("twice.bmp", image(24, 300, 2000, value));  // several batches
  const auto expected = test::imageColours(300, 2000, [&](int x, int y) {
    const std::uint32_t v = value(x, y);
    return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v)};
  });
  const std::unique_ptr<RowSource> a = openBmpRows(path);
  const std::unique_ptr<RowSource> b = openBmpRows(path);
  std::vector<std::uint8_t> rowA(900), rowB(900);
  int wrong = 0;
  for (int y = 0; y < 2000; ++y) {
    a->readRow(rowA.data());
    // The second source advances on odd rows only, so the two stand at different places in the
    // file nearly all the time. After 2000 turns it has read 1000 rows, which is why the loop
    // below starts at 1000.
    if (y % 2) b->readRow(rowB.data());
    for (int x = 0; x < 300; ++x)
      if (test::rowColour(a->info(), rowA.data(), x) != expected[y][x]) ++wrong;
  }
  for (int y = 1000; y < 2000; ++y) {
    b->readRow(rowB.data());
    for (int x = 0; x < 300; ++x)
      if (test::rowColour(b->info(), rowB.data(), x) != expected[y][x]) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace rl
