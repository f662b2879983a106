// What the BMP decoder refuses and why: files it cannot open, headers that
// are no image, variants it does not read, claims beyond the limits, and
// pixel data that ends early, reported at the first row it cannot give.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <optional>

#include "imaging/bmp/bmp_rows.h"
#include "tests/imaging/bmp_test_support.h"

namespace rl {
namespace {

using test::BmpFixture;

// Runs f and hands back the ImageError it threw, or nothing when it returned. Any other exception
// passes through and fails the test, so a decoder that fails in the wrong way is not taken for a
// refusal.
std::optional<ImageError> thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const ImageError& e) {
    return e;
  }
  return std::nullopt;
}

// A 5 x 4 image in a complete file for the tests to damage. At 24 bits its rows are 15 bytes and 1
// of padding, so the file is 14 + 40 + 4 * 16 = 118 bytes.
BmpFixture small(int bits = 24) {
  BmpFixture f;
  f.width = 5;
  f.height = 4;
  f.bits = bits;
  if (bits <= 8) f.palette.assign(std::size_t{1} << bits, Rgb{1, 2, 3});
  f.data = test::bmpRows(5, 4, bits, [](int x, int y) { return static_cast<std::uint32_t>(x * 30 + y); });
  return f;
}

class BmpRefusals : public test::BmpFiles {
 protected:
  // The row source is dropped as soon as it is made, so the error has to come from opening the
  // file, before a row is asked for.
  std::optional<ImageError> openError(const std::vector<std::uint8_t>& bytes) {
    const std::string path = write("refused.bmp", bytes);
    return thrown([&] { openBmpRows(path); });
  }
  // The rows read before the first error, and the error.
  std::pair<int, std::optional<ImageError>> readUntilError(const std::vector<std::uint8_t>& bytes) {
    // Opening stands outside thrown: an error here would escape and fail the test, so what is
    // returned is a reading error.
    const std::unique_ptr<RowSource> source = openBmpRows(write("rows.bmp", bytes));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(source->info())));
    // Declared outside the lambda so that the count outlives the exception; it is then the index
    // of the row that failed.
    int read = 0;
    const std::optional<ImageError> error = thrown([&] {
      for (; read < source->info().height; ++read) source->readRow(row.data());
    });
    return {read, error};
  }
};

