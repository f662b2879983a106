// Files the TIFF decoder refuses, and files cut short or damaged: each gives
// the fault the log needs, the row where the data ends, and nothing on stderr.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <thread>

#include "imaging/tiff/tiff_rows.h"
#include "tests/imaging/fixture_writers.h"
#include "tests/imaging/tiff_fixtures.h"
#include "tests/imaging/tiff_test_rows.h"

namespace rl {
namespace {

using test::TiffFixture;

// Builds TIFF files that are unreadable, unsupported, cut or garbled, and checks the fault and row
// that the decoder throws as an ImageError. Small builders describe a fixture, TiffFiles turns it
// into bytes and files, and the tests patch, overwrite or shorten those bytes before reading them
// back. Moving the directory ahead of the pixels lets a cut hit pixel data while the file still
// opens, and strileOf tells where a given row is stored. Rows read before a cut are compared with
// those of the whole file. The last tests watch stderr and read on two threads at once.
TiffFixture fixture(int width, int height, int bits, int samples, int photometric, int compression) {
  TiffFixture s;
  s.width = width;
  s.height = height;
  s.bits = bits;
  s.samples = samples;
  s.photometric = photometric;
  s.compression = compression;
  // The fill comes last, once the size and format fields are set. Its number varies with width and
  // compression, and its last argument is true only for JPEG.
  test::fillSamples(s, static_cast<unsigned>(width * 31 + compression), compression == COMPRESSION_JPEG);
  return s;
}

// Takes a copy and returns it, so it can wrap a call of fixture. Only the layout changes; the
// samples are already filled. The last strip may hold fewer rows.
TiffFixture strips(TiffFixture s, int rows) {
  s.rowsPerStrip = rows;
  return s;
}

// Square tiles laid over samples already filled. TIFF wants tile sides in multiples of 16, so an
// image of 40 × 40 takes 3 × 3 tiles of 16 and the outer ones are partly used.
TiffFixture tiles(TiffFixture s, int size) {
  s.tileWidth = size;
  s.tileLength = size;
  return s;
}

// Owns the temporary directory, which goes when the object does, so it must outlive any reading of
// the paths it hands out.
class TiffFiles {
 public:
  QString path(const QString& name) const { return dir_.filePath(name); }

