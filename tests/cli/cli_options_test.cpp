// Each sheet's options: the stored calibration found under the name as given
// or its absolute path, reading options stored and overridden, millimetres
// from the file's resolution, and the sheets that cannot be converted.
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/ini_snapshot.h"
#include "settings/sections.h"

namespace rl {
namespace {

// Gives each test a scratch folder as the current directory, with a settings file in it, and
// checks which options a sheet ends up with. The tests write settings through IniFile, then build
// a rule around an IniSnapshot of that file, and pass it to sheetOptions with an image name and
// its raster information. The order matters, because the snapshot is constructed when the rule is
// made, so the settings are written first. A sheet that cannot be converted is reported through
// the error text of the result.
class CliOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    // Relative image names are resolved against the current directory, so it has to be the scratch
    // folder for "scans/plan.tif" to match the absolute path stored there.
    QDir::setCurrent(dir_.path());
    settings_ = dir_.filePath("rastline2.Ini");
  }
  // The current directory belongs to the whole process. It is put back here, before the fixture's
  // members are destroyed and the scratch folder is removed.
  void TearDown() override { QDir::setCurrent(previous_); }

  // Stores the eight coefficients and nothing else: no switch, reading options or transform. Tests
  // that need those write them separately.
  void store(const QString& name, const Coefficients& c) {
    IniFile ini(settings_);
    for (std::size_t i = 0; i < c.size(); ++i)
      ini.WriteFloat(ConversionSection(name), coefficientKeys()[i], c[i]);
  }
  SheetOptionsRule calibrationRule() const {
    SheetOptionsRule rule;
    rule.correction = CorrectionSource::Calibration;
    rule.settings = std::make_shared<const IniSnapshot>(settings_);
    return rule;
  }

  QTemporaryDir dir_;
  QString previous_;
  QString settings_;
};

// All eight values differ, so a swapped key would show, and each is an exact binary fraction, so
// the comparison after a trip through text can be exact.
const Coefficients kBent{2.0, 0.5, 0.25, 10.0, -1.0, 3.0, 0.125, -4.0};
const RasterInfo kInfo{100, 80};

TEST_F(CliOptionsTest, StoredCalibrationUnderTheNameAsGivenOrItsAbsolutePath) {
  const QString absolute = dir_.filePath("scans/plan.tif");
  store(absolute, kBent);  // what the window stores: the path chosen in the dialog
  store("relative.tif", {3, 0, 0, 0, 0, 3, 0, 0});

  const IniSnapshot ini(settings_);
  EXPECT_EQ(storedCalibrationName(ini, "scans/plan.tif"), absolute);
  EXPECT_EQ(storedCalibrationName(ini, absolute), absolute);
  EXPECT_EQ(storedCalibrationName(ini, "relative.tif"), QString("relative.tif"));
  EXPECT_EQ(storedCalibrationName(ini, "scans/other.tif"), std::nullopt);
  EXPECT_EQ(readCoefficients(ini, absolute), kBent);

  const SheetOptions sheet = sheetOptions(calibrationRule(), "scans/plan.tif", kInfo);
  EXPECT_TRUE(sheet.error.isEmpty());
  EXPECT_EQ(sheet.options.transform, (Transform{TransformKind::Bilinear, kBent}));
}

// The stored transform: a projective one replaces the coefficients, any other
// is the coefficients.
TEST_F(CliOptionsTest, StoredProjectiveTransformReplacesTheCoefficients) {
  const ProjectiveParameters p{0.11, 0.013, 12.5, -0.009, -0.102, 310.0, 3.1e-5, -4.4e-5};
  store("tilted.tif", kBent);
  store("affine.tif", kBent);
  {
    IniFile ini(settings_);
    writeTransform(ini, "tilted.tif", {TransformKind::Projective, p});
    writeTransform(ini, "affine.tif", {TransformKind::Affine, kBent});
  }
  const SheetOptions tilted = sheetOptions(calibrationRule(), "tilted.tif", kInfo);
  EXPECT_EQ(tilted.options.transform, (Transform{TransformKind::Projective, p}));
  const SheetOptions affine = sheetOptions(calibrationRule(), "affine.tif", kInfo);
  EXPECT_EQ(affine.options.transform, (Transform{TransformKind::Affine, kBent}));
}

TEST_F(CliOptionsTest, WhatCountsAsAStoredCalibration) {
  IniFile ini(settings_);
  // Only the switch or the reading options: no coefficients, so no calibration.
  ini.WriteBool(ConversionSection("switch.tif"), correctionSwitchKey(), true);
  writeReadingOptions(ini, "options.tif", {WhiteRule{WhiteRuleKind::Automatic}, 3, DrawingUnit::Metre});
  // One coefficient is a calibration; the others read as the identity's, as in the window.
  ini.WriteString(ConversionSection("one.tif"), "h", "12.5");

  for (const char* name : {"switch.tif", "options.tif", "never.tif"}) {
    const SheetOptions sheet = sheetOptions(calibrationRule(), name, kInfo);
    EXPECT_TRUE(sheet.error.contains("no calibration stored")) << name;
  }
  const SheetOptions one = sheetOptions(calibrationRule(), "one.tif", kInfo);
  EXPECT_TRUE(one.error.isEmpty());
  EXPECT_EQ(one.options.transform.values, (Coefficients{1, 0, 0, 0, 0, 1, 0, 12.5}));
}