TEST_F(BmpRefusals, HeadersThatAreNoImageOrNotReadHere) {
  struct Case {
    const char* name;
    std::function<void(BmpFixture&)> change;
    ImageFault fault;
  };
  // Each change is applied to a fresh 24-bit image and leaves the pixel data alone unless it sets
  // it, so the large sizes are claims only. The stored row counts as well as the decoded one:
  // 4,500,000 pixels of 32 bits are 18 MB in the file but 13.5 MB as RGB.
  const std::vector<Case> cases = {
      {"header of 8 bytes", [](BmpFixture& f) { f.headerSize = 8; }, ImageFault::Corrupt},
      {"header of 20 bytes", [](BmpFixture& f) { f.headerSize = 20; }, ImageFault::UnsupportedFormat},
      {"JPEG inside", [](BmpFixture& f) { f.compression = 4; }, ImageFault::UnsupportedCompression},
      {"PNG inside", [](BmpFixture& f) { f.compression = 5; }, ImageFault::UnsupportedCompression},
      {"CMYK", [](BmpFixture& f) { f.compression = 11; }, ImageFault::UnsupportedCompression},
      {"compression 9", [](BmpFixture& f) { f.compression = 9; }, ImageFault::UnsupportedCompression},
      {"OS/2 Huffman 1D", [](BmpFixture& f) { f.headerSize = 64, f.compression = 3; },
       ImageFault::UnsupportedCompression},
      {"OS/2 RLE24", [](BmpFixture& f) { f.headerSize = 64, f.compression = 4; },
       ImageFault::UnsupportedCompression},
      {"2 bits", [](BmpFixture& f) { f.bits = 2; }, ImageFault::UnsupportedFormat},
      {"64 bits", [](BmpFixture& f) { f.bits = 64; }, ImageFault::UnsupportedFormat},
      {"7 bits", [](BmpFixture& f) { f.bits = 7; }, ImageFault::Corrupt},
      {"0 bits", [](BmpFixture& f) { f.bits = 0; }, ImageFault::Corrupt},
      {"width 0", [](BmpFixture& f) { f.width = 0; }, ImageFault::Corrupt},
      {"negative width", [](BmpFixture& f) { f.width = -5; }, ImageFault::Corrupt},
      {"OS/2 1.x width 0", [](BmpFixture& f) { f.headerSize = 12, f.width = 0; }, ImageFault::Corrupt},
      {"height 0", [](BmpFixture& f) { f.height = 0; }, ImageFault::Corrupt},
      {"height of no positive value", [](BmpFixture& f) { f.height = INT32_MIN; }, ImageFault::Corrupt},
      {"RLE8 at 24 bits", [](BmpFixture& f) { f.compression = 1; }, ImageFault::Corrupt},
      {"RLE4 at 8 bits", [](BmpFixture& f) { f.bits = 8, f.compression = 2; }, ImageFault::Corrupt},
      {"bit fields at 24 bits",
       [](BmpFixture& f) {
         // These masks would fit a 32-bit pixel, so the bit count is what is refused.
         f.compression = 3, f.masks = {0xFF0000, 0xFF00, 0xFF, 0};
       },
       ImageFault::Corrupt},
      {"top-down RLE", [](BmpFixture& f) { f.bits = 8, f.compression = 1, f.height = -4; },
       ImageFault::Corrupt},
      {"mask in two pieces",
       [](BmpFixture& f) {
         f.bits = 32, f.compression = 3, f.masks = {0xFF00FF, 0xFF00, 0xFF, 0};
       },
       ImageFault::Corrupt},
      {"16-bit mask past 16 bits",
       [](BmpFixture& f) {
         // Red starts at bit 16, just above the 16 bits a pixel has.
         f.bits = 16, f.compression = 3, f.masks = {0x1F0000, 0x3E0, 0x1F, 0};
       },
       ImageFault::Corrupt},
      {"pixel data inside the header", [](BmpFixture& f) { f.dataOffset = 40; }, ImageFault::Corrupt},
      {"masks overlapping the pixel data",
       [](BmpFixture& f) {
         // Three masks after the header end at 14 + 40 + 12 = 66, so pixel data at 60 would begin
         // inside the second one.
         f.bits = 32, f.compression = 3, f.masks = {0xFF0000, 0xFF00, 0xFF, 0}, f.dataOffset = 60;
       },
       ImageFault::Corrupt},
      {"24-bit row of 18 MB", [](BmpFixture& f) { f.width = 6'000'000; }, ImageFault::TooLarge},
      {"32-bit stored row of 18 MB", [](BmpFixture& f) { f.bits = 32, f.width = 4'500'000; },
       ImageFault::TooLarge},
      {"8-bit row of 17 MB", [](BmpFixture& f) { f.bits = 8, f.width = 17'000'000; }, ImageFault::TooLarge},
      {"1-bit row of 256 MB", [](BmpFixture& f) { f.bits = 1, f.width = INT32_MAX; }, ImageFault::TooLarge},
      {"RLE image past 4 GB",
       [](BmpFixture& f) {
         // 65536 * 65537 is 65536 more than 2^32. The codes are one pixel and an end of bitmap, a
         // complete stream, so the claimed size is the reason to refuse.
         f.bits = 8, f.compression = 1, f.width = 65536, f.height = 65537, f.data = {1, 0, 0, 1};
       },
       ImageFault::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture f = small();
    c.change(f);
    const std::optional<ImageError> error = openError(test::bmpBytes(f));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->fault(), c.fault) << error->what();
  }
}

TEST_F(BmpRefusals, SignatureAndCutHeaders) {
  std::vector<std::uint8_t> bytes = test::bmpBytes(small());
  std::vector<std::uint8_t> other = bytes;
  other[1] = 'A';  // an OS/2 bitmap array is not read here
  EXPECT_EQ(openError(other)->fault(), ImageFault::NotAnImage);
  EXPECT_EQ(openError({})->fault(), ImageFault::NotAnImage);
  EXPECT_EQ(openError({'B'})->fault(), ImageFault::NotAnImage);
  // The cuts fall right after the signature, inside the header's size field, inside the 40-byte
  // header and one byte before its end at 54. Row -1 says that no row was being read.
  for (const std::size_t cut : {2, 16, 30, 53}) {
    const std::optional<ImageError> error =
        openError({bytes.begin(), bytes.begin() + static_cast<long>(cut)});
    ASSERT_TRUE(error) << cut;
    EXPECT_EQ(error->fault(), ImageFault::Truncated) << cut;
    EXPECT_EQ(error->row(), -1) << cut;
  }
  BmpFixture masks = small(32);
  masks.compression = 6;  // four masks after the 40-byte header
  masks.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  const std::vector<std::uint8_t> withMasks = test::bmpBytes(masks);
  // 66 bytes hold the headers and three of the four masks, which end at 70.
  EXPECT_EQ(openError({withMasks.begin(), withMasks.begin() + 66})->fault(), ImageFault::Truncated);
}

TEST_F(BmpRefusals, WhatCannotBeOpened) {
  const std::string folder = dir_.path().toStdString();
  const std::optional<ImageError> missing = thrown([&] { openBmpRows(folder + "/missing.bmp"); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->fault(), ImageFault::CannotOpen);
  // Linux lets a folder be opened for reading, so a successful open is not enough to tell that
  // there is a file.
  const std::optional<ImageError> directory = thrown([&] { openBmpRows(folder); });
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->fault(), ImageFault::CannotOpen);
  const std::string fifo = folder + "/pipe.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::optional<ImageError> pipe = thrown([&] { openBmpRows(fifo); });  // must not wait for a writer
  ASSERT_TRUE(pipe);
  EXPECT_EQ(pipe->fault(), ImageFault::CannotOpen);
}

