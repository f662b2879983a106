// The window's conversion and the command line write the same bytes for the
// same images: without correction, with --coefficients, with the
// coefficients the window stored for another image (--calibration-of), and
// with the reading options of real scans.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <random>

#include "app/run/app_state.h"
#include "app/run/conversion_run.h"
#include "imaging/kit/imagekit.h"
#include "settings/ini_file.h"
#include "settings/number_text.h"
#include "settings/sections.h"
#include "tests/cli/cli_process.h"
#include "tests/imaging/fixture_writers.h"

namespace rl {
namespace {

// Converts the same small scans by two routes and compares the DXF files byte for byte.
// ConvertInWindow calls RunConversion inside this process and writes to window/;
// convertOnCommandLine starts the built program, which writes to cli/. SetUp makes the scans anew
// for each test, the test gives both routes equivalent options, and expectSameBytes pairs the
// results by base name, so both conversions have to come first. The in-process route works through
// the globals CorrectionCoefficients and ImageHandle, which TearDown resets.
const QString kProgram = QStringLiteral(RASTLINE2_PROGRAM);

// Stands in for the window during RunConversion: it drops the log, never asks for a stop and hands
// over the reading options set by the test. An unsupported file counts as a test failure, as every
// scan here should be readable.
class QuietHost : public ConversionHost {
 public:
  void appendLog(const QString&) override {}
  bool keepRunning() const override { return true; }
  void ProcessMessages() override {}
  void showUnsupportedFile() override { ADD_FAILURE() << "unsupported file"; }
  ReadingOptions Reading() const override { return reading; }
  ReadingOptions reading;
};

class CliWindowEqualityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { IKLoadLibrary(); }
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("window"));
    makeScans();
  }
  void TearDown() override {
    // Frees an image still held after the run and clears the handle, so the next test starts
    // without a stale one.
    if (ImageHandle != 0) IKFreeMemory(ImageHandle);
    ImageHandle = 0;
    CorrectionCoefficients = kIdentityCoefficients;
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QByteArray read(const QString& name) const {
    QFile f(Path(name));
    // The marker contains no "LINE", so a missing window file fails the count in expectSameBytes
    // even if the other file is missing as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  // Ink, near-white and colours in every format the program reads.
  void makeScans() {
    // The fixed seed gives the same picture on every run.
    std::mt19937 rng(11);
    QImage image(173, 61, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The second ink is a single blue level away from white, so a route that treated near-white
    // differently would write other lines.
    const QRgb ink[] = {qRgb(0, 0, 0), qRgb(255, 255, 254), qRgb(200, 30, 90)};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); x += 1 + static_cast<int>(rng() % 4))
        if (rng() % 3 == 0) image.setPixel(x, y, ink[rng() % 3]);
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, 30, qRgb(0, 0, 0));  // a row from edge to edge
    ASSERT_TRUE(image.save(Path("rgb.png")));
    ASSERT_TRUE(image.convertToFormat(QImage::Format_RGB888).save(Path("rgb24.bmp")));
    ASSERT_TRUE(image.convertToFormat(QImage::Format_Mono).save(Path("mono.png")));

    // Index 0 is white and each other pixel takes entry 1 to 3 by its column: x = 4 gives 1 + 4 %
    // 3 = 2, the near-white entry.
    test::GifFrame frame{image.width(), image.height(), {}, -1};
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        frame.indices.push_back(image.pixel(x, y) == qRgb(255, 255, 255) ? 0 : 1 + x % 3);
    ASSERT_TRUE(test::writeFile(Path("indexed.gif"),
                                test::makeGif({255, 255, 255, 0, 0, 0, 255, 255, 254, 10, 20, 30}, {frame})));

    test::TiffPage g4 =
        test::tiffPage(image.width(), image.height(), 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    // Rows are padded to whole bytes: (173 + 7) / 8 = 22.
    const int stride = (image.width() + 7) / 8;
    g4.data.assign(static_cast<std::size_t>(stride) * image.height(), 0);
    // With min-is-white a set bit is ink, the leftmost pixel in the highest bit: x = 10 sets 0x80
    // >> 2 = 0x20 in byte 1. The gray limit of 128 turns near-white into paper, while the reddish
    // ink, gray 97, stays ink.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) g4.data[y * stride + x / 8] |= 0x80 >> (x % 8);
    g4.xResolution = g4.yResolution = 400.0;
    ASSERT_TRUE(test::writeTiff(Path("g4.tif"), {g4}));
  }

  // The window's run of each scan into window/NAME.dxf.
  void ConvertInWindow(bool correction, const Coefficients& coefficients,
                       const ReadingOptions& reading = {}) {
    // RunConversion takes no coefficients as an argument, so the global has to be set before the
    // loop.
    CorrectionCoefficients = coefficients;
    QuietHost host;
    host.reading = reading;
    for (const QString& scan : kScans)
      RunConversion(Path(scan), Path("window/" + QFileInfo(scan).completeBaseName() + ".dxf"), correction,
                    host);
  }
  void convertOnCommandLine(const QStringList& options) {
    // Scan names and output folder are relative, hence the temporary folder passed as the last
    // argument.
    const test::ProgramRun run = test::runProgram(
        kProgram, QStringList{"convert", "--quiet", "--output-dir", "cli"} + options + kScans, dir_.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  }
  void expectSameBytes(const char* what) {
    for (const QString& scan : kScans) {
      const QString name = QFileInfo(scan).completeBaseName() + ".dxf";
      const QByteArray window = read("window/" + name);
      // Guards against two equal but nearly empty drawings passing as a match.
      EXPECT_GT(window.count("LINE"), 50) << what << " " << scan.toStdString();
      EXPECT_EQ(read("cli/" + name), window) << what << " " << scan.toStdString();
    }
  }

  // Base names must differ, because the outputs are named after them: rgb.png and rgb.bmp would
  // both write rgb.dxf.
  const QStringList kScans = {"rgb.png", "rgb24.bmp", "mono.png", "indexed.gif", "g4.tif"};
  QTemporaryDir dir_;
};

TEST_F(CliWindowEqualityTest, WithoutCorrection) {
  ConvertInWindow(false, kIdentityCoefficients);
  convertOnCommandLine({});
  expectSameBytes("no correction");
}

TEST_F(CliWindowEqualityTest, WithCoefficientsReadAsTheSettingsFileReadsThem) {
  // One string feeds both routes, with exponents, negative numbers and a zero in it; all eight
  // parts must parse, since the loop dereferences each result unchecked.
  const QString text = QStringLiteral("0.0254,1E-3,1e-7,-3.5,-0.002,-0.0254,0,600.25");
  Coefficients c{};
  const QStringList parts = text.split(',');
  for (int i = 0; i < 8; ++i) c[i] = *textToFloat(parts[i]);
  ConvertInWindow(true, c);
  convertOnCommandLine({"--coefficients", text});
  expectSameBytes("--coefficients");
}

TEST_F(CliWindowEqualityTest, WithTheCalibrationStoredForAnotherImage) {
  // The window's close stores its coefficients under the image field's text
  // (15 significant digits); the next start reads them back from there.
  const QString settings = Path("rastline2.Ini");
  const QString calibrated = Path("rgb.png");
  // 1/3 and -1/7 have no finite decimal form, so their stored text cannot give back the same
  // doubles.
  const Coefficients solved{1.0 / 3, 0.001, -2e-7, 12.5, 0.002, -1.0 / 7, 1e-9, 2000.125};
  {
    IniFile ini(settings);
    for (std::size_t i = 0; i < solved.size(); ++i)
      ini.WriteFloat(ConversionSection(calibrated), coefficientKeys()[i], solved[i]);
  }
  Coefficients restored{};
  {
    // A second IniFile reads the values after the first is gone, so they come from the stored text
    // and not from memory.
    const IniFile ini(settings);
    for (std::size_t i = 0; i < restored.size(); ++i)
      restored[i] =
          ini.ReadFloat(ConversionSection(calibrated), coefficientKeys()[i], kIdentityCoefficients[i]);
  }
  ASSERT_NE(restored, solved) << "the stored text rounds: both sides must read it";
  ConvertInWindow(true, restored);
  // The values were stored under the full path but are asked for as "rgb.png", so the program has
  // to find the section from a relative name.
  convertOnCommandLine({"--calibration-of", "rgb.png", "--settings", settings});
  expectSameBytes("--calibration-of");
}

TEST_F(CliWindowEqualityTest, WithTheReadingOptionsOfRealScans) {
  ConvertInWindow(false, kIdentityCoefficients, {WhiteRule{WhiteRuleKind::Automatic}, 3, DrawingUnit::Inch});
  convertOnCommandLine({"--white", "auto", "--despeckle", "3", "--unit", "inch"});
  expectSameBytes("--white auto --despeckle 3 --unit inch");
  // This second pair of runs writes to the same names in window/ and cli/, so it must come after
  // the first comparison.
  ConvertInWindow(false, kIdentityCoefficients, {WhiteRule{WhiteRuleKind::Adaptive}, 0, DrawingUnit::None});
  convertOnCommandLine({"--white", "adaptive"});
  expectSameBytes("--white adaptive");
}

}  // namespace
}  // namespace rl
