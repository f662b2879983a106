// The calibration's new keys: written only once a transform other than the
// bilinear one was chosen (or points switched off), read back as written, and
// a file without them reads as before.
#include "record/image_record.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/ini_file.h"
#include "settings/ini_snapshot.h"
#include "settings/sections.h"

namespace rl {
namespace {

class ImageRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("rastline2.Ini");
    IniFile ini(path_);
    writeCoefficients(ini, "plan.tif", {0.5, 0, 0, 3, 0, -0.5, 0, 7});
    writePointCount(ini, "plan.tif", 2);
    writePointRecord(ini, "plan.tif", 1, "0,0,3,7");
    writePointRecord(ini, "plan.tif", 2, "10,10,8,2");
  }
  QByteArray bytes() const {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(ImageRecordTest, TheBilinearChoiceAndNoSwitchedOffPointWriteNothing) {
  const QByteArray before = bytes();
  IniFile ini(path_);
  writeTransform(ini, "plan.tif", {TransformKind::Bilinear, {0.5, 0, 0, 3, 0, -0.5, 0, 7}});
  writeDisabledPoints(ini, "plan.tif", {});
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Bilinear);
  EXPECT_EQ(readProjective(ini, "plan.tif"), std::nullopt);
  EXPECT_TRUE(readDisabledPoints(ini, "plan.tif").empty());
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").transform,
            (Transform{TransformKind::Bilinear, {0.5, 0, 0, 3, 0, -0.5, 0, 7}}));
}

TEST_F(ImageRecordTest, TransformAndSwitchedOffPointsReadBackAsWritten) {
  IniFile ini(path_);
  const ProjectiveParameters p{0.11, 0.013, 12.5, -0.009, -0.102, 310.0, 3.0999999999999999e-5, -4.4e-5 / 3};
  writeTransform(ini, "plan.tif", {TransformKind::Projective, p});
  writeDisabledPoints(ini, "plan.tif", {2, 5});
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Projective);
  EXPECT_EQ(readProjective(ini, "plan.tif"), p);  // every bit
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").transform,
            (Transform{TransformKind::Projective, p}));
  EXPECT_EQ(readDisabledPoints(ini, "plan.tif"), (std::vector<std::int64_t>{2, 5}));
  EXPECT_EQ(ini.ReadString(PointSection("plan.tif"), disabledPointsKey(), {}), "2,5");

  // Back to an affine fit: the kind changes and the projective parameters no
  // longer apply; switching every point on again empties the list.
  writeTransform(ini, "plan.tif", {TransformKind::Affine, {0.5, 0.1, 0, 3, 0.2, -0.5, 0, 7}});
  writeDisabledPoints(ini, "plan.tif", {});
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Affine);
  EXPECT_EQ(readProjective(ini, "plan.tif"), std::nullopt);
  EXPECT_TRUE(readDisabledPoints(ini, "plan.tif").empty());
  EXPECT_EQ(ini.ReadString(ConversionSection("plan.tif"), transformKey(), {}), "アフィン");
}

