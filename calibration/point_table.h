#pragma once
// The control-point table: a grid of 8 text columns whose row 0 is the header
// and whose rows 1..PointCount() hold the points, plus the operations of the
// entry dialog (register, delete), "すべてクリア", and the table's part of the
// settings file (loading at window creation, SavePoints).
//
// Invariant kept by every operation: rows 1..PointCount() hold the points
// without gaps, the "No." cell of row r is r, and every row beyond
// PointCount() is empty in columns 0..4. Columns 5..7 belong to the correction
// solve and are left alone except by clearAll. Each point is enabled (fitted)
// or switched off (only checked); a new point is enabled, and the flag moves
// with its point.
//
// Settings writes throw SettingsError (settings/ini_file.h); cell texts that
// must be integers and are not throw ConversionError (settings/number_text.h).
// Both are meant to reach the window's error box and stop the handler.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "fit/transform_fit.h"

namespace rl {

class IniFile;

enum class Column { No = 0, IX = 1, IY = 2, WX = 3, WY = 4, Error = 5, XX = 6, YY = 7 };
inline constexpr int kColumnCount = 8;
// Rows of a fresh table: the header and four point rows.
inline constexpr std::int32_t kInitialRowCount = 5;

// Cuts the next comma-separated field off text: field is the part before the
// first ",", which is removed from text together with the comma; without a
// comma field is all of text and text becomes empty. Nothing is trimmed.
void SplitField(QString& text, QString& field);

// The four texts IX, IY, WX, WY joined by "," as the settings file stores them.
QString PointRecord(const QString& ix, const QString& iy, const QString& wx, const QString& wy);

// What the entry dialog shows: its title (the row number as text) and its four
// fields.
struct EntryFields {
  QString title;
  QString inX;
  QString inY;
  QString outX;
  QString outY;
};

class ControlPointTable {
 public:
  // Header texts in row 0, 5 rows, no points.
  ControlPointTable();

  std::int32_t PointCount() const { return pointCount_; }
  std::int32_t rowCount() const { return static_cast<std::int32_t>(rows_.size()); }
  // Empty for a row or column outside the grid.
  QString cell(std::int32_t row, Column column) const;
  // Raw cell write, ignored outside the grid. Meant for the correction solve's
  // columns (Error, XX, YY); columns 0..4 are the operations' business below.
  void setCell(std::int32_t row, Column column, const QString& text);

  // The row the table last selected; 0 (the header) at start.
  std::int32_t SelectedRow() const { return selectedRow_; }
  void selectCell(std::int32_t row) { selectedRow_ = row; }

  // IX and IY of a row as integers, a position with decimals (from a points
  // file) rounded to the nearest; throws ConversionError when a cell is no
  // number (an empty row, the header row).
  std::pair<std::int32_t, std::int32_t> pointPosition(std::int32_t row) const;

  // Whether row's point is fitted; false outside 1..PointCount().
  bool isEnabled(std::int32_t row) const;
  // Ignored outside 1..PointCount(); nothing is written.
  void setEnabled(std::int32_t row, bool enabled);
  // The switched-off rows, in order: the numbers SavePoints stores them under.
  std::vector<std::int64_t> disabledRows() const;

  // The points of rows 1..PointCount() as numbers, with their flags; throws
  // ConversionError for a cell that is no number.
  std::vector<ControlPoint> controlPoints() const;
  // Replaces every point by these (a points file read), all cells 5..7
  // emptied, and saves them as SavePoints does.
  void replacePoints(IniFile& ini, const QString& imageName, const std::vector<ControlPoint>& points);

  // The first row of 1..PointCount() whose IX and IY both lie within
  // 4 * viewScale of (x, y), compared in floating point. Converts the cells of
  // every row it reaches and throws ConversionError at one that is no integer.
  std::optional<std::int32_t> FindPointNear(std::int64_t x, std::int64_t y, double viewScale) const;

  // The dialog's content for an existing point: title = the "No." cell, fields
  // = columns 1..4 of the row.
  EntryFields entryForRow(std::int32_t row) const;
  // The dialog's content for a new point picked at image (ix, iy): title =
  // PointCount() + 1, world fields empty.
  EntryFields entryForNewPoint(std::int64_t ix, std::int64_t iy) const;

  // The dialog's title as a row number; throws ConversionError (e.g. for the
  // design title "入力").
  static std::int32_t rowFromTitle(const QString& title);

  // Window creation: starts from a fresh table and loads the points of
  // PointSection(imageName): keys 1..n ("数" = n), blank or missing records
  // skipped, the rest numbered 1, 2, ... in key order; the keys listed in
  // "無効" are switched off. Takes time in proportion to the keys present,
  // whatever n says.
  void loadPoints(const IniFile& ini, const QString& imageName);

  // "登録": registers the dialog's fields as row rowFromTitle(fields.title) and
  // writes "数" then that row's key. A row number beyond PointCount() + 1 (the
  // table was cleared or shortened meanwhile) registers as row PointCount() + 1,
  // so no gap opens. Returns the row used: the window puts it into the dialog's
  // title and hides the dialog. nullopt for a row number below 1 (no row to
  // register into): nothing changes and the dialog stays. Throws
  // ConversionError for a title that is no integer (nothing changes) and
  // SettingsError for a failed write (the table has already taken the point).
  std::optional<std::int32_t> Register(IniFile& ini, const QString& imageName, const EntryFields& fields);

  // "削除" after the user confirmed: rows below r move up (columns 1..4), the
  // last point row is emptied in columns 0..4, the count drops and the points
  // are saved. A row outside 1..PointCount() (a new point that was never
  // registered) does nothing at all and returns false.
  bool deleteRow(IniFile& ini, const QString& imageName, std::int32_t row);

  // "すべてクリア": no points, every cell below the header emptied, row count
  // kept, nothing written.
  void clearAll();

  // Writes every row whose "No." cell is non-empty as keys 1..k of
  // PointSection(imageName), in table order, then "数" = k, then the numbers
  // of the switched-off ones as "無効" (record/image_record.h).
  void SavePoints(IniFile& ini, const QString& imageName) const;

 private:
  using Row = std::array<QString, kColumnCount>;
  void setRowCount(std::int32_t count);
  void applyRowCountRule();
  bool validRow(std::int32_t row) const { return row >= 0 && row < rowCount(); }

  std::vector<Row> rows_;
  // Per row like rows_; row 0 unused.
  std::vector<bool> enabled_;
  std::int32_t pointCount_ = 0;
  std::int32_t selectedRow_ = 0;
};

}  // namespace rl
