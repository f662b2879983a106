#include "calibration/point_table.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/number_text.h"

namespace rl {

namespace {

constexpr std::array<Column, 4> kPointColumns{Column::IX, Column::IY, Column::WX, Column::WY};

constexpr std::size_t index(Column c) { return static_cast<std::size_t>(c); }

// Blank as the loader sees it: nothing but spaces and control characters.
bool isBlank(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > u' ') return false;
  }
  return true;
}

QString keyOf(std::int64_t n) { return QString::number(n); }

}  // namespace

void SplitField(QString& text, QString& field) {
  const qsizetype comma = text.indexOf(u',');
  if (comma < 0) {
    field = text;
    text.clear();
    return;
  }
  // The comma is dropped along with the field: "1,2,3" gives field "1" and leaves "2,3", ready for
  // the next call.
  field = text.left(comma);
  text.remove(0, comma + 1);
}

QString PointRecord(const QString& ix, const QString& iy, const QString& wx, const QString& wy) {
  return ix + u',' + iy + u',' + wx + u',' + wy;
}

ControlPointTable::ControlPointTable() : rows_(kInitialRowCount), enabled_(kInitialRowCount, true) {
  rows_[0] = {QStringLiteral("No."), QStringLiteral("IX"),
              QStringLiteral("IY"),  QStringLiteral("WX"),
              QStringLiteral("WY"),  QCoreApplication::translate("rl::ControlPointTable", "誤差"),
              QStringLiteral("XX"),  QStringLiteral("YY")};
}

QString ControlPointTable::cell(std::int32_t row, Column column) const {
  if (!validRow(row)) return {};
  return rows_[static_cast<std::size_t>(row)][index(column)];
}

void ControlPointTable::setCell(std::int32_t row, Column column, const QString& text) {
  if (!validRow(row)) return;
  rows_[static_cast<std::size_t>(row)][index(column)] = text;
}

namespace {

// A whole pixel, or one with decimals rounded to the nearest.
std::int32_t pixelOf(const QString& text) {
  // Plain integers are taken as they are. "12.5" fails here, goes through the floating-point path
  // and becomes 13, as lround rounds halves away from zero.
  if (const std::optional<std::int32_t> whole = textToInt(text)) return *whole;
  const std::optional<double> v = textToFloat(text);
  // The bound keeps the rounded value inside 32 bits; larger numbers and non-numbers fall through
  // to the throwing conversion.
  if (v && std::fabs(*v) < 2147483647.0) return static_cast<std::int32_t>(std::lround(*v));
  return strToInt(text);  // throws with the usual message
}

}  // namespace

std::pair<std::int32_t, std::int32_t> ControlPointTable::pointPosition(std::int32_t row) const {
  const std::int32_t ix = pixelOf(cell(row, Column::IX));
  const std::int32_t iy = pixelOf(cell(row, Column::IY));
  return {ix, iy};
}

bool ControlPointTable::isEnabled(std::int32_t row) const {
  // The bound is the point count and not the row count: spare blank rows carry a true flag but
  // must not count as enabled points.
  return row >= 1 && row <= pointCount_ && enabled_[static_cast<std::size_t>(row)];
}

void ControlPointTable::setEnabled(std::int32_t row, bool enabled) {
  if (row >= 1 && row <= pointCount_) enabled_[static_cast<std::size_t>(row)] = enabled;
}

std::vector<std::int64_t> ControlPointTable::disabledRows() const {
  std::vector<std::int64_t> rows;
  for (std::int32_t r = 1; r <= pointCount_; ++r)
    if (!isEnabled(r)) rows.push_back(r);
  return rows;
}

std::vector<ControlPoint> ControlPointTable::controlPoints() const {
  std::vector<ControlPoint> points;
  for (std::int32_t r = 1; r <= pointCount_; ++r) {
    points.push_back({{strToFloat(cell(r, Column::IX)), strToFloat(cell(r, Column::IY))},
                      {strToFloat(cell(r, Column::WX)), strToFloat(cell(r, Column::WY))},
                      isEnabled(r)});
  }
  return points;
}

