// Control-point records. The input gives an image name, the point section of a
// settings file ("数" and records, both well-formed and raw) and a short run
// of table operations. Checked:
//  - SplitField cuts exactly at the first comma;
//  - loadPoints gives the records 1..数 that are not blank, numbered without
//    gaps, each split into four fields;
//  - after every operation: rows 1..PointCount hold the points, "No." of row
//    r is r, rows beyond are empty in columns 0-4;
//  - SavePoints then loadPoints gives the same table.
// "数" may be anything up to 2^31 - 1; loading must stay quick whatever it
// says, and only counts up to kMaxCount are compared key by key.
#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "calibration/point_table.h"
#include "fuzz/fuzz_text.h"
#include "settings/ini_file.h"
#include "settings/number_text.h"
#include "settings/profile_escape.h"
#include "settings/sections.h"

namespace rl::fuzz {
namespace {

constexpr std::int32_t kMaxCount = 300;
constexpr std::array<Column, 5> kPointColumns{Column::No, Column::IX, Column::IY, Column::WX, Column::WY};

using Cells = std::vector<std::array<QString, 5>>;

Cells snapshot(const ControlPointTable& table) {
  Cells cells;
  for (std::int32_t r = 0; r < table.rowCount(); ++r) {
    std::array<QString, 5> row;
    for (std::size_t c = 0; c < kPointColumns.size(); ++c) row[c] = table.cell(r, kPointColumns[c]);
    cells.push_back(row);
  }
  return cells;
}

// Points only: rows 1..PointCount in columns 1..4.
QStringList Points(const ControlPointTable& table) {
  QStringList points;
  for (std::int32_t r = 1; r <= table.PointCount(); ++r)
    for (const Column c : {Column::IX, Column::IY, Column::WX, Column::WY}) points << table.cell(r, c);
  return points;
}

void checkInvariant(const ControlPointTable& table) {
  const std::int32_t count = table.PointCount();
  RL_FUZZ_CHECK(count >= 0 && table.rowCount() >= kInitialRowCount && table.rowCount() > count,
                QStringLiteral("count %1 rows %2").arg(count).arg(table.rowCount()));
  RL_FUZZ_CHECK(table.cell(0, Column::No) == QLatin1String("No."), table.cell(0, Column::No));
  for (std::int32_t r = 1; r <= count; ++r)
    RL_FUZZ_CHECK(table.cell(r, Column::No) == QString::number(r), QStringLiteral("row %1").arg(r));
  for (std::int32_t r = count + 1; r < table.rowCount(); ++r)
    for (const Column c : kPointColumns)
      RL_FUZZ_CHECK(table.cell(r, c).isEmpty(), QStringLiteral("row %1 beyond %2").arg(r).arg(count));
}

void checkSplitField(const QString& record) {
  QString text = record;
  QString field;
  SplitField(text, field);
  const qsizetype comma = record.indexOf(u',');
  if (comma < 0)
    RL_FUZZ_CHECK(field == record && text.isEmpty(), dump(record));
  else
    RL_FUZZ_CHECK(field == record.left(comma) && text == record.mid(comma + 1), dump(record));
}

bool isBlank(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > u' ') return false;
  return true;
}

// What loading must give, read key by key with the same IniFile.
QStringList expectedPoints(const IniFile& ini, const QString& section) {
  QStringList points;
  const std::int32_t n = ini.ReadInteger(section, pointCountKey(), 0);
  for (std::int32_t i = 1; i <= n; ++i) {
    const QString record = ini.ReadString(section, QString::number(i), {});
    if (isBlank(record)) continue;
    QStringList fields = record.split(u',');
    while (fields.size() < 4) fields << QString();
    points << fields.mid(0, 4);
  }
  return points;
}

QString countText(FuzzedDataProvider& in) {
  QString text;
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
      text = QString::number(in.ConsumeIntegralInRange(-3, 40));
      break;
    case 1:
      text = QStringLiteral("0x%1").arg(in.ConsumeIntegralInRange(0, 64), 0, 16);
      break;
    case 2:
      text = QStringLiteral(" $%1 ").arg(in.ConsumeIntegralInRange(0, 64), 0, 16);
      break;
    case 3:
      text = QString::number(in.ConsumeIntegral<std::int32_t>());
      break;
    default:
      text = makeText(in, 6);
      break;
  }
  return text;
}

// The settings file: the point section with "数" and records, among raw lines
// from the input (which may repeat the section or break it).
QByteArray settingsBytes(FuzzedDataProvider& in, const QString& section) {
  QByteArray bytes = "[" + encodeProfileText(section, ProfileField::Section) + "]\r\n";
  bytes += encodeProfileText(pointCountKey(), ProfileField::Key) + "=" +
           encodeProfileText(countText(in), ProfileField::Value) + "\r\n";
  const int lines = in.ConsumeIntegralInRange(0, 40);
  for (int i = 0; i < lines && in.remaining_bytes() > 0; ++i) {
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
      bytes += QByteArray::fromStdString(in.ConsumeRandomLengthString(64)).replace('\n', ' ') + "\r\n";
      continue;
    }
    const QString key =
        in.ConsumeBool() ? QString::number(in.ConsumeIntegralInRange(0, 45)) : makeText(in, 3);
    bytes += encodeProfileText(key, ProfileField::Key) + "=" +
             encodeProfileText(makeText(in, 16), ProfileField::Value) + "\r\n";
  }
  return bytes;
}