  // The file as libtiff writes it (pixel data, then the directory).
  QByteArray written(const TiffFixture& s) const {
    const QString file = path("written.tif");
    if (!test::writeTiffFixture(file, s)) return {};
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // The same with the directory first, so that a cut falls in pixel data.
  QByteArray directoryFirst(const TiffFixture& s) const { return test::directoryFirst(written(s)); }

  // Writing to a name already used replaces that file, which the loops over many cuts rely on. A
  // failed write is recorded but does not stop the test, since ASSERT cannot be used in a function
  // returning a value.
  std::string put(const QString& name, const QByteArray& bytes) const {
    EXPECT_TRUE(test::writeFile(path(name), bytes));
    return path(name).toStdString();
  }

 private:
  QTemporaryDir dir_;
};

// Decodes the whole file, so it catches faults on opening as well as those at a later row. Empty
// means that everything was read; exceptions of other types pass through.
std::optional<ImageError> errorOf(const std::string& path) {
  try {
    test::decodeTiff(path);
  } catch (const ImageError& e) {
    return e;
  }
  return std::nullopt;
}

// Position and stored, that is compressed, length of one strip or tile. Both are 0 when the file
// could not be opened.
struct Strile {
  std::uint64_t offset;
  std::uint64_t bytes;
};

// Where the strip or tile holding pixel (0, row) of plane 0 lies in a file.
Strile strileOf(const std::string& path, int row) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  const auto y = static_cast<std::uint32_t>(row);
  // Strips and tiles are numbered differently. In a 48 × 48 image with tiles of 16 there are three
  // to a row, so row 40 lies in tile row 2 and gives index 6.
  const std::uint32_t index =
      TIFFIsTiled(tif) ? TIFFComputeTile(tif, 0, y, 0, 0) : TIFFComputeStrip(tif, y, 0);
  const Strile strile{TIFFGetStrileOffset(tif, index), TIFFGetStrileByteCount(tif, index)};
  TIFFClose(tif);
  return strile;
}

TEST(TiffRefusals, WhatIsNoReadableTiff) {
  TiffFiles files;
  const std::string missing = files.path("missing.tif").toStdString();
  const std::string directory = files.path("folder.tif").toStdString();
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so the decoder
  // must refuse it without waiting.
  const std::string fifo = files.path("fifo.tif").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Directory at the end, as libtiff writes it: dropping the last 200 bytes removes it, dropping
  // 40 leaves its beginning.
  const QByteArray whole = files.written(fixture(16, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW));
  QByteArray garbledDirectory = test::directoryFirst(whole);
  // The directory starts right after the 8-byte header with a 2-byte count. The low byte is enough
  // for fewer than 256 entries in a little-endian file.
  const int entries = static_cast<std::uint8_t>(garbledDirectory[8]);
  // Overwrites just the entries, 12 bytes each from offset 10. The count and the file length stay
  // intact, so the fault is Corrupt and not Truncated.
  for (int i = 10; i < 10 + 12 * entries; ++i) garbledDirectory[i] = '\xEE';
  struct Case {
    const char* name;
    std::string path;
    ImageFault fault;
  } const cases[] = {
      {"missing", missing, ImageFault::CannotOpen},
      {"directory", directory, ImageFault::CannotOpen},
      {"fifo", fifo, ImageFault::CannotOpen},
      {"empty", files.put("empty.tif", {}), ImageFault::NotAnImage},
      {"png", files.put("png.tif", QByteArray("\x89PNG\r\n\x1A\n0000000000000000", 24)),
       ImageFault::NotAnImage},
      {"motorola 43 but short", files.put("short.tif", QByteArray("MM\0+\0\x08", 6)), ImageFault::NotAnImage},
      {"header only", files.put("header.tif", QByteArray("II*\0\x08\0\0\0", 8)), ImageFault::Truncated},
      {"cut before its directory", files.put("cut.tif", whole.left(whole.size() - 200)),
       ImageFault::Truncated},
      {"cut inside its directory", files.put("cutin.tif", whole.left(whole.size() - 40)),
       ImageFault::Truncated},
      {"garbled directory", files.put("garbled.tif", garbledDirectory), ImageFault::Corrupt},
  };
  for (const Case& c : cases) {
    try {
      // Only opens the file: these faults must show before a row is asked for.
      openTiffRows(c.path);
      ADD_FAILURE() << c.name << " opened";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.what();
      // -1 says that the fault belongs to no row.
      EXPECT_EQ(e.row(), -1) << c.name;
    }
  }
}

TEST(TiffRefusals, UnsupportedVariantsAndClaimedSizes) {
  TiffFiles files;
  QByteArray unknownCodec =
      files.directoryFirst(fixture(16, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE));
  // The patch changes the number in the directory and leaves the pixels alone, so the refusal has
  // to come from the tag.
  ASSERT_TRUE(test::patchTiffTag(unknownCodec, TIFFTAG_COMPRESSION, 40000));
  TiffFixture floats = fixture(4, 2, 32, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE);
  floats.sampleFormat = SAMPLEFORMAT_IEEEFP;
  QByteArray wide = files.directoryFirst(fixture(16, 2, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW));
  ASSERT_TRUE(test::patchTiffTag(wide, TIFFTAG_IMAGEWIDTH, 6'000'000));  // 18 MB rows
  QByteArray beyondInt =
      files.directoryFirst(fixture(16, 2, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4));
  // 0x80000000 is 2147483648, one more than a signed 32-bit int can hold.
  ASSERT_TRUE(test::patchTiffTag(beyondInt, TIFFTAG_IMAGELENGTH, 0x80000000u));
  // The largest value puts the whole image into one strip, so the claimed height does not call for
  // more strips than the file lists.
  ASSERT_TRUE(test::patchTiffTag(beyondInt, TIFFTAG_ROWSPERSTRIP, 0xFFFFFFFFu));
  // One strip of 100000 × 1000 pixels through the RGBA interface: 400 MB.
  QByteArray hugeStrip = files.directoryFirst(fixture(16, 2, 8, 3, PHOTOMETRIC_CIELAB, COMPRESSION_LZW));
  ASSERT_TRUE(test::patchTiffTag(hugeStrip, TIFFTAG_IMAGEWIDTH, 100000));
  ASSERT_TRUE(test::patchTiffTag(hugeStrip, TIFFTAG_IMAGELENGTH, 1000));
  ASSERT_TRUE(test::patchTiffTag(hugeStrip, TIFFTAG_ROWSPERSTRIP, 1000));
  // Tiles of 4096 × 4096 16-bit RGB: 96 MB each.
  QByteArray hugeTiles =
      files.directoryFirst(tiles(fixture(16, 16, 16, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), 16));
  // The image itself stays 16 × 16 and so needs one tile; only the size claimed for that tile is
  // large.
  ASSERT_TRUE(test::patchTiffTag(hugeTiles, TIFFTAG_TILEWIDTH, 4096));
  ASSERT_TRUE(test::patchTiffTag(hugeTiles, TIFFTAG_TILELENGTH, 4096));
  struct Case {
    const char* name;
    std::string path;
    ImageFault fault;
  } const cases[] = {
      {"unknown compression", files.put("codec.tif", unknownCodec), ImageFault::UnsupportedCompression},
      {"floating point", files.put("float.tif", files.written(floats)), ImageFault::UnsupportedFormat},
      {"4-bit RGB",
       files.put("rgb4.tif", files.written(fixture(4, 2, 4, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE))),
       ImageFault::UnsupportedFormat},
      {"16-bit CMYK",
       files.put("cmyk16.tif", files.written(fixture(4, 2, 16, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE))),
       ImageFault::UnsupportedFormat},
      {"row over the limit", files.put("wide.tif", wide), ImageFault::TooLarge},
      {"height beyond 32 bits", files.put("tall.tif", beyondInt), ImageFault::TooLarge},
      {"strip over the limit", files.put("strip.tif", hugeStrip), ImageFault::TooLarge},
      {"tile over the limit", files.put("tile.tif", hugeTiles), ImageFault::TooLarge},
  };
  for (const Case& c : cases) {
    try {
      openTiffRows(c.path);
      ADD_FAILURE() << c.name << " opened";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.fault(), c.fault) << c.name << ": " << e.what();
    }
  }
}

// A compressed strip or tile is given whole or not at all, so firstMissingRow is the first row of
// the one holding cutInRow: with 8 rows a strip, row 27 lies in strip 27 / 8 = 3, which starts at
// row 24.
struct CutCase {
  const char* name;
  TiffFixture fixture;
  int cutInRow;  // the file ends inside the strip or tile holding this row
  int firstMissingRow;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class TiffCutShort : public testing::TestWithParam<CutCase> {};

// Decodes the whole file for reference, cuts a copy halfway through one strip or tile, and reads
// the copy row by row. The rows before the cut must match, and the error must name the row that
// was being asked for.
TEST_P(TiffCutShort, NamesTheFirstRowItCannotGive) {
  const CutCase& c = GetParam();
  TiffFiles files;
  const QByteArray whole = files.directoryFirst(c.fixture);
  ASSERT_FALSE(whole.isEmpty());
  const std::string wholePath = files.put("whole.tif", whole);
  const test::DecodedTiff expected = test::decodeTiff(wholePath);
  const Strile strile = strileOf(wholePath, c.cutInRow);
  // With at least 2 bytes, half of them is neither nothing nor the whole, so the cut really falls
  // inside.
  ASSERT_GT(strile.bytes, 1u);
  const std::string cutPath =
      files.put("cut.tif", whole.left(static_cast<qsizetype>(strile.offset + strile.bytes / 2)));

  // Stands outside the try block: the directory is complete, so an error on opening fails the
  // test.
  const auto source = openTiffRows(cutPath);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(source->info())));
  // Declared before the try block so that the handler can compare it with the row in the error.
  int y = 0;
  try {
    for (; y < source->info().height; ++y) {
      source->readRow(row.data());
      ASSERT_EQ(row, expected.rows[static_cast<std::size_t>(y)]) << "row " << y;
    }
    FAIL() << "read to the end";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.fault(), ImageFault::Truncated) << e.what();
    EXPECT_EQ(e.row(), c.firstMissingRow);
    EXPECT_EQ(y, c.firstMissingRow);
  }
}

