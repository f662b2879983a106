#pragma once
// Test fixtures: a settings file in a private temporary folder, and tables
// filled through the table's own registration.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "calibration/point_table.h"
#include "settings/ini_file.h"

namespace rl::testing {

inline const QString kImage = QStringLiteral("図面.tif");

class SettingsFile {
 public:
  SettingsFile() { EXPECT_TRUE(dir_.isValid()); }
  QString Path() const { return dir_.filePath(QStringLiteral("Rastline2.Ini")); }
  IniFile Open() const { return IniFile(Path()); }
  QString read(const QString& section, const QString& key) const {
    return Open().ReadString(section, key, QStringLiteral("<missing>"));
  }

 private:
  QTemporaryDir dir_;
};

inline EntryFields Entry(std::int32_t row, const QString& ix, const QString& iy, const QString& wx = {},
                         const QString& wy = {}) {
  return {QString::number(row), ix, iy, wx, wy};
}

// Points (ix, iy) registered as rows 1, 2, ... with world texts "w<row>".
inline ControlPointTable tableWith(const std::vector<std::pair<int, int>>& points) {
  SettingsFile file;
  IniFile ini = file.Open();
  ControlPointTable table;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto row = static_cast<std::int32_t>(i + 1);
    const QString w = QStringLiteral("w") + QString::number(row);
    table.Register(ini, kImage,
                   Entry(row, QString::number(points[i].first), QString::number(points[i].second), w, w));
  }
  return table;
}

}  // namespace rl::testing