// The white rule's key holds the rule's text; plain "adaptive" is the share
// earlier versions used, and a text this version does not know reads as the
// exact rule.
TEST_F(CliOptionsTest, WhiteRulesAreStoredAsTheirTexts) {
  store("plan.tif", kBent);
  WhiteRule thirty{WhiteRuleKind::Adaptive};
  thirty.percent = 30;
  const struct {
    WhiteRule rule;
    const char* stored;
  } cases[] = {
      {WhiteRule{WhiteRuleKind::Adaptive}, "adaptive"},
      {thirty, "adaptive:30"},
      {WhiteRule{WhiteRuleKind::Local}, "local"},
  };
  for (const auto& c : cases) {
    IniFile ini(settings_);
    writeReadingOptions(ini, "plan.tif", {c.rule, 0, DrawingUnit::None});
    EXPECT_EQ(IniFile(settings_).ReadString(ConversionSection("plan.tif"), whiteRuleKey(), ""),
              QString(c.stored));
    EXPECT_EQ(sheetOptions(calibrationRule(), "plan.tif", kInfo).options.reading.white, c.rule) << c.stored;
  }
  for (const char* text : {"adaptive:15", "Adaptive:15"}) {
    IniFile(settings_).WriteString(ConversionSection("plan.tif"), whiteRuleKey(), text);
    EXPECT_EQ(sheetOptions(calibrationRule(), "plan.tif", kInfo).options.reading.white,
              WhiteRule{WhiteRuleKind::Adaptive})
        << text;
  }
}

// A stored value that cannot be read fails the sheet as a missing
// calibration does, naming it: converted with the default, the sheet would
// come out with other settings than those stored, and say nothing.
TEST_F(CliOptionsTest, StoredValuesThatCannotBeReadFailTheSheet) {
  const QString section = ConversionSection("plan.tif");
  const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"白判定", "adaptive:0"},
      {"白判定", "adaptive:51"},
      {"白判定", "adaptive:x"},
      {"白判定", "locally"},
      {"白判定", "0"},
      {"白判定", "256"},
      {"出力", "centerline"},
      {"変換式", "zz"},
      {"ゴミ除去", "-5"},
      {"ゴミ除去", "99999"},
      {"単位", "km"},
      {"A", "abc"},
      {"A", "1e309"},
      {"P3", "abc"},
      {"P3", "nan"},
  };
  for (const auto& c : cases) {
    const std::string named = std::string(c.key) + "=" + c.value;
    SCOPED_TRACE(named);
    ASSERT_TRUE(!QFile::exists(settings_) || QFile::remove(settings_));
    store("plan.tif", kBent);
    IniFile ini(settings_);
    if (c.key[0] == 'P')
      writeTransform(ini, "plan.tif", {TransformKind::Projective, {1, 0, 0, 0, 1, 0, 0, 0}});
    ini.WriteString(section, QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    const SheetOptions sheet = sheetOptions(calibrationRule(), "plan.tif", kInfo);
    EXPECT_EQ(sheet.fault, FaultKind::Settings);
    EXPECT_TRUE(sheet.error.contains(QString::fromStdString(named))) << sheet.error.toStdString();
    EXPECT_TRUE(sheet.error.contains(settings_)) << sheet.error.toStdString();
  }
  // P1..P8 missing under 変換式=射影: A..H are another frame.
  ASSERT_TRUE(QFile::remove(settings_));
  store("plan.tif", kBent);
  IniFile(settings_).WriteString(section, transformKey(), "射影");
  const SheetOptions sheet = sheetOptions(calibrationRule(), "plan.tif", kInfo);
  EXPECT_EQ(sheet.fault, FaultKind::Settings);
  EXPECT_TRUE(sheet.error.contains("P1 of [plan.tif変換] is missing")) << sheet.error.toStdString();
}

