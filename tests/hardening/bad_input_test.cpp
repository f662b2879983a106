// Hostile image files through the path a conversion takes: load, measure and
// a scan of every row. Each file is refused (handle 0) or, where a cut leaves
// every pixel in place, read exactly as the whole file was; none may hang or
// take much memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <random>

#include "imaging/kit/imagekit.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/white_rule.h"
#include "tests/hardening/hostile_files.h"
#include "tests/hardening/process_probe.h"
#include "tests/imaging/fixture_writers.h"

namespace rl {
namespace {

// 256 MiB, in bytes. A 100000 by 100000 image takes 1.25 GB even at one bit per pixel, so a loader
// that believes such a header goes past this bound.
constexpr std::int64_t kMemoryBound = std::int64_t{256} << 20;

// What a conversion sees of an image.
struct Scan {
  ImageSize size;
  std::vector<std::vector<PixelRun>> rows;
  friend bool operator==(const Scan& a, const Scan& b) {
    return a.size.width == b.size.width && a.size.height == b.size.height && a.rows == b.rows;
  }
};

// The rows as a conversion streams them; nothing when they cannot be read.
std::optional<Scan> scanImage(IKHandle handle) {
  // The size is measured first because its height decides how many rows are pulled below.
  Scan scan{MeasureImage(handle), {}};
  std::vector<PixelRun> runs;
  try {
    const std::unique_ptr<InkRows> ink = thresholdInk(IKTakeRows(handle), WhiteRule{});
    for (std::int32_t y = 0; y < scan.size.height; ++y) {
      findInkRuns(ink->next(), ink->width(), runs);
      // The buffer is reused from row to row, so a copy of it is stored. Two scans are then equal
      // only if their sizes and the runs of each row agree.
      scan.rows.push_back(runs);
    }
  } catch (const ImageError&) {
    // An error in a late row also drops the rows gathered before it, so an image that is only
    // partly readable counts as refused. Other exceptions are not caught and fail the test.
    return std::nullopt;
  }
  return scan;
}

// The result for one file. loaded means that the scan reached the last row, not merely that the
// loader gave a handle; scan is empty otherwise. peakGrowth is in bytes.
struct Outcome {
  bool loaded = false;
  std::optional<Scan> scan;
  std::int64_t peakGrowth = 0;
};

// Loads, measures and scans as the conversion does, under a watchdog.
Outcome loadAndScan(const QString& path, const std::string& what) {
  const test::Watchdog watchdog(what);
  Outcome outcome;
  // Loading, scanning and freeing run inside the probe, so the peak covers the decoder's memory as
  // well as the collected runs.
  outcome.peakGrowth = test::peakResidentGrowth([&] {
    const IKHandle handle = IKFileLoad(path);
    // A handle of 0 skips the scan and leaves it empty, so a refusal by the loader and a failure
    // while reading rows end in the same outcome.
    if (handle != 0) outcome.scan = scanImage(handle);
    outcome.loaded = outcome.scan.has_value();
    IKFreeMemory(handle);
  });
  return outcome;
}

// A small drawing with ink on every row, so that a lost row always shows.
QImage Drawing(QImage::Format format) {
  // Modulo 5, x * 7 takes all five residues over five neighbouring pixels, so two of every five
  // are inked: in row 0 these are x = 0, 3, 5, 8 and so on. The ink has no green and so is never
  // white. A width of 61 is no multiple of 8, which leaves the last byte of a 1-bit row partly
  // filled.
  QImage image(61, 23, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? qRgb(x * 4, 0, 255 - y * 11) : qRgb(255, 255, 255));
  // Threshold dithering decides each pixel by itself, without spreading its error to the
  // neighbours.
  if (format == QImage::Format_Mono) return image.convertToFormat(format, Qt::ThresholdDither);
  // Grey has at most 256 levels, so the step to an 8-bit palette needs no further loss.
  if (format == QImage::Format_Indexed8)
    return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(format);
  return image;
}

QByteArray qtFile(const QImage& image, const char* format) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, format).write(image)) << format;
  return buffer.data();
}

