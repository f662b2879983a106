#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <QImageWriter>
#include <QTemporaryDir>

#include "imaging/kit/imagekit.h"
#include "tests/imaging/fixture_writers.h"

namespace rl {
namespace {

// A file that cannot be opened gives an empty array, which the size check in the truncation test
// would catch.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ImagingFailures : public ::testing::Test {
 protected:
  void SetUp() override { IKLoadLibrary(); }
  void TearDown() override { IKUnloadLibrary(); }

  // A valid file of the kind, to be cut or spoilt.
  QByteArray valid(const char* kind) {
    const QString path = dir.filePath(QString("valid.") + kind);
    QImage image(301, 97, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 7, y * 3, x ^ y));
    // Three kinds need their own writer or conversion; any other kind is passed to QImageWriter as
    // its format name.
    if (QByteArray(kind) == "g4") {
      test::TiffPage page = test::tiffPage(1000, 300, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
      // 1000 one-bit pixels take 125 bytes a row. The scattered bits compress poorly, which leaves
      // enough data to cut.
      page.data.resize(125 * 300);
      for (std::size_t i = 0; i < page.data.size(); ++i)
        page.data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
      EXPECT_TRUE(test::writeTiff(path, {page}));
    } else if (QByteArray(kind) == "gif") {
      test::GifFrame frame{200, 100, std::vector<std::uint8_t>(20000), -1};
      for (std::size_t i = 0; i < frame.indices.size(); ++i)
        frame.indices[i] = static_cast<std::uint8_t>(i % 3);
      EXPECT_TRUE(test::writeFile(path, test::makeGif({255, 255, 255, 0, 0, 0, 9, 9, 9, 1, 1, 1}, {frame})));
    } else if (QByteArray(kind) == "bmp1") {
      EXPECT_TRUE(QImageWriter(path, "bmp").write(image.convertToFormat(QImage::Format_Mono)));
    } else {
      EXPECT_TRUE(QImageWriter(path, kind).write(image));
    }
    return readAll(path);
  }

  // The default name has no extension, so a file loaded under it has to be recognised by its
  // content.
  IKHandle loadBytes(const QByteArray& bytes, const char* name = "bad") {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(test::writeFile(path, bytes));
    return IKFileLoad(path);
  }

  // Whether the file is refused: at load with a reason, or when its rows are
  // read, by the stream (with an ImageError) and by the held pixels alike.
  bool refused(const QByteArray& bytes, const char* name = "bad") {
    const IKHandle handle = loadBytes(bytes, name);
    if (handle == 0) {
      EXPECT_FALSE(IKLoadError().isEmpty());
      return true;
    }
    bool streamFailed = false;
    try {
      const std::unique_ptr<RowSource> rows = IKTakeRows(handle);
      std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(rows->info())));
      // Reading goes on to the last row, because a cut may first show there. An exception other
      // than ImageError is not caught here and fails the test.
      for (std::int32_t y = 0; y < rows->info().height; ++y) rows->readRow(row.data());
    } catch (const ImageError&) {
      streamFailed = true;
    }
    std::uint8_t rgb[3];
    // The handle still answers for its pixels after its rows were taken as a stream.
    const bool held = IKGetPixel(handle, 0, 0, rgb);
    IKFreeMemory(handle);
    EXPECT_EQ(streamFailed, !held) << "the stream and the held pixels disagree";
    return streamFailed;
  }

  QTemporaryDir dir;
};