// A value that is there but cannot be read is named, never taken as its
// default: the sheet would be converted with settings other than those
// stored. Both readers alike, and the file stays as it was.
TEST_F(ImageRecordTest, ValuesThatCannotBeReadAreNamedNotReplaced) {
  const QString section = ConversionSection("plan.tif");
  const struct {
    const char* key;
    const char* value;
    const char* projectiveKey;  // set: 変換式=射影 with P1..P8, this one as value
  } cases[] = {
      {"白判定", "adaptive:0", nullptr},
      {"白判定", "adaptive:99", nullptr},
      {"白判定", "adaptive:abc", nullptr},
      {"白判定", "0", nullptr},
      {"白判定", "256", nullptr},
      {"出力", "centerline", nullptr},
      {"出力", "線", nullptr},
      {"変換式", "zz", nullptr},
      {"ゴミ除去", "-5", nullptr},
      {"ゴミ除去", "99999", nullptr},
      {"ゴミ除去", "auto:3", nullptr},
      {"単位", "km", nullptr},
      {"A", "abc", nullptr},
      {"A", "1e309", nullptr},
      {"H", "0x10", nullptr},
      {"P3", "abc", "P3"},
      {"P3", "nan", "P3"},
      {"P8", "1e400", "P8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    ASSERT_TRUE(QFile::remove(path_));
    SetUp();
    {
      IniFile ini(path_);
      if (c.projectiveKey)
        writeTransform(ini, "plan.tif", {TransformKind::Projective, {1, 0, 0, 0, 1, 0, 0, 0}});
      ini.WriteString(section, QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    }
    const QByteArray before = bytes();
    const std::string named = std::string(c.key) + "=" + c.value;
    for (int reader = 0; reader < 2; ++reader) {
      try {
        if (reader == 0)
          readImageRecord(IniFile(path_), "plan.tif");
        else
          readImageRecord(IniSnapshot(path_), "plan.tif");
        ADD_FAILURE() << "read";
      } catch (const StoredValueError& e) {
        EXPECT_EQ(e.kind(), FaultKind::Settings);
        EXPECT_EQ(e.key(), QString::fromUtf8(c.key));
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("plan.tif変換"), std::string::npos) << e.what();
        EXPECT_NE(e.userText().find(named), std::string::npos) << e.userText();
      }
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(holdsCoefficients(IniSnapshot(path_), "plan.tif"));
  }
}

TEST_F(ImageRecordTest, MissingOrEmptyKeysKeepTheirDefaults) {
  const QString section = ConversionSection("elsewhere.tif");
  IniFile ini(path_);
  for (const QString& key : {whiteRuleKey(), speckSizeKey(), drawingUnitKey(), outputModeKey(),
                             transformKey(), coefficientKeys()[0], coefficientKeys()[5]})
    ini.WriteString(section, key, "  ");
  ini.WriteString(section, coefficientKeys()[3], "12.5");
  const ImageRecord record = readImageRecord(IniSnapshot(path_), "elsewhere.tif");
  EXPECT_EQ(record.reading, ReadingOptions{});
  EXPECT_EQ(record.transform, (Transform{TransformKind::Bilinear, {1, 0, 0, 12.5, 0, 1, 0, 0}}));
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "never.tif").transform, Transform{});

  // 変換式=射影 needs every parameter: A..H are another frame.
  writeTransform(ini, "plan.tif", {TransformKind::Projective, {1, 0, 0, 0, 1, 0, 0, 0}});
  ini.WriteString(ConversionSection("plan.tif"), "P5", "");
  try {
    readProjective(ini, "plan.tif");
    ADD_FAILURE() << "read";
  } catch (const StoredValueError& e) {
    EXPECT_EQ(e.key(), "P5");
    EXPECT_NE(std::string(e.what()).find("P5 of [plan.tif変換] is missing"), std::string::npos) << e.what();
  }
}

// Specks chosen from the sheet are stored as "auto" and read back so,
// whatever the case the file was written in.
TEST_F(ImageRecordTest, SpecksFromTheSheetAreStoredAsAuto) {
  ReadingOptions options;
  options.speckSize = kSpeckSizeFromSheet;
  {
    IniFile ini(path_);
    writeReadingOptions(ini, "plan.tif", options);
  }
  EXPECT_EQ(IniFile(path_).ReadString(ConversionSection("plan.tif"), speckSizeKey(), {}), "auto");
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").reading, options);
  IniFile(path_).WriteString(ConversionSection("plan.tif"), speckSizeKey(), " AUTO ");
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").reading.speckSize, kSpeckSizeFromSheet);
}

// A dialog that offers them again gets the default for each value it cannot
// read, the others as stored, and the reasons.
TEST_F(ImageRecordTest, TheLenientReadNamesEachUnreadableValue) {
  IniFile ini(path_);
  const QString section = ConversionSection("plan.tif");
  ini.WriteString(section, whiteRuleKey(), "adaptive:0");
  ini.WriteString(section, speckSizeKey(), "4");
  ini.WriteString(section, outputModeKey(), "zz");
  const StoredReadingOptions stored = readStoredReadingOptions(ini, "plan.tif");
  ReadingOptions expected;
  expected.speckSize = 4;
  EXPECT_EQ(stored.options, expected);
  ASSERT_EQ(stored.unreadable.size(), 2u);
  EXPECT_EQ(stored.unreadable[0].key(), whiteRuleKey());
  EXPECT_EQ(stored.unreadable[1].key(), outputModeKey());
}