void ControlPointTable::replacePoints(IniFile& ini, const QString& imageName,
                                      const std::vector<ControlPoint>& points) {
  // Emptying the table first means that rows dropped by the row-count rule in the loop below hold
  // nothing. Fewer than five new points leave the old number of rows in place.
  clearAll();
  // 17 significant digits are enough for a double to survive the trip through text, at the price
  // of longer cells: 0.1 becomes "0.10000000000000001".
  const auto text = [](double v) { return QString::number(v, 'g', 17); };
  for (const ControlPoint& p : points) {
    ++pointCount_;
    applyRowCountRule();
    // The reference is taken after the row-count rule because a resize may move the rows in
    // memory.
    Row& row = rows_[static_cast<std::size_t>(pointCount_)];
    row[index(Column::No)] = keyOf(pointCount_);
    row[index(Column::IX)] = text(p.pixel.x);
    row[index(Column::IY)] = text(p.pixel.y);
    row[index(Column::WX)] = text(p.world.x);
    row[index(Column::WY)] = text(p.world.y);
    enabled_[static_cast<std::size_t>(pointCount_)] = p.enabled;
  }
  SavePoints(ini, imageName);
}

std::optional<std::int32_t> ControlPointTable::FindPointNear(std::int64_t x, std::int64_t y,
                                                             double viewScale) const {
  // The reach grows with viewScale: at 2.5 it is 10 image pixels to each side, edges included.
  const long double reach = 4.0L * viewScale;
  // Where several points are in reach the lowest row wins, not the nearest point.
  for (std::int32_t r = 1; r <= pointCount_; ++r) {
    const auto [ix, iy] = pointPosition(r);
    if (std::fabs(static_cast<long double>(x) - ix) <= reach &&
        std::fabs(static_cast<long double>(y) - iy) <= reach) {
      return r;
    }
  }
  return std::nullopt;
}

EntryFields ControlPointTable::entryForRow(std::int32_t row) const {
  return {cell(row, Column::No), cell(row, Column::IX), cell(row, Column::IY), cell(row, Column::WX),
          cell(row, Column::WY)};
}

EntryFields ControlPointTable::entryForNewPoint(std::int64_t ix, std::int64_t iy) const {
  // Widened before adding 1 so that the sum cannot overflow 32 bits. With three points the title
  // is "4".
  return {keyOf(std::int64_t{pointCount_} + 1), QString::number(ix), QString::number(iy), {}, {}};
}

std::int32_t ControlPointTable::rowFromTitle(const QString& title) { return strToInt(title); }

// Both vectors must change together. Growing adds blank, enabled rows; a smaller count cuts rows
// off the end.
void ControlPointTable::setRowCount(std::int32_t count) {
  rows_.resize(static_cast<std::size_t>(count));
  enabled_.resize(static_cast<std::size_t>(count), true);
}

void ControlPointTable::applyRowCountRule() {
  // Keeps exactly one blank row below the points once there are five: four points fit the initial
  // 5 rows, the fifth makes 6. Below five points the row count is left as it is, even after a
  // larger table was cleared.
  if (pointCount_ >= kInitialRowCount) setRowCount(pointCount_ + 1);
}