TEST_F(CliOptionsTest, StoredReadingOptionsApplyOnlyWithCalibrationAndGivenOnesWin) {
  store("plan.tif", kBent);
  IniFile ini(settings_);
  const ReadingOptions stored{WhiteRule{WhiteRuleKind::Fixed, 140}, 7, DrawingUnit::Centimetre};
  writeReadingOptions(ini, "plan.tif", stored);

  EXPECT_EQ(sheetOptions(calibrationRule(), "plan.tif", kInfo).options.reading, stored);

  SheetOptionsRule some = calibrationRule();
  some.speckSize = 0;
  EXPECT_EQ(sheetOptions(some, "plan.tif", kInfo).options.reading,
            (ReadingOptions{WhiteRule{WhiteRuleKind::Fixed, 140}, 0, DrawingUnit::Centimetre}));

  SheetOptionsRule all = calibrationRule();
  all.white = WhiteRule{WhiteRuleKind::Adaptive};
  all.speckSize = 2;
  all.unit = DrawingUnit::None;
  EXPECT_EQ(sheetOptions(all, "plan.tif", kInfo).options.reading,
            (ReadingOptions{WhiteRule{WhiteRuleKind::Adaptive}, 2, DrawingUnit::None}));

  // The output mode is stored as 出力 and overridden by --trace like the rest.
  const ReadingOptions traced{WhiteRule{}, 0, DrawingUnit::None, OutputMode::Centerline};
  writeReadingOptions(ini, "plan.tif", traced);
  EXPECT_EQ(IniFile(settings_).ReadString(ConversionSection("plan.tif"), "出力", ""), QString("中心線"));
  EXPECT_EQ(sheetOptions(calibrationRule(), "plan.tif", kInfo).options.reading, traced);
  SheetOptionsRule runs = calibrationRule();
  runs.output = OutputMode::Runs;
  EXPECT_EQ(sheetOptions(runs, "plan.tif", kInfo).options.reading.output, OutputMode::Runs);

  // So is 文字, overridden by --text.
  ReadingOptions reading = traced;
  reading.readText = true;
  writeReadingOptions(ini, "plan.tif", reading);
  EXPECT_EQ(sheetOptions(calibrationRule(), "plan.tif", kInfo).options.reading, reading);
  SheetOptionsRule none = calibrationRule();
  none.readText = false;
  EXPECT_FALSE(sheetOptions(none, "plan.tif", kInfo).options.reading.readText);
  writeReadingOptions(ini, "plan.tif", traced);
  SheetOptionsRule read = calibrationRule();
  read.readText = true;
  EXPECT_TRUE(sheetOptions(read, "plan.tif", kInfo).options.reading.readText);

  // The other sources never read the file's options.
  for (const CorrectionSource source :
       {CorrectionSource::None, CorrectionSource::Coefficients, CorrectionSource::CalibrationOf}) {
    SheetOptionsRule rule;
    rule.correction = source;
    rule.settings = std::make_shared<const IniSnapshot>(settings_);
    rule.transform = {TransformKind::Bilinear, kBent};
    const SheetOptions sheet = sheetOptions(rule, "plan.tif", kInfo);
    EXPECT_EQ(sheet.options.reading, ReadingOptions{});
    EXPECT_EQ(sheet.options.transform, source == CorrectionSource::None ? kNoTransform : rule.transform);
  }
}

// 中心線 chooses the trace, ラン or nothing the runs; a file that never
// chose it keeps its bytes when the options are written back unchanged.
TEST_F(CliOptionsTest, StoredOutputMode) {
  const QString section = ConversionSection("plan.tif");
  for (const auto& [stored, mode] :
       std::vector<std::pair<QString, OutputMode>>{{"", OutputMode::Runs},
                                                   {"中心線", OutputMode::Centerline},
                                                   {" 中心線 ", OutputMode::Centerline},
                                                   {"ラン", OutputMode::Runs}}) {
    IniFile(settings_).WriteString(section, "出力", stored);
    EXPECT_EQ(readReadingOptions(IniFile(settings_), "plan.tif").output, mode) << stored.toStdString();
  }
  IniFile ini(settings_);
  writeReadingOptions(ini, "plan.tif", ReadingOptions{});
  EXPECT_EQ(IniFile(settings_).ReadString(section, "出力", "missing"), QString("ラン"));

  IniFile other(dir_.filePath("other.Ini"));
  writeReadingOptions(other, "plan.tif", ReadingOptions{});
  EXPECT_EQ(other.ReadString(section, "出力", "missing"), QString("missing"));
}

TEST_F(CliOptionsTest, MillimetresFromTheFilesResolution) {
  SheetOptionsRule rule;
  rule.correction = CorrectionSource::Millimetres;
  RasterInfo info{14032, 19866};
  info.dotsPerMeterX = 15748;  // 400 dpi
  info.dotsPerMeterY = 11811;  // 300 dpi
  const SheetOptions sheet = sheetOptions(rule, "a0.tif", info);
  EXPECT_TRUE(sheet.error.isEmpty());
  EXPECT_EQ(sheet.options.transform, millimetreTransform(400, 300, 19866));
  EXPECT_EQ(sheet.options.reading.unit, DrawingUnit::Millimetre);

  for (const auto& [x, y] : {std::pair{0, 11811}, {11811, 0}, {0, 0}}) {
    info.dotsPerMeterX = x;
    info.dotsPerMeterY = y;
    EXPECT_TRUE(sheetOptions(rule, "a0.tif", info).error.contains("no resolution")) << x << " " << y;
  }
}

}  // namespace
}  // namespace rl
