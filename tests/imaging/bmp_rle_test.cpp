// RLE8 and RLE4: rows come out top first although the codes run bottom-up,
// skipped pixels are white paper, runs stop at the right edge, and a cut
// stream is refused.
#include <gtest/gtest.h>

#include "imaging/bmp/bmp_rows.h"
#include "tests/imaging/bmp_test_support.h"

namespace rl {
namespace {

using test::BmpFixture;

constexpr Rgb kWhite{255, 255, 255};
const std::vector<Rgb> kFour = {{0, 0, 0}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};

BmpFixture rleFile(bool fourBit, std::int32_t width, std::int32_t height, std::vector<std::uint8_t> codes,
                   std::vector<Rgb> palette = kFour) {
  BmpFixture f;
  f.width = width;
  f.height = height;
  f.bits = fourBit ? 4 : 8;
  f.compression = fourBit ? 2 : 1;
  f.colorsUsed = static_cast<std::uint32_t>(palette.size() % 256);
  f.palette = std::move(palette);
  f.data = std::move(codes);
  return f;
}

// Colours of index rows written top first; -1 is paper.
std::vector<std::vector<Rgb>> expect(const std::vector<std::vector<int>>& rows,
                                     const std::vector<Rgb>& palette = kFour) {
  std::vector<std::vector<Rgb>> out;
  for (const auto& row : rows) {
    std::vector<Rgb>& colours = out.emplace_back();
    for (const int i : row) colours.push_back(i < 0 ? kWhite : palette[static_cast<std::size_t>(i)]);
  }
  return out;
}

class BmpRle : public test::BmpFiles {
 protected:
  std::unique_ptr<RowSource> open(const BmpFixture& bmp) { return openBmpRows(write("rle.bmp", bmp)); }
  std::vector<std::vector<Rgb>> colours(const BmpFixture& bmp) { return test::readColours(*open(bmp)); }
};

TEST_F(BmpRle, Rle8RunsAbsoluteRunsAndSkipsBottomUp) {
  const BmpFixture f =
      rleFile(false, 6, 3, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0,  // bottom: run, absolute run of 3 with its pad byte
                            0, 2, 2, 0, 2, 3, 0, 0,  // middle: delta right 2, a run, an early end of line
                            1, 0, 0, 1});            // top: one pixel, then the end of the bitmap
  const std::unique_ptr<RowSource> source = open(f);
  EXPECT_EQ(source->info().format, RowFormat::Indexed8);
  EXPECT_EQ(test::readColours(*source), expect({{0, -1, -1, -1, -1, -1},  //
                                                {-1, -1, 3, 3, -1, -1},
                                                {1, 1, 1, 2, 3, 1}}));
}

TEST_F(BmpRle, Rle4AlternatesNibbles) {
  const BmpFixture f = rleFile(true, 5, 2,
                               {5, 0x12, 0, 0,              // bottom: 1 2 1 2 1
                                0, 3, 0x21, 0x00, 2, 0x33,  // top: absolute 2 1 0, then 3 3
                                0, 1});
  EXPECT_EQ(colours(f), expect({{2, 1, 0, 3, 3}, {1, 2, 1, 2, 1}}));
}

TEST_F(BmpRle, DeltaUpwardsLeavesTheRowsItPassesWhite) {
  // One pixel, then two rows up from where it ended, two more.
  const BmpFixture f = rleFile(false, 4, 4, {1, 1, 0, 2, 0, 2, 2, 2, 0, 1});
  EXPECT_EQ(colours(f), expect({{-1, -1, -1, -1}, {-1, 2, 2, -1}, {-1, -1, -1, -1}, {1, -1, -1, -1}}));
}

TEST_F(BmpRle, EarlyEndOfBitmapLeavesTheRestWhite) {
  const BmpFixture f = rleFile(true, 3, 3, {2, 0x33, 0, 1});
  EXPECT_EQ(colours(f), expect({{-1, -1, -1}, {-1, -1, -1}, {3, 3, -1}}));
}

TEST_F(BmpRle, RunsStopAtTheRightEdge) {
  // Five pixels in a row of three, then an absolute run of four: nothing
  // spills into the next row.
  const BmpFixture f = rleFile(false, 3, 2, {5, 1, 0, 0, 0, 4, 2, 2, 2, 2, 0, 1});
  EXPECT_EQ(colours(f), expect({{2, 2, 2}, {1, 1, 1}}));
  const BmpFixture four = rleFile(true, 3, 2, {7, 0x12, 0, 0, 0, 5, 0x33, 0x33, 0x30, 0, 0, 1});
  EXPECT_EQ(colours(four), expect({{3, 3, 3}, {1, 2, 1}}));
}

TEST_F(BmpRle, PaperNeedsAWhiteThatTheFullPaletteMayLack) {
  std::vector<Rgb> dark(256, Rgb{10, 20, 30});
  const std::vector<std::uint8_t> skipping = {0, 2, 1, 0, 1, 7, 0, 1};  // delta right 1, a pixel of 7
  const std::unique_ptr<RowSource> rgb = open(rleFile(false, 3, 1, skipping, dark));
  EXPECT_EQ(rgb->info().format, RowFormat::Rgb24);
  EXPECT_EQ(test::readColours(*rgb), expect({{-1, 7, -1}}, dark));

  std::vector<Rgb> withWhite = dark;
  withWhite[77] = kWhite;
  const std::unique_ptr<RowSource> indexed = open(rleFile(false, 3, 1, skipping, withWhite));
  EXPECT_EQ(indexed->info().format, RowFormat::Indexed8);
  std::uint8_t row[3];
  indexed->readRow(row);
  EXPECT_EQ(row[0], 77);
  EXPECT_EQ(row[1], 7);
  EXPECT_EQ(row[2], 77);

  const std::unique_ptr<RowSource> whole = open(rleFile(false, 3, 1, {3, 9, 0, 1}, dark));
  EXPECT_EQ(whole->info().format, RowFormat::Indexed8) << "nothing skipped";
}

TEST_F(BmpRle, LargeImagesDecodeEveryRow) {
  // Codes far longer than the read window, asked for from the last code back.
  const auto index = [](int x, int y) {
    return static_cast<std::uint32_t>((x / 3 + y * 7 + (x * y) % 5) % 16);
  };
  std::vector<Rgb> palette;
  for (int i = 0; i < 16; ++i)
    palette.push_back({static_cast<std::uint8_t>(i * 16), 5, static_cast<std::uint8_t>(255 - i)});
  for (const bool fourBit : {false, true}) {
    SCOPED_TRACE(fourBit ? "RLE4" : "RLE8");
    BmpFixture f = rleFile(fourBit, 701, 500, test::bmpRle(701, 500, fourBit, index), palette);
    ASSERT_GT(f.data.size(), std::size_t{128} << 10);
    EXPECT_EQ(colours(f), test::imageColours(701, 500, [&](int x, int y) { return palette[index(x, y)]; }));
  }
}

TEST_F(BmpRle, ACutStreamFailsAtTheTopRow) {
  const auto index = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 4); };
  const std::vector<std::uint8_t> codes = test::bmpRle(9, 6, false, index);
  for (const std::size_t cut : {std::size_t{4}, codes.size() / 2, codes.size() - 6}) {
    SCOPED_TRACE(cut);
    const std::unique_ptr<RowSource> source = open(rleFile(
        false, 9, 6, std::vector<std::uint8_t>(codes.begin(), codes.begin() + static_cast<long>(cut))));
    std::uint8_t row[9];
    try {
      source->readRow(row);
      ADD_FAILURE() << "a cut stream was read";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.fault(), ImageFault::Truncated);
      EXPECT_EQ(e.row(), 0) << "the top row is the last one stored";
    }
  }
  // Only the end-of-bitmap code is missing: every pixel is there.
  const std::vector<std::uint8_t> whole(codes.begin(), codes.end() - 2);
  EXPECT_EQ(colours(rleFile(false, 9, 6, whole)),
            test::imageColours(9, 6, [&](int x, int y) { return kFour[index(x, y)]; }));
}

}  // namespace
}  // namespace rl
