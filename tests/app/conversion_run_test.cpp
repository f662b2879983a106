// The conversion run against a scripted window: log lines, stop, output name,
// coordinates with and without correction, and byte equality with a scan that
// reads the image one pixel at a time.
#include "app/run/conversion_run.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <random>

#include "app/run/app_state.h"
#include "dxf/dxf_writer.h"
#include "dxf/fixed_format.h"
#include "geometry/correction.h"
#include "imaging/kit/imagekit.h"
#include "tests/imaging/fixture_writers.h"
#include "tests/text/text_sheet.h"

namespace rl {
namespace {

// Stands in for the window during a run. Log lines are recorded, keepRunning answers with busy,
// and onMessages is called whenever the run lets messages through, which is where a test can play
// the stop click by clearing busy.
class ScriptedHost : public ConversionHost {
 public:
  void appendLog(const QString& line) override { log << line; }
  bool keepRunning() const override { return busy; }
  void ProcessMessages() override {
    if (onMessages) onMessages();
  }
  void showUnsupportedFile() override { ++unsupported; }
  ReadingOptions Reading() const override { return reading; }

  QStringList log;
  ReadingOptions reading;
  bool busy = true;
  int unsupported = 0;
  // May stay empty: ProcessMessages tests it first, as calling an empty std::function throws.
  std::function<void()> onMessages;
};

// RunConversion works with globals: the loaded image in ImageHandle, and the calibration in
// CorrectionCoefficients and CorrectionProjective. The fixture puts them back around each test so
// that no test sees another's image or calibration. The folder and the host are members, so they
// are new for each test.
class ConversionRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IKLoadLibrary(); }
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, which could not write its files
    // without the folder.
    ASSERT_TRUE(dir_.isValid());
    CorrectionCoefficients = kIdentityCoefficients;
  }
  void TearDown() override {
    if (ImageHandle != 0) IKFreeMemory(ImageHandle);
    // Cleared along with the memory, because a run frees the image it finds in ImageHandle.
    ImageHandle = 0;
    CorrectionCoefficients = kIdentityCoefficients;
    CorrectionProjective.reset();
  }

  QString Save(const QImage& image, const QString& name) {
    const QString path = dir_.filePath(name);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  static QByteArray read(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a test that compares two files also has to
    // check that one of them is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The value lines of every entity: {x1, y1, x2, y2} as the file has them.
  static std::vector<std::array<QByteArray, 4>> Entities(const QByteArray& dxf) {
    const QList<QByteArray> lines = dxf.split('\n');
    std::vector<std::array<QByteArray, 4>> out;
    for (qsizetype i = 48; i + 11 < lines.size(); i += 12) {
      if (lines[i].trimmed() != "0" || lines[i + 1].trimmed() != "LINE") break;
      out.push_back(
          {lines[i + 5].trimmed(), lines[i + 7].trimmed(), lines[i + 9].trimmed(), lines[i + 11].trimmed()});
    }
    return out;
  }

  QTemporaryDir dir_;
  ScriptedHost host_;
};

QImage whiteImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // A QImage made from a size has uninitialized pixels, so the fill is what makes it white.
  image.fill(Qt::white);
  return image;
}