EntryFields makeEntry(FuzzedDataProvider& in, std::int32_t count) {
  EntryFields f;
  f.title = in.ConsumeIntegralInRange(0, 7) == 0 ? makeText(in, 3)
                                                 : QString::number(in.ConsumeIntegralInRange(-2, count + 3));
  f.inX = makeText(in, 4);
  f.inY = makeText(in, 4);
  f.outX = makeText(in, 4);
  f.outY = makeText(in, 4);
  return f;
}

void checkRegister(ControlPointTable& table, IniFile& ini, const QString& image, const EntryFields& f) {
  const Cells before = snapshot(table);
  const std::int32_t count = table.PointCount();
  const std::optional<std::int32_t> asked = textToInt(f.title);
  std::optional<std::int32_t> row;
  try {
    row = table.Register(ini, image, f);
  } catch (const ConversionError&) {
    RL_FUZZ_CHECK(!asked && snapshot(table) == before, dump(f.title));
    return;
  }
  RL_FUZZ_CHECK(asked.has_value(), dump(f.title));
  if (*asked < 1) {
    RL_FUZZ_CHECK(!row && snapshot(table) == before, dump(f.title));
    return;
  }
  const std::int32_t expected = std::min(*asked, count + 1);
  RL_FUZZ_CHECK(row == expected && table.PointCount() == std::max(count, expected), dump(f.title));
  const QStringList cells{table.cell(expected, Column::IX), table.cell(expected, Column::IY),
                          table.cell(expected, Column::WX), table.cell(expected, Column::WY)};
  RL_FUZZ_CHECK(cells == QStringList({f.inX, f.inY, f.outX, f.outY}), dump(f.title));
}

void checkDelete(ControlPointTable& table, IniFile& ini, const QString& image, std::int32_t row) {
  const QStringList before = Points(table);
  const std::int32_t count = table.PointCount();
  const bool deleted = table.deleteRow(ini, image, row);
  RL_FUZZ_CHECK(deleted == (row >= 1 && row <= count), QStringLiteral("row %1 of %2").arg(row).arg(count));
  QStringList expected = before;
  if (deleted) expected.remove(4 * (row - 1), 4);
  RL_FUZZ_CHECK(Points(table) == expected, QStringLiteral("row %1 of %2").arg(row).arg(count));
}

// Saving and loading again keeps the points, unless a field holds a comma,
// which the record form cannot carry, or a record begins or ends with a
// blank, which is no part of a stored value.
void checkSaveReload(const ControlPointTable& table, IniFile& ini, const QString& image) {
  table.SavePoints(ini, image);
  const QStringList points = Points(table);
  for (const QString& field : points)
    if (field.contains(u',')) return;
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  for (qsizetype i = 0; i < points.size(); i += 4) {
    const QString record = points.mid(i, 4).join(u',');
    if (blank(record.front()) || blank(record.back())) return;
  }
  ControlPointTable reloaded;
  reloaded.loadPoints(ini, image);
  checkInvariant(reloaded);
  RL_FUZZ_CHECK(Points(reloaded) == points, QStringLiteral("%1 points").arg(table.PointCount()));
}

}  // namespace
}  // namespace rl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rl;
  using namespace rl::fuzz;
  FuzzedDataProvider in(data, size);
  checkSplitField(makeText(in, 12));

  const QString image = makeText(in, 6);
  const QString section = PointSection(image);
  static const QString path = scratchFile("points.Ini");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(settingsBytes(in, section));
  }
  IniFile ini(path);
  ControlPointTable table;
  table.loadPoints(ini, image);
  checkInvariant(table);
  // Raw lines may carry a huge count of their own: loading must still be
  // quick, but the reference reading goes key by key.
  if (ini.ReadInteger(section, pointCountKey(), 0) <= kMaxCount)
    RL_FUZZ_CHECK(Points(table) == expectedPoints(ini, section), dump(image));

  const int ops = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < ops && in.remaining_bytes() > 0; ++i) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:
      case 1:
        checkRegister(table, ini, image, makeEntry(in, table.PointCount()));
        break;
      case 2:
        checkDelete(table, ini, image, in.ConsumeIntegralInRange(-1, table.PointCount() + 2));
        break;
      case 3:
        table.clearAll();
        RL_FUZZ_CHECK(table.PointCount() == 0, QString());
        break;
      default:
        checkSaveReload(table, ini, image);
        break;
    }
    checkInvariant(table);
  }
  return 0;
}
