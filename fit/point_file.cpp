#include "fit/point_file.h"

#include <QFile>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <optional>

#include "fileio/file_store.h"
#include "settings/number_text.h"

namespace rl {
namespace {

const QStringList kCsvHeader{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("X"),
                             QStringLiteral("Y")};
const QStringList kGisHeader{QStringLiteral("mapX"),    QStringLiteral("mapY"),    QStringLiteral("sourceX"),
                             QStringLiteral("sourceY"), QStringLiteral("enable"),  QStringLiteral("dX"),
                             QStringLiteral("dY"),      QStringLiteral("residual")};

[[noreturn]] void refuse(int line, const std::string& why, const std::string& userWhy) {
  throw PointFileError(FaultKind::Usage, "points file, line " + std::to_string(line) + ": " + why,
                       "座標ファイルの" + std::to_string(line) + "行目: " + userWhy);
}

QStringList fieldsOf(const QString& line) {
  QStringList fields = line.split(u',');
  for (QString& f : fields) f = f.trimmed();
  return fields;
}

double numberAt(const QStringList& fields, qsizetype i, int line) {
  const std::optional<double> v = textToFloat(fields[i]);
  if (!v) {
    const std::string text = fields[i].toStdString();
    refuse(line, "'" + text + "' is no number", "'" + text + "' は数値ではありません");
  }
  return *v;
}

bool flagAt(const QStringList& fields, qsizetype i, int line) {
  if (fields.size() <= i || fields[i].isEmpty()) return true;
  if (fields[i] == u"1") return true;
  if (fields[i] == u"0") return false;
  const std::string text = fields[i].toStdString();
  refuse(line, "the enabled field is 1 or 0, not '" + text + "'", "有効欄は 1 か 0 です（'" + text + "'）");
}

bool startsWith(const QStringList& fields, const QStringList& header) {
  if (fields.size() < header.size()) return false;
  for (qsizetype i = 0; i < header.size(); ++i)
    if (fields[i] != header[i]) return false;
  return true;
}

std::string number(double v) {
  if (v == 0.0) v = 0.0;  // no "-0"
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return {buffer, end};
}

}  // namespace

std::vector<ControlPoint> parsePoints(const std::string& bytes) {
  const QStringList lines =
      QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).split(u'\n');
  std::optional<PointFileFormat> format;
  std::vector<ControlPoint> points;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const int line = static_cast<int>(n) + 1;
    QString text = lines[n].trimmed();
    if (text.isEmpty()) continue;
    if (!format) {
      if (text.startsWith(u'#')) continue;  // the georeferencer's #CRS line
      const QStringList header = fieldsOf(text);
      if (startsWith(header, kGisHeader)) {
        format = PointFileFormat::GisPoints;
      } else if (startsWith(header, kCsvHeader) &&
                 (header.size() == 4 || (header.size() == 5 && header[4] == u"enabled"))) {
        format = PointFileFormat::Csv;
      } else {
        refuse(line, "neither a CSV header 'x,y,X,Y,enabled' nor a .points header 'mapX,mapY,sourceX,...'",
               "見出し行が 'x,y,X,Y,enabled' でも 'mapX,mapY,sourceX,...' でもありません");
      }
      continue;
    }
    const QStringList f = fieldsOf(text);
    ControlPoint p;
    if (*format == PointFileFormat::Csv) {
      if (f.size() < 4 || f.size() > 5)
        refuse(line, "a point is x,y,X,Y and perhaps enabled", "点は x,y,X,Y（と有効欄）です");
      p = {{numberAt(f, 0, line), numberAt(f, 1, line)},
           {numberAt(f, 2, line), numberAt(f, 3, line)},
           flagAt(f, 4, line)};
    } else {
      if (f.size() < 4)
        refuse(line, "a point is mapX,mapY,sourceX,sourceY,enable,...",
               "点は mapX,mapY,sourceX,sourceY,... です");
      p = {{numberAt(f, 2, line), -numberAt(f, 3, line)},
           {numberAt(f, 0, line), numberAt(f, 1, line)},
           flagAt(f, 4, line)};
    }
    if (p.pixel.y == 0.0) p.pixel.y = 0.0;  // −0 from a negated 0
    points.push_back(p);
  }
  if (!format) refuse(1, "the file is empty", "ファイルが空です");
  return points;
}

std::string formatPoints(const std::vector<ControlPoint>& points, PointFileFormat format,
                         const TransformFit* fit) {
  std::string out;
  if (format == PointFileFormat::Csv) {
    out = "x,y,X,Y,enabled\n";
    for (const ControlPoint& p : points)
      out += number(p.pixel.x) + ',' + number(p.pixel.y) + ',' + number(p.world.x) + ',' + number(p.world.y) +
             ',' + (p.enabled ? '1' : '0') + '\n';
    return out;
  }
  out = "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ControlPoint& p = points[i];
    Vec2 d{0, 0};
    if (fit && i < fit->pixelResiduals.size()) d = fit->pixelResiduals[i];
    out += number(p.world.x) + ',' + number(p.world.y) + ',' + number(p.pixel.x) + ',' + number(-p.pixel.y) +
           ',' + (p.enabled ? '1' : '0') + ',' + number(d.x) + ',' + number(d.y) + ',' +
           number(std::hypot(d.x, d.y)) + '\n';
  }
  return out;
}

std::vector<ControlPoint> readPointsFile(const QString& path) {
  return readPointsFile(QFile::encodeName(path).toStdString());
}

std::vector<ControlPoint> readPointsFile(const std::string& path) {
  const FileContent content = readWholeFile(path);
  if (content.state != FileState::Read) {
    const std::string why = content.state == FileState::Missing ? "no such file" : content.error.message();
    throw PointFileError(FaultKind::File, "cannot read the points file " + path + ": " + why,
                         "座標ファイルを読めません: " + path + " (" + why + ")");
  }
  return parsePoints(content.bytes);
}

void writePointsFile(const QString& path, const std::vector<ControlPoint>& points, PointFileFormat format,
                     const TransformFit* fit) {
  const std::error_code error =
      replaceFile(QFile::encodeName(path).toStdString(), formatPoints(points, format, fit));
  if (error)
    throw PointFileError(
        FaultKind::File, "cannot write the points file " + path.toStdString() + ": " + error.message(),
        "座標ファイルを書き出せません: " + path.toStdString() + " (" + error.message() + ")");
}

}  // namespace rl
