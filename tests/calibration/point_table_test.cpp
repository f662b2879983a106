/*
 * Exercises a ControlPointTable together with the settings file behind it: tables are filled by
 * loading, registering, replacing points or setting cells, then changed, and both the grid and the
 * stored keys are compared with expected text. A test's SettingsFile is a fresh temporary file,
 * while tableWith registers its points in a different one, so a key found in the test's own file
 * was put there by that test. Tests read keys back through a newly opened IniFile, which shows
 * what reached the disk rather than what the table holds. The numbering rule in expectInvariant is
 * checked again after loads, registrations, deletions and clearing.
 */
#include "calibration/point_table.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <vector>

#include "settings/cp932.h"
#include "settings/number_text.h"
#include "settings/sections.h"
#include "tests/calibration/table_fixture.h"

namespace rl {
namespace {

using testing::Entry;
using testing::kImage;
using testing::SettingsFile;
using testing::tableWith;

// kImage is an inline variable defined earlier in this translation unit, so it is initialised
// before this constant uses it. The raw files further down spell the same section out as the image
// name followed by 座標.
const QString kPoints = PointSection(kImage);

// Columns 0..4 of a row, joined by "|", for compact comparisons.
QString pointRow(const ControlPointTable& t, std::int32_t row) {
  // Empty cells still leave their separators, so a blank row reads "||||" and a row without its
  // last two texts reads like "1|30|40||".
  return t.cell(row, Column::No) + "|" + t.cell(row, Column::IX) + "|" + t.cell(row, Column::IY) + "|" +
         t.cell(row, Column::WX) + "|" + t.cell(row, Column::WY);
}

// Every row below PointCount() is empty in columns 0..4 and rows 1..PointCount()
// are numbered by their index.
void expectInvariant(const ControlPointTable& t) {
  // Starts at 1 because row 0 holds the column titles, which the last check covers.
  for (std::int32_t r = 1; r < t.rowCount(); ++r) {
    if (r <= t.PointCount()) {
      EXPECT_EQ(t.cell(r, Column::No), QString::number(r)) << r;
    } else {
      // The comparison stops at column 4, so text in the later columns may stay below the last
      // point; the deletion test relies on that.
      EXPECT_EQ(pointRow(t, r), "||||") << r;
    }
  }
  EXPECT_EQ(t.cell(0, Column::No), "No.");
}

// SplitField takes its text by reference and shortens it, so repeated calls walk through a record.
// From "1,2,3,4,5" four cuts take "1" to "4" and leave "5" behind.
TEST(SplitField, CutsFieldsAtCommasWithoutTrimming) {
  struct Case {
    QString record;
    std::vector<QString> fields;  // four cuts in a row
    QString rest;
  };
  // A text without a comma is taken whole and leaves nothing, and cutting an empty text gives an
  // empty field. That is why "abc" yields one filled field and three empty ones instead of an
  // error.
  const std::vector<Case> cases{
      {"12,34", {"12", "34", "", ""}, ""},
      {"1,2,3,4,5", {"1", "2", "3", "4"}, "5"},
      {"10, 20,30,40", {"10", " 20", "30", "40"}, ""},
      {",,x", {"", "", "x", ""}, ""},
      {"abc", {"abc", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    QString text = c.record;
    std::vector<QString> got(4);
    for (QString& f : got) SplitField(text, f);
    EXPECT_EQ(got, c.fields) << c.record.toStdString();
    EXPECT_EQ(text, c.rest) << c.record.toStdString();
  }
}

// The grid has a minimum size: a header and four rows exist before there are points, so rowCount()
// is not PointCount() plus one for small tables.
TEST(ControlPointTable, StartsWithHeaderAndFourEmptyRows) {
  const ControlPointTable t;
  EXPECT_EQ(t.rowCount(), 5);
  EXPECT_EQ(t.PointCount(), 0);
  EXPECT_EQ(t.SelectedRow(), 0);
  QStringList header;
  for (int c = 0; c < kColumnCount; ++c) header << t.cell(0, static_cast<Column>(c));
  EXPECT_EQ(header, (QStringList{"No.", "IX", "IY", "WX", "WY", "誤差", "XX", "YY"}));
  expectInvariant(t);
  // Reading a cell outside the grid, past the end or below zero, gives empty text and does not
  // throw.
  EXPECT_EQ(t.cell(9, Column::IX), "");
  EXPECT_EQ(t.cell(-1, Column::IX), "");
}

// The third argument of FindPointNear is image pixels per view pixel, so 2.0 turns four view
// pixels into 8 image pixels. The limit is inclusive and holds per axis: (108, 58) is 8 off both
// ways and hits, although its straight distance is about 11.3.
TEST(FindPointNear, ToleranceIsFourViewPixelsInImagePixels) {
  const ControlPointTable t = tableWith({{100, 50}});
  struct Case {
    std::int64_t x, y;
    bool hit;
  };
  for (const Case& c : std::vector<Case>{{92, 50, true},
                                         {108, 50, true},
                                         {100, 42, true},
                                         {100, 58, true},
                                         {108, 58, true},
                                         {91, 50, false},
                                         {109, 50, false},
                                         {100, 59, false},
                                         {100, 41, false}}) {
    EXPECT_EQ(t.FindPointNear(c.x, c.y, 2.0).has_value(), c.hit) << c.x << "," << c.y;
  }
  const double opening = 2000.0 / 569.0;  // 4 view pixels = 14.06 image pixels
  // 14 off on both axes is still within 14.06, while the 15 of the next two lines is not; rounding
  // the tolerance up to 15 would fail here.
  EXPECT_TRUE(t.FindPointNear(114, 36, opening));
  EXPECT_FALSE(t.FindPointNear(115, 50, opening));
  EXPECT_FALSE(t.FindPointNear(100, 35, opening));
}

TEST(FindPointNear, FirstRowWinsAndBadCellsThrowWhenReached) {
  ControlPointTable t = tableWith({{500, 500}, {100, 50}, {104, 50}});
  // Row 3 is nearer, 1 pixel against 3, but rows are searched from the top and the first one
  // within tolerance is returned. At 109 row 2 is 9 pixels away and drops out, so row 3 is found.
  EXPECT_EQ(t.FindPointNear(103, 50, 2.0), 2);
  EXPECT_EQ(t.FindPointNear(109, 50, 2.0), 3);
  EXPECT_EQ(t.FindPointNear(0, 0, 2.0), std::nullopt);

  t.setCell(3, Column::IY, "5O");
  EXPECT_EQ(t.FindPointNear(500, 500, 2.0), 1);  // stops before row 3
  // Rows 1 and 2 miss x = 112, and row 3 is 8 away in x, so the search has to convert its
  // unreadable IY text and throws.
  EXPECT_THROW(t.FindPointNear(112, 50, 2.0), ConversionError);
}

// pointPosition converts cell text to numbers, so a row without numbers is an error to the caller,
// not a position of (0, 0).
TEST(ControlPointTable, PointPositionAndDialogContents) {
  ControlPointTable t = tableWith({{7, 8}});
  EXPECT_EQ(t.pointPosition(1), (std::pair<std::int32_t, std::int32_t>{7, 8}));
  EXPECT_THROW(t.pointPosition(0), ConversionError);  // the header row
  EXPECT_THROW(t.pointPosition(2), ConversionError);  // an empty row
  EXPECT_THROW(t.pointPosition(99), ConversionError);

  const EntryFields existing = t.entryForRow(1);
  EXPECT_EQ(QStringList({existing.title, existing.inX, existing.inY, existing.outX, existing.outY}),
            QStringList({"1", "7", "8", "w1", "w1"}));
  // A new point is titled with the row after the last point, here 1 + 1 = 2, and takes its
  // position from the arguments, with the remaining two texts empty.
  const EntryFields fresh = t.entryForNewPoint(-3, 1234);
  EXPECT_EQ(QStringList({fresh.title, fresh.inX, fresh.inY, fresh.outX, fresh.outY}),
            QStringList({"2", "-3", "1234", "", ""}));
  EXPECT_THROW(ControlPointTable::rowFromTitle("入力"), ConversionError);
}

TEST(LoadPoints, SkipsMissingAndBlankRecordsAndClosesGaps) {
  // The null QString stands for a key that is not written at all; the other two values are written
  // but hold nothing except white space. The three must load alike.
  for (const QString& second : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
    SettingsFile file;
    {
      IniFile ini = file.Open();
      ini.WriteString(kPoints, "数", "3");
      ini.WriteString(kPoints, "1", "1,2,a,b");
      if (!second.isNull()) ini.WriteString(kPoints, "2", second);
      ini.WriteString(kPoints, "3", "5,6,c,d");
    }
    ControlPointTable t;
    t.loadPoints(file.Open(), kImage);
    EXPECT_EQ(t.PointCount(), 2);
    EXPECT_EQ(pointRow(t, 1), "1|1|2|a|b");
    // The record under key 3 lands in row 2, because rows are numbered by the points kept and not
    // by their keys.
    EXPECT_EQ(pointRow(t, 2), "2|5|6|c|d");
    expectInvariant(t);

    IniFile ini = file.Open();
    // Saving uses the new row numbers, so key 2 is overwritten with the record that came from key
    // 3 and the count drops from 3 to 2.
    t.SavePoints(ini, kImage);
    EXPECT_EQ(file.read(kPoints, "数"), "2");
    EXPECT_EQ(file.read(kPoints, "2"), "5,6,c,d");
    EXPECT_EQ(file.read(kPoints, "3"), "5,6,c,d");  // left behind, never read
  }
}

TEST(LoadPoints, SplitsRecordsAndGrowsTheGridPastFourPoints) {
  SettingsFile file;
  {
    IniFile ini = file.Open();
    ini.WriteString(kPoints, "数", "6");
    ini.WriteString(kPoints, "1", "12,34");
    ini.WriteString(kPoints, "2", "1,2,3,4,5");
    ini.WriteString(kPoints, "3", "10, 20,30,40");
    for (const char* k : {"4", "5", "6"}) ini.WriteString(kPoints, k, "0,0,0,0");
    // Lies past the count of 6 and must not become a seventh point.
    ini.WriteString(kPoints, "7", "9,9,9,9");
  }
  ControlPointTable t;
  t.loadPoints(file.Open(), kImage);
  EXPECT_EQ(t.PointCount(), 6);
  // Six points need a header and six rows, two more than the grid starts with.
  EXPECT_EQ(t.rowCount(), 7);
  // A record with two fields fills the missing ones with empty text, one with five loses its last,
  // and the space before 20 survives.
  EXPECT_EQ(pointRow(t, 1), "1|12|34||");
  EXPECT_EQ(pointRow(t, 2), "2|1|2|3|4");
  EXPECT_EQ(pointRow(t, 3), "3|10| 20|30|40");
  expectInvariant(t);

  {
    IniFile ini = file.Open();
    ini.WriteString(kPoints, "数", "3");
  }
  // Loading again into the same table must drop points 4 to 6. The grid shrinks too, but not below
  // the header and four rows, so three points give 5 rows and not 4.
  t.loadPoints(file.Open(), kImage);
  EXPECT_EQ(t.PointCount(), 3);
  EXPECT_EQ(t.rowCount(), 5);
  expectInvariant(t);
}

TEST(LoadPoints, MissingOrUnreadableCountLoadsNothing) {
  // Absent, not a number, and negative: each is treated as a count of zero, even though a good
  // record stands under key 1.
  for (const QString& count : {QString(), QStringLiteral("x"), QStringLiteral("-2")}) {
    SettingsFile file;
    {
      IniFile ini = file.Open();
      if (!count.isNull()) ini.WriteString(kPoints, "数", count);
      ini.WriteString(kPoints, "1", "1,2,3,4");
    }
    ControlPointTable t;
    t.loadPoints(file.Open(), kImage);
    EXPECT_EQ(t.PointCount(), 0);
    EXPECT_EQ(t.rowCount(), 5);
    expectInvariant(t);
  }
}

TEST(LoadPoints, HugeCountReadsOnlyTheRecordsThatExist) {
  SettingsFile file;
  {
    IniFile ini = file.Open();
    // The largest std::int32_t: besides the time it takes, a 32-bit counter stepping past this
    // value would overflow.
    ini.WriteString(kPoints, "数", "2147483647");
    ini.WriteString(kPoints, "1", "1,2,3,4");
    ini.WriteString(kPoints, "07", "7,7,7,7");  // not the key "7"
    ini.WriteString(kPoints, "3", "5,6,7,8");
  }
  ControlPointTable t;
  t.loadPoints(file.Open(), kImage);  // would read two billion keys one by one
  EXPECT_EQ(t.PointCount(), 2);
  // Keys 1 and 3 are the points, so key 3 becomes row 2. "07" has the value 7 but is a different
  // key text, and is skipped.
  EXPECT_EQ(pointRow(t, 2), "2|5|6|7|8");
  expectInvariant(t);
}

// Files are assembled as CP932 bytes where WriteString would normalise too much: odd spacing,
// repeated keys and split sections have to reach IniFile exactly as typed.
QByteArray sjis(const char* utf8) { return encodeCp932(QString::fromUtf8(utf8)).value(); }

// Loading takes the keys present instead of asking for every key up to "数",
// and must give exactly what asking for every key in turn gives.
TEST(LoadPoints, LoadsWhatReadingEveryKeyInTurnLoads) {
  const QByteArray section = "[" + sjis("図面.tif座標") + "]\n";
  const QByteArray count = sjis("数");
  // Key spellings and layouts on which a scan of the present keys could differ from lookups by
  // number: keys out of order, "01" and "+3", spaces around a key, empty and quoted values, a
  // repeated key, a line without "=", a key past the count, a hexadecimal or negative count, a
  // section in two pieces, and a full-width digit. How IniFile reads them is not assumed; the loop
  // below asks it.
  const std::vector<QByteArray> files = {
      section + count +
          "=8\n2=2,2\n1=1,1\n01=zero\n+3=plus\n 4 = 4,4,a,b \n5= \n6=\"6,6\"\n6=again\n"
          "7=7,7,7,7,7\nx=8,8\n8\n9=9,9\n",
      section + count + "=0x3\n3=3,3\n[other]\n1=1,1\n" + section + "2=2,2\n",
      section + count + "=-1\n1=1,1\n",
      section + "1=1,1\n",
      section + count + "=3\n" + sjis("１") + "=full width\n3=\t\x01\n",
  };
  for (const QByteArray& bytes : files) {
    SCOPED_TRACE(bytes.toStdString());
    SettingsFile file;
    QFile raw(file.Path());
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(bytes);
    raw.close();
    const IniFile ini = file.Open();
    QStringList expected;
    // The default of 0 makes a file without a count expect no points.
    const std::int32_t n = ini.ReadInteger(kPoints, "数", 0);
    for (std::int32_t i = 1; i <= n; ++i) {
      QString record = ini.ReadString(kPoints, QString::number(i), {});
      // Characters up to the space count as blank, which covers tabs and the \x01 in the last
      // file. all_of is true for an empty string, so missing keys are skipped here as well.
      if (std::all_of(record.begin(), record.end(), [](QChar c) { return c.unicode() <= u' '; })) continue;
      // Numbered by the points collected so far and not by i, so that a skipped key closes the gap
      // just as loading does.
      QString no = QString::number(expected.size() + 1), ix, iy, wx, wy;
      for (QString* field : {&ix, &iy, &wx, &wy}) SplitField(record, *field);
      expected << no + "|" + ix + "|" + iy + "|" + wx + "|" + wy;
    }
    ControlPointTable t;
    t.loadPoints(ini, kImage);
    QStringList loaded;
    for (std::int32_t r = 1; r <= t.PointCount(); ++r) loaded << pointRow(t, r);
    EXPECT_EQ(loaded, expected);
    expectInvariant(t);
  }
}

// A hand-edited count of two billion: the key 2000000000 is a point, found
// without asking for the two billion keys before it.
TEST(LoadPoints, HugeCountLoadsItsHighKeys) {
  SettingsFile file;
  {
    IniFile ini = file.Open();
    ini.WriteString(kPoints, "数", "2000000000");
    // One past the count, and written first so that file order and key order disagree.
    ini.WriteString(kPoints, "2000000001", "9,9,9,9");
    ini.WriteString(kPoints, "2000000000", "7,8,a,b");
    ini.WriteString(kPoints, "3", "5,6,7,8");
    ini.WriteString(kPoints, "1", "1,2,3,4");
  }
  ControlPointTable t;
  t.loadPoints(file.Open(), kImage);
  EXPECT_EQ(t.PointCount(), 3);
  EXPECT_EQ(pointRow(t, 1), "1|1|2|3|4");
  EXPECT_EQ(pointRow(t, 2), "2|5|6|7|8");
  // Rows follow the numeric order of the keys: 1, 3, 2000000000. Sorting the keys as text would
  // put the long one before "3".
  EXPECT_EQ(pointRow(t, 3), "3|7|8|a|b");
  expectInvariant(t);
}

TEST(Register, NewFifthPointGrowsGridAndWritesCountThenKey) {
  SettingsFile file;
  ControlPointTable t = tableWith({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  IniFile ini = file.Open();
  // Title 5 is one more than the four points, so this adds a row. The first four were registered
  // in another file, and the missing key 1 below shows that Register writes the count and its own
  // key, not the whole table.
  EXPECT_EQ(t.Register(ini, kImage, Entry(5, "50", "60", "1.5", "-2")), 5);
  EXPECT_EQ(t.PointCount(), 5);
  EXPECT_EQ(t.rowCount(), 6);
  EXPECT_EQ(pointRow(t, 5), "5|50|60|1.5|-2");
  EXPECT_EQ(file.read(kPoints, "数"), "5");
  EXPECT_EQ(file.read(kPoints, "5"), "50,60,1.5,-2");
  EXPECT_EQ(file.read(kPoints, "1"), "<missing>");
  expectInvariant(t);
}

TEST(Register, ChangedPointRewritesItsKeyAndKeepsResiduals) {
  SettingsFile file;
  ControlPointTable t = tableWith({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  // The Error column is outside the five texts that Register replaces, so a value set here must
  // survive the change to row 2.
  t.setCell(2, Column::Error, "0.123");
  IniFile ini = file.Open();
  EXPECT_EQ(t.Register(ini, kImage, Entry(2, "2", "2", "new x", "y")), 2);
  EXPECT_EQ(t.PointCount(), 5);
  EXPECT_EQ(pointRow(t, 2), "2|2|2|new x|y");
  EXPECT_EQ(t.cell(2, Column::Error), "0.123");
  // The count is written even when an existing point changes, which is why this file gets it
  // although no point was added.
  EXPECT_EQ(file.read(kPoints, "数"), "5");
  EXPECT_EQ(file.read(kPoints, "2"), "2,2,new x,y");
  EXPECT_EQ(file.read(kPoints, "5"), "<missing>");
}

TEST(Register, StaleRowNumberBecomesNextRowAndBadTitlesChangeNothing) {
  SettingsFile file;
  ControlPointTable t = tableWith({{1, 1}, {2, 2}, {3, 3}});
  t.clearAll();
  IniFile ini = file.Open();
  // With the table empty, title 3 is past the end. It is brought back to the next free row, 0 + 1
  // = 1, and saved under key 1, so no gap appears in the numbering.
  EXPECT_EQ(t.Register(ini, kImage, Entry(3, "30", "40")), 1);
  EXPECT_EQ(t.PointCount(), 1);
  EXPECT_EQ(pointRow(t, 1), "1|30|40||");
  EXPECT_EQ(file.read(kPoints, "数"), "1");
  EXPECT_EQ(file.read(kPoints, "1"), "30,40,,");
  EXPECT_EQ(file.read(kPoints, "3"), "<missing>");
  expectInvariant(t);

  // Row 0 is the header, so a title of 0 must not be written to the grid. Numbers below 1 are
  // refused with nullopt, while text that is no number throws.
  for (const QString& title : {QStringLiteral("0"), QStringLiteral("-4")}) {
    EXPECT_EQ(t.Register(ini, kImage, {title, "9", "9", "", ""}), std::nullopt);
  }
  EXPECT_THROW(t.Register(ini, kImage, {"入力", "9", "9", "", ""}), ConversionError);
  EXPECT_EQ(t.PointCount(), 1);
  EXPECT_EQ(pointRow(t, 0), "No.|IX|IY|WX|WY");
  EXPECT_EQ(file.read(kPoints, "数"), "1");
  expectInvariant(t);
}

TEST(Register, FailedWriteReachesTheCaller) {
  SettingsFile blocker;  // a regular file standing where a folder should be
  {
    IniFile ini = blocker.Open();
    // Writing a key makes sure that the file really exists before its path is used as a folder.
    ini.WriteString("s", "k", "v");
  }
  IniFile ini(blocker.Path() + "/Rastline2.Ini");
  ControlPointTable t;
  // Building the IniFile on the impossible path succeeds; the error comes with the write, and
  // Register passes it on.
  EXPECT_THROW(t.Register(ini, kImage, Entry(1, "1", "2")), SettingsError);
  EXPECT_EQ(t.PointCount(), 1);  // the table took the point before the write
}

TEST(Delete, MovesLaterPointsUpAndSavesRenumbered) {
  SettingsFile file;
  ControlPointTable t = tableWith({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
  // Marks the rows in a column that deletion does not move, to tell moved cells from those that
  // stay.
  for (std::int32_t r = 1; r <= 4; ++r) t.setCell(r, Column::Error, "e" + QString::number(r));
  {
    IniFile ini = file.Open();
    t.SavePoints(ini, kImage);
  }
  IniFile ini = file.Open();
  EXPECT_TRUE(t.deleteRow(ini, kImage, 2));
  EXPECT_EQ(t.PointCount(), 3);
  EXPECT_EQ(t.rowCount(), 5);
  EXPECT_EQ(pointRow(t, 1), "1|1|1|w1|w1");
  EXPECT_EQ(pointRow(t, 2), "2|3|3|w3|w3");
  EXPECT_EQ(pointRow(t, 3), "3|4|4|w4|w4");
  EXPECT_EQ(pointRow(t, 4), "||||");
  // The Error texts keep their rows while the points move up: the point from row 3 now stands
  // beside "e2", and "e4" remains in the emptied row 4.
  for (std::int32_t r = 1; r <= 4; ++r) EXPECT_EQ(t.cell(r, Column::Error), "e" + QString::number(r));
  EXPECT_EQ(file.read(kPoints, "数"), "3");
  EXPECT_EQ(file.read(kPoints, "1"), "1,1,w1,w1");
  EXPECT_EQ(file.read(kPoints, "2"), "3,3,w3,w3");
  EXPECT_EQ(file.read(kPoints, "3"), "4,4,w4,w4");
  // Deletion rewrites keys 1 to 3 and the count but leaves key 4 in the file; the count of 3 keeps
  // it from being loaded.
  EXPECT_EQ(file.read(kPoints, "4"), "4,4,w4,w4");
  expectInvariant(t);
}

TEST(Delete, OnlyPointLeavesZeroAndUnregisteredRowDoesNothing) {
  SettingsFile file;
  ControlPointTable t = tableWith({{1, 1}});
  IniFile ini = file.Open();
  EXPECT_FALSE(t.deleteRow(ini, kImage, 2));  // a new point never registered
  EXPECT_FALSE(t.deleteRow(ini, kImage, 0));
  EXPECT_EQ(t.PointCount(), 1);
  // A refused deletion writes nothing, not even the count.
  EXPECT_EQ(file.read(kPoints, "数"), "<missing>");

  EXPECT_TRUE(t.deleteRow(ini, kImage, 1));
  EXPECT_EQ(t.PointCount(), 0);
  EXPECT_EQ(file.read(kPoints, "数"), "0");
  EXPECT_FALSE(t.deleteRow(ini, kImage, 1));
  expectInvariant(t);
}

TEST(ClearAll, EmptiesEveryCellKeepsRowsAndWritesNothingUntilSaved) {
  SettingsFile file;
  ControlPointTable t = tableWith({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
  t.setCell(6, Column::YY, "y");
  IniFile ini = file.Open();
  t.SavePoints(ini, kImage);
  t.clearAll();
  EXPECT_EQ(t.PointCount(), 0);
  // Unlike loading, clearing does not shrink the grid: six points leave their 7 rows.
  EXPECT_EQ(t.rowCount(), 7);
  for (std::int32_t r = 1; r < 7; ++r) {
    for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(t.cell(r, static_cast<Column>(c)), "");
  }
  EXPECT_EQ(file.read(kPoints, "数"), "6");

  t.SavePoints(ini, kImage);
  EXPECT_EQ(file.read(kPoints, "数"), "0");
  // With no points a save writes the count of 0 and leaves the old records in place.
  EXPECT_EQ(file.read(kPoints, "1"), "1,1,w1,w1");
}

TEST(SavePoints, WritesNumberedRowsInTableOrder) {
  SettingsFile file;
  ControlPointTable t;
  // Sets cells directly, leaving rows 1 and 2 blank. Saving skips them, so row 3 goes out as key 1
  // with a count of 1.
  t.setCell(3, Column::No, "3");
  t.setCell(3, Column::IX, "7");
  t.setCell(3, Column::IY, "8");
  t.setCell(3, Column::WX, "1,5");
  IniFile ini = file.Open();
  t.SavePoints(ini, kImage);
  EXPECT_EQ(file.read(kPoints, "数"), "1");
  // The comma inside the WX text is written as it is, and the last one precedes the empty WY.
  EXPECT_EQ(file.read(kPoints, "1"), "7,8,1,5,");
  EXPECT_EQ(file.read(kPoints, "2"), "<missing>");
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// Entry 0 is row 1, and the length is PointCount(), so comparing the vectors checks the number of
// points too.
std::vector<bool> flags(const ControlPointTable& t) {
  std::vector<bool> f;
  for (std::int32_t r = 1; r <= t.PointCount(); ++r) f.push_back(t.isEnabled(r));
  return f;
}

// A switched-off point keeps its flag through deletions above it, saving and
// loading (as "無効", by the numbers the points are saved under); a new point
// is enabled, and so is a row a deletion emptied.
TEST(EnabledFlags, MoveWithTheirPointsAndAreSavedAndLoaded) {
  SettingsFile file;
  {
    IniFile ini = file.Open();
    ini.WriteString(kPoints, "数", "5");
    for (const char* k : {"1", "2", "4", "5"}) ini.WriteString(kPoints, k, QString("%1,1,2,3").arg(k));
    ini.WriteString(kPoints, "無効", "4,9");  // key 4 becomes row 3; 9 names nothing
  }
  ControlPointTable t;
  t.loadPoints(file.Open(), kImage);
  EXPECT_EQ(flags(t), (std::vector<bool>{true, true, false, true}));

  // Changes the table alone; the deletion below saves it. Flags {off, on, off, on} without row 2
  // become {off, off, on}, stored as "1,2".
  t.setEnabled(1, false);
  {
    IniFile ini = file.Open();
    ASSERT_TRUE(t.deleteRow(ini, kImage, 2));
  }
  EXPECT_EQ(flags(t), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(file.Open().ReadString(kPoints, "無効", {}), "1,2");
  t.loadPoints(file.Open(), kImage);
  EXPECT_EQ(flags(t), (std::vector<bool>{false, false, true}));

  {
    IniFile ini = file.Open();
    t.Register(ini, kImage, Entry(4, "7", "8", "9", "10"));
    t.Register(ini, kImage, Entry(1, "1", "1", "5", "5"));  // registered again: still off
  }
  EXPECT_EQ(flags(t), (std::vector<bool>{false, false, true, true}));
  t.setEnabled(99, false);  // no such point
  // Rows without a point read as switched off, and setting their flag is ignored.
  EXPECT_FALSE(t.isEnabled(99));
  t.clearAll();
  {
    IniFile ini = file.Open();
    t.Register(ini, kImage, Entry(1, "1", "1", "5", "5"));
  }
  // Row 1 was off before clearAll. Registered afterwards it counts as a new point, so the old flag
  // must be gone.
  EXPECT_EQ(flags(t), (std::vector<bool>{true}));
}

TEST(EnabledFlags, PointsAsNumbersAndReplacedFromAFile) {
  SettingsFile file;
  ControlPointTable t;
  {
    IniFile ini = file.Open();
    t.Register(ini, kImage, Entry(1, "10", "20", "100.5", "200"));
    t.Register(ini, kImage, Entry(2, "30", "40", "300", "400.25"));
  }
  t.setEnabled(2, false);
  const std::vector<ControlPoint> points = t.controlPoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].world, (Vec2{100.5, 200}));
  EXPECT_FALSE(points[1].enabled);

  // The flags are the reverse of the table's present {on, off}, so any flag left over from the
  // replaced points would show.
  const std::vector<ControlPoint> read{{{12.5, 7.25}, {1e5 / 3, -2}, false}, {{1, 2}, {3, 4}, true}};
  {
    IniFile ini = file.Open();
    t.replacePoints(ini, kImage, read);
  }
  // Compared for equality: the number passes through cell text, so the text needs enough digits to
  // give back the same double.
  EXPECT_EQ(t.controlPoints()[0].world.x, 1e5 / 3);  // every digit kept
  EXPECT_EQ(flags(t), (std::vector<bool>{false, true}));
  // 12.5 goes up to 13, where rounding half to even would give 12. The rounding affects this
  // result alone; the reloaded point below still has 12.5 and 7.25.
  EXPECT_EQ(t.pointPosition(1), (std::pair<std::int32_t, std::int32_t>{13, 7}));  // rounded for the view
  ControlPointTable loaded;
  loaded.loadPoints(file.Open(), kImage);
  EXPECT_EQ(loaded.controlPoints()[0].pixel, (Vec2{12.5, 7.25}));
  EXPECT_EQ(flags(loaded), (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace rl