TEST_F(ConversionRunTest, AllWhiteImageGivesPrologueEpilogueAndCheckpoints) {
  const QString image = Save(whiteImage(7, 120), "white.png");
  RunConversion(image, Path("out.dxf"), false, host_);
  // A checkpoint logs its row number every 50 rows, so 120 rows give 0, 50 and 100 before the end
  // line.
  EXPECT_EQ(host_.log, QStringList({"0", "50", "100", "終了"}));
  const QByteArray dxf = read(Path("out.dxf"));
  // 48 prologue lines and 4 epilogue lines, with no entity between them.
  EXPECT_EQ(dxf.count("\r\n"), 52);
  EXPECT_TRUE(dxf.endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
  EXPECT_NE(ImageHandle, 0u) << "the image stays loaded after the run";
}

// A scan stored turned (TIFF orientation 6: row 0 is the right-hand side) is
// converted and shown upright, and the log says so.
TEST_F(ConversionRunTest, TurnedTiffIsConvertedAndShownUpright) {
  const QString path = Path("turned.tif");
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  // Stored row r becomes column 1 - r and stored column c becomes row c, so the ink at stored (0,
  // 0) moves to column 1 of row 0, and its Y is 3 - 0 - 1 = 2.
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
  std::uint8_t rows[2][3] = {{0, 255, 255}, {255, 255, 255}};  // ink at stored (0, 0)
  for (std::uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFWriteScanline(tif, rows[y], y, 0), 1);
  // Closing writes the TIFF directory, without which the run could not read the file.
  TIFFClose(tif);

  RunConversion(path, Path("turned.dxf"), false, host_);
  EXPECT_EQ(host_.log, QStringList({orientationLogLine(6), "0", "終了"}));
  using E = std::array<QByteArray, 4>;
  // Upright the image is 2 × 3 with its ink at the top right: x 1, Y 2.
  EXPECT_EQ(Entities(read(Path("turned.dxf"))),
            (std::vector<E>{E{"1.00000", "2.00000", "1.00000", "2.00000"}}));
  const ImageSize size = MeasureImage(ImageHandle);
  EXPECT_EQ(size.width, 2);
  EXPECT_EQ(size.height, 3);
  std::uint8_t rgb[3] = {};
  ASSERT_TRUE(IKGetPixel(ImageHandle, 1, 0, rgb));
  EXPECT_EQ(rgb[0], 0) << "the view shows the ink where the drawing has it";
  ASSERT_TRUE(IKGetPixel(ImageHandle, 0, 0, rgb));
  EXPECT_EQ(rgb[0], 255);
}

TEST_F(ConversionRunTest, RunsBecomeLinesWithFlippedRows) {
  QImage image = whiteImage(10, 4);
  // Row 1 holds two runs, columns 0 to 2 and column 9 alone, so it gives two lines at Y = 4 - 1 -
  // 1 = 2.
  for (int x : {0, 1, 2, 9}) image.setPixel(x, 1, qRgb(0, 0, 0));
  image.setPixel(5, 3, qRgb(255, 255, 254));  // near-white is ink
  // Cyan has two full channels, yet a single channel below 255 is enough to make a pixel ink.
  image.setPixel(4, 0, qRgb(0, 255, 255));
  RunConversion(Save(image, "rows.png"), Path("rows.dxf"), false, host_);
  const auto entities = Entities(read(Path("rows.dxf")));
  using E = std::array<QByteArray, 4>;
  // Entities come row by row from the top and from left to right within a row; a run of one pixel
  // has equal ends.
  const std::vector<E> expected = {
      E{"4.00000", "3.00000", "4.00000", "3.00000"},  // top row gets Y = height - 1
      E{"0.00000", "2.00000", "2.00000", "2.00000"},
      E{"9.00000", "2.00000", "9.00000", "2.00000"},  // a run touching the right edge
      E{"5.00000", "0.00000", "5.00000", "0.00000"},  // bottom row gets Y = 0
  };
  EXPECT_EQ(entities, expected);
}

// The image's 文字認識 reads its strings as TEXT (Shift-JIS) in place of
// their strokes; without it the same sheet gives no TEXT.
TEST_F(ConversionRunTest, TextReadingWritesEachStringAsText) {
  testing::SheetDrawing d{900, 300, {{"縮尺 1:100", "IPAGothic", 40, 0, {100, 150}}}, {}};
  const QString scan = Save(testing::renderTextSheet(d), "text.png");
  host_.reading.output = OutputMode::Centerline;
  RunConversion(scan, Path("traced.dxf"), false, host_);
  host_.reading.readText = true;
  RunConversion(scan, Path("read.dxf"), false, host_);
  const QByteArray traced = read(Path("traced.dxf"));
  const QByteArray readDxf = read(Path("read.dxf"));
  const QByteArray entity = "\r\nTEXT\r\n";
  EXPECT_EQ(traced.count(entity), 0);
  EXPECT_EQ(readDxf.count(entity), 1);
  EXPECT_TRUE(readDxf.contains("\x8f\x6b\x8e\xda 1:100")) << "縮尺 1:100 in Shift-JIS";
  EXPECT_LT(readDxf.count("\r\nLINE\r\n"), traced.count("\r\nLINE\r\n")) << "the glyphs were traced";
}

TEST_F(ConversionRunTest, CorrectionUsesRowsUnflippedThroughTheCoefficients) {
  QImage image = whiteImage(10, 4);
  for (int x = 3; x <= 7; ++x) image.setPixel(x, 1, qRgb(0, 0, 0));
  const QString path = Save(image, "c.png");

  RunConversion(path, Path("identity.dxf"), true, host_);
  using E = std::array<QByteArray, 4>;
  // Even with the identity coefficients from SetUp, the corrected path differs from the plain one:
  // row 1 keeps Y = 1, where the flip would give 4 - 1 - 1 = 2.
  EXPECT_EQ(Entities(read(Path("identity.dxf"))),
            (std::vector<E>{{"3.00000", "1.00000", "7.00000", "1.00000"}}));

  // X = 2x + 0.5y + 0.25xy + 10, Y = -x + 3y + 0.125xy - 4, at (3,1) and (7,1).
  CorrectionCoefficients = {2.0, 0.5, 0.25, 10.0, -1.0, 3.0, 0.125, -4.0};
  // At (3,1) X is 6 + 0.5 + 0.75 + 10 = 17.25 and Y is -3 + 3 + 0.375 - 4 = -3.625. At (7,1) X is
  // 14 + 0.5 + 1.75 + 10 = 26.25 and Y is -7 + 3 + 0.875 - 4 = -7.125.
  RunConversion(path, Path("bent.dxf"), true, host_);
  EXPECT_EQ(Entities(read(Path("bent.dxf"))),
            (std::vector<E>{{"17.25000", "-3.62500", "26.25000", "-7.12500"}}));
}

// A projective calibration replaces the coefficients: each run is still one
// LINE, between the projective images of its ends.
TEST_F(ConversionRunTest, ProjectiveCalibrationMapsEachRunToOneLine) {
  QImage image = whiteImage(10, 4);
  for (int x = 3; x <= 7; ++x) image.setPixel(x, 1, qRgb(0, 0, 0));
  const QString path = Save(image, "p.png");
  const ProjectiveParameters p{2.0, 0.5, 10.0, -1.0, 3.0, -4.0, 0.01, -0.02};
  // These would put the first X at 17.25 instead of 16.33663, so a run that still went through the
  // coefficients would fail the comparison.
  CorrectionCoefficients = {2.0, 0.5, 0.25, 10.0, -1.0, 3.0, 0.125, -4.0};  // not used
  CorrectionProjective = p;
  RunConversion(path, Path("tilted.dxf"), true, host_);
  // Formats the expected numbers with five decimals, as they stand in the file, and trims the
  // padding as Entities does.
  const auto text = [](double v) { return QByteArray::fromStdString(formatFixed(v, 16, 5)).trimmed(); };
  const Vec2 a = Correction::projective(p).map({3, 1}), b = Correction::projective(p).map({7, 1});
  using E = std::array<QByteArray, 4>;
  EXPECT_EQ(Entities(read(Path("tilted.dxf"))),
            (std::vector<E>{{text(a.x), text(a.y), text(b.x), text(b.y)}}));
  // Ties the result to a number worked by hand, 16.5 / 1.01, because the expected ends above come
  // from the same Correction class that the run relies on.
  EXPECT_EQ(text(a.x), "16.33663");  // (2·3 + 0.5·1 + 10) / (0.01·3 − 0.02·1 + 1)
}

TEST_F(ConversionRunTest, StopAtCheckpointKeepsRowsBeforeItAndEndsTheFile) {
  QImage image = whiteImage(3, 130);
  // One ink pixel in each row gives one line per row, so the number of entities tells how many
  // rows were converted.
  for (int y = 0; y < 130; ++y) image.setPixel(1, y, qRgb(0, 0, 0));
  host_.onMessages = [this] { host_.busy = false; };  // the second click, seen at row 0
  RunConversion(Save(image, "long.png"), Path("long.dxf"), false, host_);
  EXPECT_EQ(host_.log, QStringList({"0", "50", "中断"}));
  const QByteArray dxf = read(Path("long.dxf"));
  // Rows 0 to 49. Although busy falls at row 0, the stop takes effect at the next checkpoint,
  // after 50 has been logged and before that row is written.
  EXPECT_EQ(Entities(dxf).size(), 50u);
  EXPECT_TRUE(dxf.endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
}

// A long stage before the first row is converted lets the stop button in:
// the automatic rule's first pass (before any checkpoint) and speck
// removal's look-ahead (after the checkpoint at row 0) each stop there, and
// the file is ended without a row.
TEST_F(ConversionRunTest, StopDuringALongStageBeforeTheFirstRow) {
  QImage image = whiteImage(20, 400);
  for (int y = 0; y < 400; y += 3) image.setPixel(5, y, qRgb(30, 30, 30));
  const QString path = Save(image, "stages.png");
  const struct {
    const char* name;
    ReadingOptions reading;
    QStringList log;
  } stages[] = {
      {"automatic rule", ReadingOptions{WhiteRule{WhiteRuleKind::Automatic}}, {"中断"}},
      {"speck removal", ReadingOptions{WhiteRule{}, 10000}, {"0", "中断"}},
  };
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.name);
    // A new host for each stage: the one before has busy false, a filled log and its own reading
    // options. The assignment also clears onMessages, so the hook has to be set after it.
    host_ = ScriptedHost();
    host_.reading = stage.reading;
    host_.onMessages = [this] { host_.busy = false; };  // the stop button, seen at the first chance
    RunConversion(path, Path("stages.dxf"), false, host_);
    EXPECT_EQ(host_.log, stage.log);
    const QByteArray dxf = read(Path("stages.dxf"));
    EXPECT_TRUE(Entities(dxf).empty());
    // Entities is empty for a missing file too; this line shows that the file was written and
    // properly ended.
    EXPECT_TRUE(dxf.endsWith("0\r\nENDSEC\r\n0\r\nEOF\r\n"));
  }
}