TEST_F(BmpRefusals, AMissingLastPaddingIsNoLoss) {
  for (const std::int32_t height : {4, -4}) {
    for (const int bits : {1, 8, 24}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, height " << height);
      BmpFixture f = small(bits);
      f.height = height;
      f.data =
          test::bmpRows(5, height, bits, [](int x, int y) { return static_cast<std::uint32_t>(x + y) % 2; });
      // Five pixels take 1, 5 or 15 bytes, which leaves 3, 3 or 1 to the next multiple of four.
      const std::size_t padding = bits == 1 ? 3 : bits == 8 ? 3 : 1;
      std::vector<std::uint8_t> bytes = test::bmpBytes(f);
      const auto full = test::readColours(*openBmpRows(write("full.bmp", bytes)));
      bytes.resize(bytes.size() - padding);
      EXPECT_EQ(test::readColours(*openBmpRows(write("short.bmp", bytes))), full);
      bytes.pop_back();  // now a pixel byte is missing too
      const auto [read, error] = readUntilError(bytes);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->fault(), ImageFault::Truncated);
      EXPECT_EQ(error->row(), height < 0 ? 3 : 0) << "the last stored row is the top one when bottom-up";
      EXPECT_EQ(read, error->row());
    }
  }
}

TEST_F(BmpRefusals, DataThatEndsEarlyFailsAtTheFirstRowItLacks) {
  const BmpFixture bottomUp = small(24);
  std::vector<std::uint8_t> bytes = test::bmpBytes(bottomUp);
  // Bottom-up files store row 3 first, so the two rows cut off are 1 and 0, and the first row
  // asked for is already missing.
  bytes.resize(bytes.size() - 2 * 16);  // two of the four 16-byte rows
  auto [read, error] = readUntilError(bytes);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->fault(), ImageFault::Truncated);
  EXPECT_EQ(error->row(), 0);
  EXPECT_EQ(read, 0);

  BmpFixture topDown = small(24);
  topDown.height = -4;
  bytes = test::bmpBytes(topDown);
  // 43 of 64 pixel data bytes are left: rows 0 and 1 whole and 11 bytes of row 2, which must be
  // refused rather than given in part.
  bytes.resize(bytes.size() - 16 - 5);
  std::tie(read, error) = readUntilError(bytes);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->fault(), ImageFault::Truncated);
  EXPECT_EQ(error->row(), 2);
  EXPECT_EQ(read, 2);

  BmpFixture beyond = small(24);
  // The offset lies far past the end of the 118-byte file. Opening still succeeds, and the loss is
  // reported with the first row.
  beyond.dataOffset = 100000;
  std::tie(read, error) = readUntilError(test::bmpBytes(beyond));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->fault(), ImageFault::Truncated);
  EXPECT_EQ(error->row(), 0);
}

TEST_F(BmpRefusals, HugeClaimsInTinyFilesAllocateNothingLarge) {
  // Two thousand million rows of 30 000 pixels, a handful of bytes: nothing
  // the size of the image is made; the rows that are there come out.
  for (const int bits : {8, 32}) {
    SCOPED_TRACE(bits);
    BmpFixture f = small(bits);
    f.width = 30000;
    // Top-down, so that the rows present are the first ones read and the first missing one is row
    // 3.
    f.height = -2'000'000'000;
    // Exactly three rows; at 8 and 32 bits 30000 pixels need no padding, 30000 and 120000 bytes
    // being multiples of four.
    f.data.assign(static_cast<std::size_t>(30000 * bits / 8 * 3), 0);
    if (bits == 32) f.data[7] = 0xFF;  // an alpha byte
    const std::unique_ptr<RowSource> source = openBmpRows(write("huge.bmp", test::bmpBytes(f)));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(source->info())));
    for (int y = 0; y < 3; ++y) source->readRow(row.data());
    const std::optional<ImageError> error = thrown([&] { source->readRow(row.data()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->fault(), ImageFault::Truncated);
    EXPECT_EQ(error->row(), 3);
  }
  BmpFixture rle = small(8);
  rle.compression = 1;
  rle.width = 1000;
  // 1000 * 4,000,000 pixels stay just under 2^32, so the file passes the size limit and the cut
  // stream is met at reading.
  rle.height = 4'000'000;
  rle.data = {0, 0, 0, 0, 0, 0};  // three ends of line and a cut stream
  const std::unique_ptr<RowSource> source = openBmpRows(write("huge-rle.bmp", test::bmpBytes(rle)));
  std::vector<std::uint8_t> row(1000);
  // The top row is stored last, so asking for row 0 runs through the whole stream, which ends
  // after three rows.
  const std::optional<ImageError> error = thrown([&] { source->readRow(row.data()); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->fault(), ImageFault::Truncated);
}

}  // namespace
}  // namespace rl