// The cut may fall after complete rows and still cost them: the first case keeps 200 of the
// strip's 400 bytes, rows 24 to 27, yet row 24 is the first missing one. For the tiles, row 40
// belongs to those starting at row 32.
std::vector<CutCase> cutCases() {
  return {
      {"UncompressedStrips", strips(fixture(50, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE), 8), 27,
       24},
      {"LzwRgbStrips", strips(fixture(50, 40, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), 8), 20, 16},
      {"DeflateTiles", tiles(fixture(48, 48, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE), 16),
       40, 32},
      {"G4SingleStrip", fixture(64, 30, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4), 12, 0},
      {"JpegStrips", strips(fixture(40, 48, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG), 16), 35, 32},
      {"CieLabThroughRgba", strips(fixture(30, 40, 8, 3, PHOTOMETRIC_CIELAB, COMPRESSION_PACKBITS), 8), 17,
       16},
  };
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffCutShort, testing::ValuesIn(cutCases()),
                         [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// libtiff splits one uncompressed strip into small ones: a cut then costs
// only the rows of the piece it falls in.
TEST(TiffCutShort, OneUncompressedStripKeepsTheRowsBeforeTheCut) {
  TiffFiles files;
  const QByteArray whole =
      files.directoryFirst(fixture(1000, 60, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE));
  const std::uint32_t start = test::pixelDataStart(whole);
  // Keeps 45 full rows of 1000 bytes and half of the next, so row 45 is the first that cannot be
  // complete.
  const std::string path = files.put("cut.tif", whole.left(start + 1000 * 45 + 500));
  const auto error = errorOf(path);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->fault(), ImageFault::Truncated);
  // A strip read as one piece would fail at row 0. The range leaves room for the size of libtiff's
  // pieces, as the error may name the start of the piece holding the cut.
  EXPECT_GT(error->row(), 30);
  EXPECT_LE(error->row(), 45);
}

// A single uncompressed strip claiming 100 MB is streamed, not refused or
// held: the rows there are read up to where the file ends.
TEST(TiffCutShort, OneHugeUncompressedStripIsStreamed) {
  TiffFiles files;
  QByteArray bytes = files.directoryFirst(fixture(1000, 60, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE));
  // The reference is decoded before the patches below change the same bytes.
  const test::DecodedTiff written = test::decodeTiff(files.put("small.tif", bytes));
  ASSERT_TRUE(test::patchTiffTag(bytes, TIFFTAG_IMAGELENGTH, 100'000));
  ASSERT_TRUE(test::patchTiffTag(bytes, TIFFTAG_ROWSPERSTRIP, 100'000));
  // The byte count has to agree with the claimed 100000 rows of 1000 bytes, though the file holds
  // only 60000 bytes of pixels.
  ASSERT_TRUE(test::patchTiffTag(bytes, TIFFTAG_STRIPBYTECOUNTS, 100'000'000));
  const auto source = openTiffRows(files.put("huge.tif", bytes));
  ASSERT_EQ(source->info().height, 100'000);
  std::vector<std::uint8_t> row(1000);
  int y = 0;
  try {
    for (; y < 100'000; ++y) {
      source->readRow(row.data());
      ASSERT_EQ(row, written.rows[static_cast<std::size_t>(y)]) << "row " << y;
    }
  } catch (const ImageError& e) {
    EXPECT_EQ(e.fault(), ImageFault::Truncated);
    EXPECT_EQ(e.row(), y);
  }
  // Also catches a read that never throws, since y would then be 100000. At most the last few of
  // the 60 stored rows may be lost with the piece that runs past the end.
  EXPECT_GT(y, 50);
  EXPECT_LE(y, 60);
}

TEST(TiffDamage, GarbledCompressedStripIsCorruptAtItsRows) {
  TiffFiles files;
  QByteArray bytes =
      files.directoryFirst(strips(fixture(50, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW), 8));
  const std::string intact = files.put("intact.tif", bytes);
  const Strile strile = strileOf(intact, 16);
  // The length is unchanged and the directory untouched, so the file still opens and the fault is
  // damage, not a cut.
  for (std::uint64_t i = 0; i < strile.bytes; ++i) bytes[static_cast<qsizetype>(strile.offset + i)] = '\xFF';
  const auto error = errorOf(files.put("garbled.tif", bytes));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->fault(), ImageFault::Corrupt);
  // The strip holds rows 16 to 23, and the error may name any of them, depending on how far the
  // codec gets.
  EXPECT_GE(error->row(), 16);
  EXPECT_LT(error->row(), 24);
  EXPECT_NE(std::string(error->what()).find('('), std::string::npos) << "libtiff's reason: " << error->what();
}

// Codecs that only warn about damaged data and make up its pixels: a G4
// strip of random bytes (lines of the wrong length), a JPEG strip with its
// second half random (the stream ends early). The file is damaged, with the
// codec's one-line reason.
TEST(TiffDamage, WarningsOfMadeUpPixelsMakeTheFileCorrupt) {
  // The reason is text that must appear in the error message, so it ties the test to the wording
  // of the codec's warning.
  struct Case {
    const char* name;
    TiffFixture fixture;
    double from;  // share of the strip left intact
    const char* reason;
  };
  const Case cases[] = {
      {"G4", fixture(64, 32, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4), 0.0,
       "Line length mismatch"},
      {"Jpeg", fixture(64, 32, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG), 0.5, "JPEG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TiffFiles files;
    QByteArray bytes = files.written(c.fixture);
    ASSERT_FALSE(bytes.isEmpty());
    const std::string intact = files.put("intact.tif", bytes);
    // Without this, a fixture that never decoded would make the damaged copy seem correctly
    // refused.
    ASSERT_FALSE(errorOf(intact)) << "the intact file reads";
    const Strile strile = strileOf(intact, 0);
    ASSERT_GT(strile.bytes, 8u);
    // A fixed start gives the same damage on every run.
    unsigned state = 12345;
    // A share of 0.5 of a 400-byte strip starts the damage at byte 200; 0.0 overwrites the strip
    // from its first byte.
    for (auto i = static_cast<std::uint64_t>(c.from * static_cast<double>(strile.bytes)); i < strile.bytes;
         ++i) {
      state = state * 1103515245u + 12345u;
      // Takes the higher bits, because the lowest bits of such a generator repeat after a few
      // steps.
      bytes[static_cast<qsizetype>(strile.offset + i)] = static_cast<char>(state >> 16);
    }
    const auto error = errorOf(files.put("damaged.tif", bytes));
    ASSERT_TRUE(error) << "converted silently";
    EXPECT_EQ(error->fault(), ImageFault::Corrupt) << error->what();
    EXPECT_NE(std::string(error->what()).find(c.reason), std::string::npos) << error->what();
    EXPECT_EQ(std::string(error->what()).find('\n'), std::string::npos) << "one line";
  }
}

// Compressed files cut at many places: never a crash, never a wrong row;
// a cut in the directory is Truncated or Corrupt, one in the pixels Truncated.
TEST(TiffDamage, CutsAnywhere) {
  TiffFiles files;
  const TiffFixture fixtures[] = {
      strips(fixture(40, 24, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), 4),
      fixture(70, 30, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4),
      fixture(70, 30, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_JBIG),
      tiles(fixture(40, 40, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG), 16),
      tiles(fixture(40, 40, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE), 16),
      strips(fixture(40, 24, 4, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS), 6),
      strips(fixture(40, 24, 8, 3, PHOTOMETRIC_CIELAB, COMPRESSION_LZW), 8),
  };
  for (TiffFixture s : fixtures) {
    // The loop works on a copy, so the subsampling can be set here for the one YCbCr fixture.
    if (s.photometric == PHOTOMETRIC_YCBCR) s.ycbcrSubsampling = 2;
    const QByteArray whole = files.directoryFirst(s);
    ASSERT_FALSE(whole.isEmpty());
    const test::DecodedTiff expected = test::decodeTiff(files.put("whole.tif", whole));
    // Cuts before this offset hit the header or directory, later ones the pixels; the checks below
    // depend on which.
    const std::uint32_t pixels = test::pixelDataStart(whole);
    // Gives roughly a hundred cuts whatever the file size: 2000 bytes give a step of 20. Files
    // under 97 bytes would be cut at every byte.
    const qsizetype step = std::max<qsizetype>(1, whole.size() / 97);
    for (qsizetype cut = 0; cut < whole.size(); cut += step) {
      const std::string path = files.put("cut.tif", whole.left(cut));
      int y = 0;
      try {
        const auto source = openTiffRows(path);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(source->info())));
        for (; y < source->info().height; ++y) {
          source->readRow(row.data());
          ASSERT_EQ(row, expected.rows[static_cast<std::size_t>(y)]) << "cut " << cut << " row " << y;
        }
        // At least one byte is missing at every cut, and the end of the file is pixel data, so
        // reading to the last row means that rows were made up.
        ADD_FAILURE() << "cut at " << cut << " of " << whole.size() << " read whole";
      } catch (const ImageError& e) {
        // The classic TIFF header takes 8 bytes; with fewer the file cannot be told to be a TIFF.
        if (cut < 8) {
          EXPECT_EQ(e.fault(), ImageFault::NotAnImage);
        } else if (cut < pixels) {
          EXPECT_TRUE(e.fault() == ImageFault::Truncated || e.fault() == ImageFault::Corrupt) << e.what();
        } else {
          EXPECT_EQ(e.fault(), ImageFault::Truncated) << "cut " << cut << ": " << e.what();
          // Opening must have succeeded here: an error without a row carries -1, which y never is.
          // A cut exactly where the pixels start gives row 0.
          EXPECT_EQ(e.row(), y);
        }
      }
    }
  }
}

// Runs body with stderr sent to a file and returns what was written there.
std::string stderrDuring(const std::function<void()>& body) {
  // An array and not a pointer to a literal, because mkstemp writes the chosen name into it.
  char name[] = "/tmp/tiff_stderr_XXXXXX";
  const int capture = ::mkstemp(name);
  // Text already buffered must go to the real stderr first, or it would count as the body's
  // output. The flush after the body does the same for its text before the descriptor is put back.
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(capture, 2);
  body();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::string text;
  char buffer[256];
  ::lseek(capture, 0, SEEK_SET);
  // Reading starts after the seek to 0, as the writes left the shared file position at the end.
  // The loop stops at the end of the file or on an error.
  for (ssize_t n; (n = ::read(capture, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(capture);
  ::unlink(name);
  return text;
}

TEST(TiffMessages, LibtiffErrorsAndWarningsStayOffStderr) {
  TiffFiles files;
  const QByteArray lzw =
      files.directoryFirst(strips(fixture(50, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW), 8));
  QByteArray garbled = lzw;
  // Overwrites everything from the first pixel byte on, so no strip is left intact.
  for (qsizetype i = test::pixelDataStart(lzw); i < garbled.size(); ++i) garbled[i] = '\xFF';
  QByteArray unknownCodec = lzw;
  test::patchTiffTag(unknownCodec, TIFFTAG_COMPRESSION, 40000);
  const QByteArray plain =
      files.directoryFirst(fixture(1000, 60, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE));
  const QByteArray written = files.written(fixture(50, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW));
  // Different ways to make libtiff complain: damaged strips, an unknown codec, a claim beyond the
  // file, a cut directory and cut compressed data.
  const std::string paths[] = {
      files.put("garbled.tif", garbled),
      files.put("codec.tif", unknownCodec),
      // A single uncompressed strip claiming more than the file holds: a
      // warning when the directory is read, an error at the cut.
      files.put("short.tif", plain.left(plain.size() / 2)),
      files.put("nodirectory.tif", written.left(written.size() - 20)),
      files.put("cutlzw.tif", lzw.left(lzw.size() - 100)),
  };
  int errors = 0;
  const std::string printed = stderrDuring([&] {
    // A file that fails adds 1, one that reads adds 0.
    for (const std::string& path : paths) errors += errorOf(path).has_value();
  });
  // Silence counts only if the files did fail, so the number of errors is checked beside the empty
  // output.
  EXPECT_EQ(errors, 5);
  EXPECT_EQ(printed, "");
}

// Each source keeps its own libtiff messages, whichever thread reads it.
TEST(TiffMessages, SourcesOnSeveralThreadsKeepTheirOwnErrors) {
  TiffFiles files;
  QByteArray bytes =
      files.directoryFirst(strips(fixture(50, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW), 8));
  const std::string good = files.put("good.tif", bytes);
  // The first strip is garbled too, so the failure is always expected at row 0.
  for (qsizetype i = test::pixelDataStart(bytes); i < bytes.size(); ++i) bytes[i] = '\xFF';
  const std::string bad = files.put("bad.tif", bytes);
  // The reader thread writes only goodReads and this thread only corruptReads; they are compared
  // after join, so no lock is needed.
  int goodReads = 0;
  int corruptReads = 0;
  std::thread reader([&] {
    for (int i = 0; i < 40; ++i) goodReads += !errorOf(good).has_value();
  });
  // Fails over and over while the other thread reads the good file. A message reaching the wrong
  // source could make a good read fail or change the fault of a bad one, and either lowers a count
  // below 40.
  for (int i = 0; i < 40; ++i) {
    const auto error = errorOf(bad);
    corruptReads += error && error->fault() == ImageFault::Corrupt && error->row() == 0;
  }
  reader.join();
  EXPECT_EQ(goodReads, 40);
  EXPECT_EQ(corruptReads, 40);
}

}  // namespace
}  // namespace rl