// 文字=認識 reads text; missing or any other text is off and is never
// refused. The key is written only where the reading changes, so a file that
// never chose it keeps its bytes and another version's text that reads as
// off stays as it is.
TEST_F(ImageRecordTest, TextReadingIsOnOnlyFor認識AndWrittenOnlyWhenItChanges) {
  const QString section = ConversionSection("plan.tif");
  for (const auto& [stored, on] : std::vector<std::pair<QString, bool>>{{"認識", true},
                                                                        {" 認識 ", true},
                                                                        {"", false},
                                                                        {"なし", false},
                                                                        {"yes", false},
                                                                        {"認識する", false}}) {
    IniFile(path_).WriteString(section, textReadingKey(), stored);
    EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").reading.readText, on) << stored.toStdString();
    EXPECT_TRUE(readStoredReadingOptions(IniFile(path_), "plan.tif").unreadable.empty());
  }

  ASSERT_TRUE(QFile::remove(path_));
  SetUp();
  IniFile ini(path_);
  writeReadingOptions(ini, "plan.tif", ReadingOptions{});
  EXPECT_EQ(ini.ReadString(section, textReadingKey(), "missing"), "missing");

  ReadingOptions reading;
  reading.output = OutputMode::Centerline;
  reading.readText = true;
  writeReadingOptions(ini, "plan.tif", reading);
  EXPECT_EQ(IniFile(path_).ReadString(section, textReadingKey(), {}), "認識");
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").reading, reading);

  reading.readText = false;
  writeReadingOptions(ini, "plan.tif", reading);
  EXPECT_FALSE(readImageRecord(IniSnapshot(path_), "plan.tif").reading.readText);

  ini.WriteString(section, textReadingKey(), "off");
  writeReadingOptions(ini, "plan.tif", reading);
  EXPECT_EQ(IniFile(path_).ReadString(section, textReadingKey(), {}), "off");
}

// 画層 holds the layers as stored texts; missing reads as none. It is written
// only once another is chosen, so a file that never chose keeps its bytes;
// a text no row has is refused, never read as none.
TEST_F(ImageRecordTest, LayersStoredAs画層AndWrittenOnlyWhenChosen) {
  const QString section = ConversionSection("plan.tif");
  {
    IniFile ini(path_);
    writeReadingOptions(ini, "plan.tif", ReadingOptions{});
    EXPECT_EQ(ini.ReadString(section, layerModeKey(), "missing"), "missing");
  }
  for (const auto& [stored, mode] :
       std::vector<std::pair<QString, LayerMode>>{{"線幅", LayerMode::Pen},
                                                  {" 色 ", LayerMode::Colour},
                                                  {"線幅と色", LayerMode::PenAndColour},
                                                  {"なし", LayerMode::None},
                                                  {"", LayerMode::None}}) {
    IniFile(path_).WriteString(section, layerModeKey(), stored);
    EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").reading.layers, mode) << stored.toStdString();
  }
  ReadingOptions reading;
  reading.output = OutputMode::Centerline;
  reading.layers = LayerMode::Pen;
  {
    IniFile ini(path_);
    writeReadingOptions(ini, "plan.tif", reading);
  }
  EXPECT_EQ(IniFile(path_).ReadString(section, layerModeKey(), {}), "線幅");
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").reading, reading);

  IniFile(path_).WriteString(section, layerModeKey(), "pen");
  EXPECT_THROW(readImageRecord(IniSnapshot(path_), "plan.tif"), StoredValueError);
  const StoredReadingOptions lenient = readStoredReadingOptions(IniFile(path_), "plan.tif");
  ASSERT_EQ(lenient.unreadable.size(), 1u);
  EXPECT_EQ(lenient.unreadable[0].key(), layerModeKey());
  EXPECT_EQ(lenient.options.layers, LayerMode::None);
  // Chosen again in the window, the unreadable text is replaced.
  reading.layers = LayerMode::None;
  {
    IniFile ini(path_);
    writeReadingOptions(ini, "plan.tif", reading);
  }
  EXPECT_EQ(IniFile(path_).ReadString(section, layerModeKey(), {}), "なし");
}

}  // namespace
}  // namespace rl