TEST_F(ImagingFailures, NothingThatIsNoRegularImageFileLoads) {
  EXPECT_EQ(IKFileLoad(dir.filePath("missing.png")), 0u);
  EXPECT_EQ(IKFileLoad(QString()), 0u);
  EXPECT_EQ(IKFileLoad(dir.path()), 0u);
  EXPECT_EQ(IKFileLoad("/dev/null"), 0u);
  EXPECT_EQ(IKFileLoad("/dev/zero"), 0u);
  const QString fifo = dir.filePath("fifo.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(IKFileLoad(fifo), 0u);  // would block forever if it were opened
  EXPECT_EQ(loadBytes(QByteArray(), "empty.png"), 0u);
  // The reason is read right after the empty file was refused, before another load can replace it.
  EXPECT_EQ(IKLoadError(), QStringLiteral("画像ファイルではありません"));
  EXPECT_EQ(loadBytes("just some text\n", "text.bmp"), 0u);
  EXPECT_EQ(loadBytes(QByteArray(5000, '\xA5'), "noise.tif"), 0u);
}

TEST_F(ImagingFailures, TruncatedFilesAreRefusedAtLoadOrAtTheirRows) {
  for (const char* kind : {"png", "bmp", "bmp1", "tiff", "g4", "gif"}) {
    SCOPED_TRACE(kind);
    const QByteArray bytes = valid(kind);
    ASSERT_GT(bytes.size(), 200);
    // The uncut file must read first; otherwise a refusal below would not prove that the cut
    // caused it.
    EXPECT_FALSE(refused(bytes)) << "the uncut file reads";
    for (const double share : {0.05, 0.5, 0.9}) {
      const auto cut = static_cast<qsizetype>(bytes.size() * share);
      EXPECT_TRUE(refused(bytes.left(cut))) << "cut to " << cut << " of " << bytes.size();
    }
  }
}

TEST_F(ImagingFailures, AStreamNamesTheRowWhereTheDataEnds) {
  // A 24-bit BMP of 301 × 97 is stored bottom-up: cutting its last 40 rows
  // leaves the top 40 rows without data.
  const QByteArray bytes = valid("bmp");
  const qsizetype rowBytes = (301 * 3 + 3) / 4 * 4;
  const IKHandle handle = loadBytes(bytes.left(bytes.size() - 40 * rowBytes), "cut.bmp");
  ASSERT_NE(handle, 0u);
  try {
    const std::unique_ptr<RowSource> rows = IKTakeRows(handle);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(3 * 301));
    for (int y = 0; y < 97; ++y) rows->readRow(row.data());
    ADD_FAILURE() << "no error";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.fault(), ImageFault::Truncated);
    EXPECT_EQ(e.row(), 0);
    EXPECT_STREQ(e.what(), "cannot read: the data ends at row 0");
  }
  IKFreeMemory(handle);
}

TEST_F(ImagingFailures, ClaimedHugeSizesWithoutTheirDataAreRefused) {
  // Headers that claim more pixels than may be decoded, with almost no data.
  QByteArray bmp = test::makeBmp(4, 4, 32, std::vector<std::uint8_t>(64, 0));
  // Overwrites four bytes in little-endian order, as BMP headers store their integers; width is at
  // offset 18 and height at 22.
  const auto setInt = [](QByteArray& b, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  setInt(bmp, 18, 40000);
  setInt(bmp, 22, 30000);  // 40000 × 30000 × 4 bytes = 4.47 GiB
  EXPECT_TRUE(refused(bmp, "huge.bmp"));

  test::TiffPage page = test::tiffPage(70000, 1, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW);
  page.data.assign(210000, 0);
  const QString path = dir.filePath("huge.tif");
  ASSERT_TRUE(test::writeTiff(path, {page}));
  // The file is written with a single row and then reopened, so that only its directory claims
  // 20000 rows.
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r+");
  ASSERT_TRUE(tif);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 20000u);  // 70000 × 20000 × 4 bytes
  // Matches the new height, so the directory still describes one strip, as there is data for one.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 20000u);
  TIFFRewriteDirectory(tif);
  TIFFClose(tif);
  EXPECT_TRUE(refused(readAll(path), "huge2.tif"));
}

TEST_F(ImagingFailures, UnknownHandlesAreHarmless) {
  const QByteArray bytes = valid("png");
  const IKHandle a = loadBytes(bytes, "a.png");
  const IKHandle b = loadBytes(bytes, "b.png");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  IKFreeMemory(a);
  // Freeing a handle twice, or freeing 0, must have no effect on b.
  IKFreeMemory(a);
  IKFreeMemory(0);
  // The start values are not white, so the check below proves that a failed read still writes the
  // buffer. The AND of three bytes is 255 only if each one is 255.
  std::uint8_t rgb[3] = {1, 2, 3};
  EXPECT_FALSE(IKGetPixel(a, 0, 0, rgb));
  EXPECT_EQ(rgb[0] & rgb[1] & rgb[2], 255);
  EXPECT_EQ(MeasureImage(a).width, -1);
  EXPECT_EQ(MeasureImage(0).height, -1);
  std::int32_t dx = 5;
  std::int32_t dy = 5;
  EXPECT_FALSE(IKGetDpi(a, dx, dy));
  EXPECT_THROW(IKTakeRows(a), ImageError);
  // The other image is untouched, and reads outside it are white.
  EXPECT_TRUE(IKGetPixel(b, 300, 96, rgb));
  EXPECT_FALSE(IKGetPixel(b, 301, 0, rgb));
  EXPECT_FALSE(IKGetPixel(b, 0, -1, rgb));
  EXPECT_EQ(rgb[0] & rgb[1] & rgb[2], 255);
  IKUnloadLibrary();
  // TearDown unloads the library once more after this, so a second unload has to be harmless too.
  EXPECT_FALSE(IKGetPixel(b, 0, 0, rgb)) << "unloading frees every image";
}

}  // namespace
}  // namespace rl