void ControlPointTable::loadPoints(const IniFile& ini, const QString& imageName) {
  *this = ControlPointTable{};
  const std::vector<std::int64_t> off = readDisabledPoints(ini, imageName);
  for (auto& numbered : readPointRecords(ini, imageName)) {
    QString& record = numbered.second;
    if (isBlank(record)) continue;
    ++pointCount_;
    applyRowCountRule();
    // The switched-off list names keys of the settings file, not table rows, so the record's key
    // is looked up. With key 2 blank and key 3 switched off, key 3 becomes row 2 and that row is
    // off.
    enabled_[static_cast<std::size_t>(pointCount_)] =
        std::find(off.begin(), off.end(), numbered.first) == off.end();
    Row& row = rows_[static_cast<std::size_t>(pointCount_)];
    row[index(Column::No)] = keyOf(pointCount_);
    // Each call eats one field from the record. A short record such as "1,2" fills IX and IY and
    // leaves WX and WY empty; anything after a fourth comma is ignored.
    for (const Column c : kPointColumns) SplitField(record, row[index(c)]);
  }
}

std::optional<std::int32_t> ControlPointTable::Register(IniFile& ini, const QString& imageName,
                                                        const EntryFields& fields) {
  // Converted before anything changes, so a title that is no integer throws with the table
  // untouched.
  std::int32_t r = rowFromTitle(fields.title);
  if (r < 1) return std::nullopt;
  // A row number left over from before a clear or a deletion must not open a gap.
  if (r > pointCount_) r = pointCount_ + 1;
  pointCount_ = std::max(pointCount_, r);
  applyRowCountRule();

  Row& row = rows_[static_cast<std::size_t>(r)];
  // An empty "No." cell marks a new row, so this test must come before the cell is filled. An
  // existing point that is edited keeps its flag.
  if (row[index(Column::No)].isEmpty()) enabled_[static_cast<std::size_t>(r)] = true;
  row[index(Column::No)] = keyOf(r);
  row[index(Column::IX)] = fields.inX;
  row[index(Column::IY)] = fields.inY;
  row[index(Column::WX)] = fields.outX;
  row[index(Column::WY)] = fields.outY;

  writePointCount(ini, imageName, pointCount_);
  writePointRecord(ini, imageName, r, PointRecord(fields.inX, fields.inY, fields.outX, fields.outY));
  return r;
}

bool ControlPointTable::deleteRow(IniFile& ini, const QString& imageName, std::int32_t row) {
  if (row < 1 || row > pointCount_) return false;
  // Deleting row 2 of 4 copies row 3 into 2 and row 4 into 3. The "No." cells stay put because
  // they name the position, not the point.
  for (std::int32_t i = row; i < pointCount_; ++i) {
    for (const Column c : kPointColumns) {
      rows_[static_cast<std::size_t>(i)][index(c)] = rows_[static_cast<std::size_t>(i) + 1][index(c)];
    }
    enabled_[static_cast<std::size_t>(i)] = enabled_[static_cast<std::size_t>(i) + 1];
  }
  enabled_[static_cast<std::size_t>(pointCount_)] = true;
  Row& last = rows_[static_cast<std::size_t>(pointCount_)];
  // SavePoints goes by this cell, so leaving it filled would store the vacated row as one more
  // point.
  last[index(Column::No)].clear();
  for (const Column c : kPointColumns) last[index(c)].clear();
  --pointCount_;
  SavePoints(ini, imageName);
  return true;
}

void ControlPointTable::clearAll() {
  pointCount_ = 0;
  std::fill(enabled_.begin(), enabled_.end(), true);
  // Starts at 1 to keep the header texts. The selected row is not reset.
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    for (QString& cell : rows_[i]) cell.clear();
  }
}

void ControlPointTable::SavePoints(IniFile& ini, const QString& imageName) const {
  std::int64_t k = 0;
  std::vector<std::int64_t> off;
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (row[index(Column::No)].isEmpty()) continue;
    ++k;
    // The flag is stored under the new key k, the number the record is written under just below.
    if (!enabled_[i]) off.push_back(k);
    writePointRecord(ini, imageName, k,
                     PointRecord(row[index(Column::IX)], row[index(Column::IY)], row[index(Column::WX)],
                                 row[index(Column::WY)]));
  }
  writePointCount(ini, imageName, k);
  writeDisabledPoints(ini, imageName, off);
}

}  // namespace rl
