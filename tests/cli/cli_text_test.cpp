// The command line reading text: --text none writes what no --text writes,
// --text read counts the strings in the report, and missing language data
// stops the batch before any sheet, naming the package to install.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "record/image_record.h"
#include "settings/ini_file.h"
#include "tests/cli/cli_process.h"
#include "tests/text/text_sheet.h"

namespace rl {
namespace {

const QString kProgram = QStringLiteral(RASTLINE2_PROGRAM);

class CliText : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SheetDrawing d{700, 300, {{"REV 3", "DejaVu Sans", 40, 0, {100, 120}}}, {{50, 250, 650, 250}}};
    ASSERT_TRUE(testing::renderTextSheet(d).save(dir_.filePath("sheet.png")));
  }
  test::ProgramRun run(const QStringList& arguments) const {
    return test::runProgram(kProgram, QStringList{"convert", "-q"} + arguments, dir_.path());
  }
  QByteArray read(const QString& name) const {
    QFile f(dir_.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir_;
};

TEST_F(CliText, NoneIsTodaysOutputAndReadCountsTheTexts) {
  ASSERT_EQ(run({"--trace", "centerline", "-o", "plain.dxf", "sheet.png"}).exitCode, 0);
  ASSERT_EQ(run({"--trace", "centerline", "--text", "none", "-o", "none.dxf", "sheet.png"}).exitCode, 0);
  EXPECT_EQ(read("plain.dxf"), read("none.dxf"));
  const test::ProgramRun r =
      run({"--trace", "centerline", "--text", "read", "--report", "r.jsonl", "-o", "read.dxf", "sheet.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(read("read.dxf").contains("\r\nTEXT\r\n"));
  EXPECT_TRUE(read("read.dxf").contains("\r\nREV 3\r\n"));
  const QList<QByteArray> lines = read("r.jsonl").split('\n');
  ASSERT_GE(lines.size(), 2);
  const QJsonObject sheet = QJsonDocument::fromJson(lines[1]).object();
  EXPECT_EQ(sheet["texts"].toInteger(), 1);
  EXPECT_EQ(sheet["entities"].toInteger(), 2) << "the text and the line";
}

// --calibration reads text where the window stored 文字=認識, unless --text
// says otherwise.
TEST_F(CliText, CalibrationTakesTheStoredTextReadingUnlessTextIsGiven) {
  const QString settings = dir_.filePath("rastline2.Ini");
  {
    IniFile ini(settings);
    const QString image = dir_.filePath("sheet.png");
    writeCoefficients(ini, image, {1, 0, 0, 0, 0, -1, 0, 299});
    ReadingOptions reading;
    reading.output = OutputMode::Centerline;
    reading.readText = true;
    writeReadingOptions(ini, image, reading);
  }
  const QStringList calibrated{"--calibration", "--settings", settings};
  const test::ProgramRun stored = run(calibrated + QStringList{"-o", "stored.dxf", "sheet.png"});
  ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
  EXPECT_TRUE(read("stored.dxf").contains("\r\nREV 3\r\n"));
  ASSERT_EQ(run(calibrated + QStringList{"--text", "none", "-o", "none.dxf", "sheet.png"}).exitCode, 0);
  EXPECT_FALSE(read("none.dxf").contains("\r\nTEXT\r\n"));
  EXPECT_TRUE(read("none.dxf").contains("\r\nLINE\r\n"));
}

TEST_F(CliText, MissingLanguageDataStopsTheBatchNamingThePackage) {
  const test::ProgramRun r =
      run({"--trace", "centerline", "--text", "read", "--text-languages", "jpn+qqq", "sheet.png"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("tesseract-ocr-qqq")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(dir_.filePath("sheet.dxf")));
}

}  // namespace
}  // namespace rl