// Writes the drawing as a TIFF at the scratch path and returns the file's bytes. G4 holds one bit
// per pixel, so that case packs the ink into bits; other compressions store RGB triples.
QByteArray tiffFile(const QString& scratch, int compression) {
  const QImage image = Drawing(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888);
  test::TiffPage page =
      compression == COMPRESSION_CCITTFAX4
          ? test::tiffPage(image.width(), image.height(), 1, 1, PHOTOMETRIC_MINISWHITE, compression)
          : test::tiffPage(image.width(), image.height(), 8, 3, PHOTOMETRIC_RGB, compression);
  // Rows are packed to whole bytes: 61 pixels take 8 bytes at one bit, or 183 bytes as RGB.
  const int stride = compression == COMPRESSION_CCITTFAX4 ? (image.width() + 7) / 8 : image.width() * 3;
  page.data.assign(static_cast<std::size_t>(stride * image.height()), 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      std::uint8_t* row = page.data.data() + static_cast<std::ptrdiff_t>(stride) * y;
      if (compression != COMPRESSION_CCITTFAX4) {
        std::copy_n(image.constScanLine(y) + 3 * x, 3, row + 3 * x);
      } else if (image.pixel(x, y) != qRgb(255, 255, 255)) {
        // With min-is-white a set bit is ink, and the leftmost pixel is the highest bit: x = 10
        // sets 0x20 in byte 1.
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  EXPECT_TRUE(test::writeTiff(scratch, {page}));
  QFile file(scratch);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// White pixels take palette entry 0 and inked ones cycle through entries 1 to 3 by column, so the
// frame uses the whole palette of four colours.
QByteArray gifFile() {
  const QImage image = Drawing(QImage::Format_RGB32);
  test::GifFrame frame{image.width(), image.height(), {}, -1};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      frame.indices.push_back(
          image.pixel(x, y) == qRgb(255, 255, 255) ? 0 : static_cast<std::uint8_t>(1 + x % 3));
  return test::makeGif({255, 255, 255, 0, 0, 0, 90, 20, 200, 250, 250, 250}, {frame});
}

// Bytes before the first pixel: BMP's data offset, GIF's header and palette,
// PNG's signature and IHDR, TIFF's header (libtiff puts the directory last).
qsizetype headerBytes(const QByteArray& file) {
  // The cast keeps bytes above 127 from turning negative and spoiling the sums below.
  const auto byte = [&file](int at) { return static_cast<std::uint8_t>(file[at]); };
  // The offset is little-endian: 1078 is stored as 54, 4, 0 and read back as 54 + 4 * 256.
  if (file.startsWith("BM")) return byte(10) | byte(11) << 8 | byte(12) << 16;
  // The low three bits n of the flags stand for 2 << n colours of three bytes each. Four colours
  // have n = 1, which gives 13 + 12 = 25.
  if (file.startsWith("GIF")) return 13 + 3 * (2 << (byte(10) & 7));
  // The IHDR chunk takes 25 bytes: length 4, type 4, data 13 and checksum 4.
  if (file.startsWith("\x89PNG")) return 8 + 25;
  return 8;
}

// Loads the image library once for the whole suite, while each test gets its own temporary folder
// for the files it writes.
class BadInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IKLoadLibrary(); }
  static void TearDownTestSuite() { IKUnloadLibrary(); }
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    EXPECT_TRUE(test::writeFile(path, bytes));
    return path;
  }

  QTemporaryDir dir_;
};

// Scans each uncut file first and uses the result as the reference for its cut copies. A cut that
// removes pixels must be refused; one that may remove none must be refused or give the same scan.
TEST_F(BadInput, CutFilesAreRefusedOrReadWhole) {
  const struct {
    const char* name;
    QByteArray bytes;
  } kinds[] = {
      {"bmp1.bmp", qtFile(Drawing(QImage::Format_Mono), "bmp")},
      {"bmp8.bmp", qtFile(Drawing(QImage::Format_Indexed8), "bmp")},
      {"bmp24.bmp", qtFile(Drawing(QImage::Format_RGB32), "bmp")},
      {"gif.gif", gifFile()},
      {"png.png", qtFile(Drawing(QImage::Format_RGB32), "png")},
      {"g4.tif", tiffFile(dir_.filePath("g4.tif"), COMPRESSION_CCITTFAX4)},
      {"lzw.tif", tiffFile(dir_.filePath("lzw.tif"), COMPRESSION_LZW)},
  };
  // Byte 28 of a BMP holds its bits per pixel. This confirms that the writer kept the three
  // depths, as otherwise the cases would test the same format twice.
  ASSERT_EQ(static_cast<std::uint8_t>(kinds[0].bytes[28]), 1);
  ASSERT_EQ(static_cast<std::uint8_t>(kinds[1].bytes[28]), 8);
  ASSERT_EQ(static_cast<std::uint8_t>(kinds[2].bytes[28]), 24);
  std::int64_t worst = 0;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const Outcome whole = loadAndScan(Write(kind.name, kind.bytes), kind.name);
    ASSERT_TRUE(whole.loaded) << "the uncut file loads";
    ASSERT_EQ(whole.scan->size.height, 23);
    const qsizetype n = kind.bytes.size();
    const qsizetype header = headerBytes(kind.bytes);
    ASSERT_LT(header, n);
    // Losing the last byte need not lose a pixel. A 24-bit BMP row here has 183 bytes padded to
    // 184, so its last byte is padding, and a GIF ends in a trailer byte.
    const struct {
      const char* where;
      qsizetype length;
      bool mayBeWhole;
    } cuts[] = {
        {"nothing left", 0, false},
        {"half the header", header / 2, false},
        {"the header only", header, false},
        {"half the pixels", header + (n - header) / 2, false},
        {"all but the last byte", n - 1, true},
    };
    for (const auto& cut : cuts) {
      const std::string what = std::string(kind.name) + " cut to " + cut.where;
      const Outcome outcome =
          loadAndScan(Write(QStringLiteral("cut.") + kind.name, kind.bytes.left(cut.length)), what);
      worst = std::max(worst, outcome.peakGrowth);
      if (outcome.loaded) {
        EXPECT_TRUE(cut.mayBeWhole) << what << ": loaded although pixels are missing";
        EXPECT_TRUE(outcome.scan == whole.scan) << what << ": loaded, but not as the whole file";
      }
    }
  }
  // Stored in KiB so that the figure fits the int that is recorded.
  RecordProperty("worst_peak_kib", static_cast<int>(worst >> 10));
  EXPECT_LT(worst, kMemoryBound);
}

