/*
 * Checks the round trip of one image's calibration through a settings file: loading fills a point
 * table and returns eight coefficient texts, and storing writes both back. Points and texts live
 * in sections whose names depend on the image, so images sharing a file do not mix. Texts pass in
 * both directions without a check that they are numbers.
 */
#include "calibration/calibration_store.h"

#include <gtest/gtest.h>

#include "calibration/point_table.h"
#include "settings/sections.h"
#include "tests/calibration/table_fixture.h"

namespace rl {
namespace {

using testing::kImage;
using testing::SettingsFile;
using testing::tableWith;

const QString kConversion = ConversionSection(kImage);

TEST(CalibrationStore, NoFileGivesIdentityTextsAndEmptyTable) {
  SettingsFile file;
  // The table starts with a point so that the load is seen to empty it; a table empty from the
  // start would pass even if old rows stayed.
  ControlPointTable table = tableWith({{1, 2}});
  const CoefficientTexts texts = loadCalibrationSettings(file.Path(), kImage, table);
  EXPECT_EQ(texts, (CoefficientTexts{"1.0", "0.0", "0.0", "0.0", "0.0", "1.0", "0.0", "0.0"}));
  EXPECT_EQ(table.PointCount(), 0);
  EXPECT_EQ(table.cell(1, Column::IX), "");
}

TEST(CalibrationStore, TextsAreShownAsStoredUnchecked) {
  SettingsFile file;
  {
    IniFile ini = file.Open();
    ini.WriteString(kConversion, "A", "abc");
    ini.WriteString(kConversion, "C", "1E-5");
    ini.WriteString(PointSection(kImage), "数", "1");
    ini.WriteString(PointSection(kImage), "1", "3,4,x,y");
  }
  ControlPointTable table;
  const CoefficientTexts texts = loadCalibrationSettings(file.Path(), kImage, table);
  EXPECT_EQ(texts[0], "abc");
  EXPECT_EQ(texts[2], "1E-5");
  EXPECT_EQ(texts[5], "1.0");
  EXPECT_EQ(table.PointCount(), 1);
  // Another image's sections are not this image's.
  ControlPointTable other;
  EXPECT_EQ(loadCalibrationSettings(file.Path(), "other.png", other)[0], "1.0");
  EXPECT_EQ(other.PointCount(), 0);
}

TEST(CalibrationStore, CloseSavesPointsThenTextsVerbatim) {
  SettingsFile file;
  ControlPointTable table = tableWith({{1, 1}, {2, 2}});
  const CoefficientTexts typed{"0.999000", " 2", "", "x", "0", "1", "-0.5", "7"};
  storeCalibrationSettings(file.Path(), kImage, table, typed);
  EXPECT_EQ(file.read(PointSection(kImage), "数"), "2");
  EXPECT_EQ(file.read(PointSection(kImage), "2"), "2,2,w2,w2");
  EXPECT_EQ(file.read(kConversion, "A"), "0.999000");
  EXPECT_EQ(file.read(kConversion, "D"), "x");
  EXPECT_EQ(file.read(kConversion, "H"), "7");

  ControlPointTable reloaded;
  const CoefficientTexts back = loadCalibrationSettings(file.Path(), kImage, reloaded);
  EXPECT_EQ(back[6], "-0.5");
  EXPECT_EQ(reloaded.PointCount(), 2);

  // After clearing, the stored count is 0, yet row 1 keeps its line from the first store. Rows
  // beyond the count stay in the file, so the count is what tells live rows from old ones.
  table.clearAll();
  storeCalibrationSettings(file.Path(), kImage, table, typed);
  EXPECT_EQ(file.read(PointSection(kImage), "数"), "0");
  EXPECT_EQ(file.read(PointSection(kImage), "1"), "1,1,w1,w1");
}

TEST(CalibrationStore, UnwritableFileStopsBeforeTheTexts) {
  SettingsFile blocker;
  {
    IniFile ini = blocker.Open();
    ini.WriteString("s", "k", "v");
  }
  const ControlPointTable table;
  // The path runs through an ordinary file as if it were a directory, so it cannot be created,
  // whatever rights the test runs with.
  EXPECT_THROW(storeCalibrationSettings(blocker.Path() + "/Rastline2.Ini", kImage, table, {}), SettingsError);
}

}  // namespace
}  // namespace rl