// Only the last suffix of the file name is replaced, so "plan.tar.gz" keeps ".tar", and the dot in
// the folder name "a.b" does not count as the start of a suffix.
TEST_F(ConversionRunTest, OutputNameAlwaysEndsInDxf) {
  const struct {
    const char* given;
    const char* written;
  } cases[] = {
      {"plan.dwg", "plan.dxf"},
      {"plan", "plan.dxf"},
      {"plan.tar.gz", "plan.tar.dxf"},
      {"a.b/plan", "a.b/plan.dxf"},
  };
  // Made beforehand, since a run raises an error when the output folder is missing.
  QDir(dir_.path()).mkdir("a.b");
  const QString image = Save(whiteImage(2, 2), "w.png");
  for (const auto& c : cases) {
    RunConversion(image, Path(c.given), false, host_);
    EXPECT_TRUE(QFile::exists(Path(c.written))) << c.given;
  }
  EXPECT_EQ(dxfOutputName(""), ".dxf");
  EXPECT_FALSE(QFile::exists(Path("plan.dwg")));
}

TEST_F(ConversionRunTest, UnreadableImageEndsWithItsReasonAndWithoutAFile) {
  // Gives the run a previous image, so that the zero handle checked below shows it was let go even
  // though the new one could not be loaded.
  ImageHandle = IKFileLoad(Save(whiteImage(2, 2), "old.png"));
  RunConversion(Path("missing.png"), Path("none.dxf"), false, host_);
  EXPECT_EQ(host_.log, QStringList{QStringLiteral("ファイルを開けません (No such file or directory)")});
  EXPECT_EQ(ImageHandle, 0u) << "the previous image is freed first";
  EXPECT_FALSE(QFile::exists(Path("none.dxf")));

  // Data that ends at a row: the rows before it were read, yet no file stays.
  QImage image = whiteImage(300, 120);
  image.setPixel(5, 5, qRgb(0, 0, 0));
  QFile bmp(Save(image, "cut.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadWrite));
  // A row of 300 pixels at 3 bytes is 900 bytes, a multiple of four and so without padding. BMP
  // rows are stored from the bottom up, so cutting the end of the file removes the top rows, and
  // the run already fails at row 0.
  ASSERT_TRUE(bmp.resize(bmp.size() - 20 * 900));  // the top 20 rows, stored last
  bmp.close();
  host_.log.clear();
  RunConversion(bmp.fileName(), Path("cut.dxf"), false, host_);
  EXPECT_EQ(host_.log, (QStringList{"0", QStringLiteral("読み込めません: 行 0 でデータが終わっています")}));
  EXPECT_FALSE(QFile::exists(Path("cut.dxf")));
}

TEST_F(ConversionRunTest, UnwritableOutputRaisesAndLogsNoEnd) {
  const QString image = Save(whiteImage(2, 2), "w.png");
  // The error passes through RunConversion to its caller instead of becoming a log line.
  EXPECT_THROW(RunConversion(image, Path("no/such/folder/x.dxf"), false, host_), DxfError);
  EXPECT_FALSE(host_.log.contains("終了"));
  // The next run works.
  host_.log.clear();
  // Uses the same host and whatever the failed run left in the globals, to show that none of it
  // hinders a later run.
  RunConversion(image, Path("ok.dxf"), false, host_);
  EXPECT_EQ(host_.log.last(), "終了");
}

// The definition: one pixel read at a time, white only when all three channels are 255.
QByteArray perPixelDxf(const QString& imagePath, const QString& out) {
  // Loads the image under a handle of its own and frees it at the end, leaving the global
  // ImageHandle to the run under test.
  const IKHandle h = IKFileLoad(imagePath);
  const ImageSize size = MeasureImage(h);
  {
    DxfFile file(QFile::encodeName(out).toStdString());
    file.WriteDxfPrologue();
    for (std::int32_t row = 0; row < size.height; ++row) {
      bool inRun = false;
      double start = 0, end = 0;
      // The same flip as in an uncorrected run: with 9 rows, row 0 gets Y = 8 and row 8 gets Y =
      // 0.
      const double y = size.height - row - 1;
      for (std::int32_t col = 0; col < size.width; ++col) {
        std::uint8_t rgb[3];
        IKGetPixel(h, col, row, rgb);
        const bool white = rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
        if (white) {
          // The line is written at the first white pixel after a run, and end still holds the last
          // ink column before it.
          if (inRun) file.WriteDxfLine("0", start, y, end, y);
          inRun = false;
        } else if (inRun) {
          end = col;
        } else {
          inRun = true;
          start = end = col;
        }
      }
      // A run that reaches the right edge meets no white pixel to end it, so it is written after
      // the last column.
      if (inRun) file.WriteDxfLine("0", start, y, end, y);
    }
    file.WriteDxfEpilogue();
    // Closed before the file is read back below, so that all of its bytes are there to read.
    file.close();
  }
  IKFreeMemory(h);
  QFile f(out);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

TEST_F(ConversionRunTest, RowScanMatchesPerPixelDefinitionAcrossFormats) {
  // The fixed seed gives the same images each time, so a failure can be repeated.
  std::mt19937 rng(7);
  const struct {
    QImage::Format format;
    const char* suffix;
  } formats[] = {
      {QImage::Format_Mono, "bmp"},       {QImage::Format_Mono, "png"},
      {QImage::Format_Mono, "tif"},       {QImage::Format_Indexed8, "png"},
      {QImage::Format_Indexed8, "bmp"},   {QImage::Format_Grayscale8, "png"},
      {QImage::Format_Grayscale8, "tif"}, {QImage::Format_RGB888, "bmp"},
      {QImage::Format_ARGB32, "png"},     {QImage::Format_RGB32, "tif"},
  };
  // One pixel, then one below, at and one above 64, and 131 = 2 · 64 + 3, so that runs start, end
  // and cross at word boundaries.
  for (int width : {1, 63, 64, 65, 131}) {
    for (const auto& f : formats) {
      QImage image(width, 9, QImage::Format_ARGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x) {
          const int pick = rng() % 6;
          const QRgb colours[] = {qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 255),  qRgba(255, 255, 254, 255),
                                  qRgba(254, 255, 255, 255), qRgba(10, 20, 30, 0), qRgba(0, 0, 0, 128)};
          image.setPixel(x, y, colours[pick]);
        }
      // Rows touching both edges.
      for (int x = 0; x < width; ++x) image.setPixel(x, 4, qRgba(0, 0, 0, 255));
      // The conversion may change colours, which does no harm: both scans read the saved file, not
      // the image drawn here.
      QImage converted = image.convertToFormat(f.format);
      const QString name = QStringLiteral("img%1.%2").arg(width).arg(f.suffix);
      const QString path = Save(converted, name);
      RunConversion(path, Path("fast.dxf"), false, host_);
      const QByteArray fast = read(Path("fast.dxf"));
      const QByteArray slow = perPixelDxf(path, Path("slow.dxf"));
      // Without this, two files that could not be read would compare as equal.
      EXPECT_FALSE(fast.isEmpty());
      EXPECT_EQ(fast, slow) << name.toStdString();
    }
  }
}

// Files Qt cannot write: GIF (with a transparent index and a frame smaller
// than its screen) and 4- and 32-bit BMP, in the widths that test the word
// boundaries of the row scan.
TEST_F(ConversionRunTest, RowScanMatchesPerPixelDefinitionOnGifAndBmp) {
  std::mt19937 rng(11);
  for (int width : {1, 63, 64, 65, 131}) {
    const int height = 7;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * height));
    // The same indices, 0 to 3, fill all three files; each file gives them colours of its own.
    for (auto& i : indices) i = static_cast<std::uint8_t>(rng() % 4);
    test::GifFrame frame{width, height, indices, 3};
    const QString gif = Path(QStringLiteral("img%1.gif").arg(width));
    ASSERT_TRUE(
        test::writeFile(gif, test::makeGif({255, 255, 255, 0, 0, 0, 255, 255, 254, 9, 9, 9}, {frame})));

    std::vector<std::uint8_t> nibbles(indices);
    // Entry 0 is the only pure white; the other three each have a channel below 255 and count as
    // ink.
    const std::vector<std::uint8_t> palette{255, 255, 255, 0, 0, 0, 0, 0, 254, 255, 255, 0};
    const QString bmp4 = Path(QStringLiteral("img%1-4.bmp").arg(width));
    ASSERT_TRUE(test::writeFile(bmp4, test::makeBmp(width, height, 4, nibbles, palette)));

    // Four bytes a pixel, blue first: index 1 has blue 0 and index 2 has red 254, so both are ink,
    // while 0 and 3 are white. The fourth byte is 0 throughout.
    std::vector<std::uint8_t> bgrx;
    for (std::uint8_t i : indices)
      bgrx.insert(bgrx.end(), {static_cast<std::uint8_t>(i == 1 ? 0 : 255), 255,
                               static_cast<std::uint8_t>(i == 2 ? 254 : 255), 0});
    const QString bmp32 = Path(QStringLiteral("img%1-32.bmp").arg(width));
    ASSERT_TRUE(test::writeFile(bmp32, test::makeBmp(width, height, 32, bgrx)));

    for (const QString& path : {gif, bmp4, bmp32}) {
      RunConversion(path, Path("fast.dxf"), false, host_);
      const QByteArray fast = read(Path("fast.dxf"));
      EXPECT_FALSE(fast.isEmpty()) << path.toStdString();
      EXPECT_EQ(fast, perPixelDxf(path, Path("slow.dxf"))) << path.toStdString();
    }
  }
}

}  // namespace
}  // namespace rl