TEST_F(BadInput, NoiseBehindEachFormatsSignatureIsRefused) {
  // Signatures that contain a zero byte are given with their length, since a plain string literal
  // would end at that byte.
  const QByteArray signatures[] = {
      "BM",
      QByteArray("\x89PNG\r\n\x1A\n", 8),
      "GIF87a",
      "GIF89a",
      QByteArray("II*\0", 4),
      QByteArray("MM\0*", 4),
  };
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  std::int64_t worst = 0;
  for (const QByteArray& signature : signatures) {
    // Lengths include the signature. 16 bytes end inside a BMP's 54 bytes of headers, while 70000
    // leave plenty of noise for a decoder to work on.
    for (const qsizetype length : {16, 300, 70000}) {
      QByteArray bytes = signature;
      while (bytes.size() < length) bytes.append(static_cast<char>(random()));
      const std::string what = signature.toHex().toStdString() + " and noise to " + std::to_string(length);
      const Outcome outcome = loadAndScan(Write("noise.img", bytes), what);
      EXPECT_FALSE(outcome.loaded) << what;
      worst = std::max(worst, outcome.peakGrowth);
    }
  }
  RecordProperty("worst_peak_kib", static_cast<int>(worst >> 10));
  EXPECT_LT(worst, kMemoryBound);
}

TEST_F(BadInput, HeadersClaimingHugeImagesTakeNeitherMemoryNorTime) {
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      {"1-bit.bmp", test::hugeBmp(1)},
      {"1-bit top-down.bmp", test::hugeBmp(1, -100000)},
      {"8-bit.bmp", test::hugeBmp(8)},
      {"24-bit.bmp", test::hugeBmp(24)},
      {"1-bit grey.png", test::hugePng(1, 0, false)},
      {"1-bit grey interlaced.png", test::hugePng(1, 0, true)},
      {"1-bit palette.png", test::hugePng(1, 3, false)},
      {"8-bit RGB.png", test::hugePng(8, 2, false)},
      {"huge screen and frame.gif", test::hugeGif(65535, 65535, 65535, 65535)},
      {"huge frame on a small screen.gif", test::hugeGif(1, 1, 65535, 65535)},
      {"small frame on a huge screen.gif", test::hugeGif(65535, 65535, 1, 1)},
      {"1-bit uncompressed.tif", test::hugeTiff(1, 1)},
      {"1-bit G4.tif", test::hugeTiff(4, 1)},
      {"1-bit LZW.tif", test::hugeTiff(5, 1)},
      {"24-bit LZW.tif", test::hugeTiff(5, 3)},
  };
  std::int64_t worst = 0;
  for (const auto& file : files) {
    // The files share one neutral name, so the extension gives no hint of the format; the case's
    // own name goes to the watchdog.
    const Outcome outcome = loadAndScan(Write("huge.img", file.bytes), file.name);
    // A GIF shows its logical screen: a small frame on a huge screen is a
    // legal, mostly empty sheet, and a huge frame is cut to a small screen.
    EXPECT_TRUE(!outcome.loaded || file.bytes.startsWith("GIF")) << file.name;
    // Checked per file and also for GIFs that load, so the message names the file that took too
    // much.
    EXPECT_LT(outcome.peakGrowth, kMemoryBound) << file.name;
    worst = std::max(worst, outcome.peakGrowth);
  }
  RecordProperty("worst_peak_kib", static_cast<int>(worst >> 10));
}

TEST_F(BadInput, ThingsThatAreNoFilesAreRefusedWithoutBeingOpened) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // loader that tried it would hang.
  const QString fifo = dir_.filePath("fifo.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.png"));
  const auto link = [this](const QString& target, const QString& name) {
    const QString path = dir_.filePath(name);
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
    return path;
  };
  // The folder, the FIFO and the endless device appear both directly and behind links with image
  // extensions. The last two links lead nowhere: one target does not exist, the other link points
  // to itself.
  const QString names[] = {
      dir_.filePath("folder.png"),
      fifo,
      "/dev/zero",
      link(fifo, "fifo-link.tif"),
      link("/dev/zero", "zero.bmp"),
      link(dir_.filePath("folder.png"), "folder-link.gif"),
      link(dir_.filePath("gone.png"), "dangling.png"),
      link(dir_.filePath("loop.png"), "loop.png"),
  };
  for (const QString& name : names) {
    const Outcome outcome = loadAndScan(name, name.toStdString());
    EXPECT_FALSE(outcome.loaded) << name.toStdString();
    EXPECT_LT(outcome.peakGrowth, kMemoryBound) << name.toStdString();
  }
}

}  // namespace
}  // namespace rl
