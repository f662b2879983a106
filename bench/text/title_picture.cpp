// Draws the README's picture of text read as TEXT: a title block drawn with
// fonts Debian ships and read as a gray scan would be, then (after
// `rastline2 convert --trace centerline --text read` on it) the scan on the
// left and the drawing's entities on the right, each TEXT in a font at its
// insertion, height and angle, what stays traced in the lines' colours.
// title_picture.sh runs the three steps.
// Usage: title_picture scan SCAN.png
//        title_picture draw SCAN.png DRAWING.dxf OUT.png
#include <iconv.h>

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 300;
constexpr double kWidthMm = 160, kHeightMm = 48;

double px(double mm) { return mm * kDpi / 25.4; }

struct Label {
  double x, y;  // the baseline's left end, mm from the block's top left
  double height;
  const char* font;
  const char* text;
};

const Label kLabels[] = {
    {3, 10.5, 3.5, "IPAGothic", "図面名"},
    {33, 11, 5, "IPAGothic", "一階平面図"},
    {3, 26.5, 3.5, "IPAGothic", "縮尺"},
    {33, 26.5, 3.5, "DejaVu Sans", "1:100"},
    {83, 26.5, 3.5, "IPAGothic", "作成"},
    {103, 26.5, 3.5, "IPAGothic", "2026年12月"},
    {3, 42.5, 3.5, "DejaVu Sans", "DRAWING No. A-101"},
    {83, 42.5, 3.5, "DejaVu Sans", "REV 3"},
    {113, 42.5, 3.5, "DejaVu Sans", "SCALE 1:50"},
};

// A font whose cap height (田's height for Japanese) is `height` pixels.
QFont fontOfHeight(const QString& family, double height, bool japanese) {
  QFont font(family);
  font.setPixelSize(100);
  const QFontMetricsF metrics(font);
  const double unit =
      japanese ? metrics.tightBoundingRect(QStringLiteral("田")).height() : metrics.capHeight();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(100 * height / unit))));
  return font;
}

bool isJapanese(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// Paper at about 225, ink at about 40, noise of σ ≈ 12, as the text bench's
// gray sheets.
QImage grayScan(const QImage& smooth) {
  QImage out = smooth.convertToFormat(QImage::Format_Grayscale8);
  QRandomGenerator random(31);
  for (int y = 0; y < out.height(); ++y) {
    uchar* row = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x) {
      const double v =
          40 + (row[x] / 255.0) * 185 +
          24 * (random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5);
      row[x] = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
    }
  }
  return out;
}

QImage titleBlock() {
  const double margin = 4;
  QImage image(static_cast<int>(px(kWidthMm + 2 * margin)), static_cast<int>(px(kHeightMm + 2 * margin)),
               QImage::Format_Grayscale8);
  image.fill(255);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(px(margin), px(margin));
  const auto line = [&](double x1, double y1, double x2, double y2, double width) {
    painter.setPen(QPen(Qt::black, px(width), Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
  };
  painter.setPen(QPen(Qt::black, px(0.5)));
  painter.drawRect(QRectF(0, 0, px(kWidthMm), px(kHeightMm)));
  line(0, 16, kWidthMm, 16, 0.25);
  line(0, 32, kWidthMm, 32, 0.25);
  line(30, 0, 30, 32, 0.25);
  line(80, 16, 80, kHeightMm, 0.25);
  line(100, 16, 100, 32, 0.25);
  line(110, 32, 110, kHeightMm, 0.25);
  painter.setPen(Qt::black);
  for (const Label& label : kLabels) {
    const QString text = QString::fromUtf8(label.text);
    painter.setFont(fontOfHeight(QString::fromLatin1(label.font), px(label.height), isJapanese(text)));
    painter.drawText(QPointF(px(label.x), px(label.y)), text);
  }
  painter.end();
  return grayScan(image);
}

// One entity of the drawing: its kind and its groups, a code's values in order.
struct DxfEntity {
  std::string kind;
  std::multimap<int, std::string> groups;
  double number(int code, double otherwise = 0) const {
    const auto it = groups.find(code);
    return it == groups.end() ? otherwise : std::stod(it->second);
  }
};

std::vector<DxfEntity> readEntities(const QString& path) {
  QFile file(path);
  std::vector<DxfEntity> entities;
  if (!file.open(QIODevice::ReadOnly)) return entities;
  bool inEntities = false;
  while (!file.atEnd()) {
    const int code = file.readLine().trimmed().toInt();
    const std::string value = file.readLine().trimmed().toStdString();
    if (code == 2 && value == "ENTITIES") inEntities = true;
    if (!inEntities) continue;
    if (code == 0) {
      if (value == "ENDSEC") break;
      entities.push_back({value, {}});
    } else if (!entities.empty()) {
      entities.back().groups.emplace(code, value);
    }
  }
  return entities;
}

// A TEXT value: Shift-JIS bytes, \U+XXXX for what it has not, "%%%" a percent.
QString textOf(const std::string& value) {
  std::string utf8(4 * value.size() + 4, '\0');
  iconv_t cd = iconv_open("UTF-8", "CP932");
  char* in = const_cast<char*>(value.data());
  char* out = utf8.data();
  std::size_t inLeft = value.size(), outLeft = utf8.size();
  iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  utf8.resize(utf8.size() - outLeft);
  QString text = QString::fromUtf8(utf8);
  for (qsizetype at = text.indexOf(QStringLiteral("\\U+")); at >= 0 && at + 7 <= text.size();
       at = text.indexOf(QStringLiteral("\\U+"), at + 1))
    text.replace(at, 7, QString(QChar(text.mid(at + 3, 4).toUShort(nullptr, 16))));
  return text.replace(QStringLiteral("%%%"), QStringLiteral("%"));
}

// The drawing in pixels with y up, drawn in the scan's pixels with y down.
void drawEntities(QPainter& painter, const std::vector<DxfEntity>& entities, double height) {
  const auto at = [&](double x, double y) { return QPointF(x, height - y); };
  const QColor lines(0, 90, 200), arcs(200, 40, 40), texts(20, 20, 20);
  std::vector<QPointF> vertices;
  bool closed = false;
  for (const DxfEntity& e : entities) {
    const QPointF p = at(e.number(10), e.number(20));
    if (e.kind == "LINE") {
      painter.setPen(QPen(lines, 2));
      painter.drawLine(p, at(e.number(11), e.number(21)));
    } else if (e.kind == "CIRCLE" || e.kind == "ARC") {
      const double r = e.number(40);
      const double start = e.kind == "ARC" ? e.number(50) : 0, end = e.kind == "ARC" ? e.number(51) : 360;
      QPainterPath path;
      const QRectF box(p.x() - r, p.y() - r, 2 * r, 2 * r);
      path.arcMoveTo(box, start);
      path.arcTo(box, start,
                 std::fmod(end - start + 360, 360) == 0 ? 360 : std::fmod(end - start + 360, 360));
      painter.setPen(QPen(arcs, 2));
      painter.drawPath(path);
    } else if (e.kind == "POLYLINE") {
      vertices.clear();
      closed = (static_cast<int>(e.number(70)) & 1) != 0;
    } else if (e.kind == "VERTEX") {
      vertices.push_back(p);
    } else if (e.kind == "SEQEND") {
      painter.setPen(QPen(lines, 2));
      if (closed)
        painter.drawPolygon(vertices.data(), static_cast<int>(vertices.size()));
      else
        painter.drawPolyline(vertices.data(), static_cast<int>(vertices.size()));
    } else if (e.kind == "TEXT") {
      const auto value = e.groups.find(1);
      if (value == e.groups.end()) continue;
      const QString text = textOf(value->second);
      painter.save();
      painter.translate(p);
      painter.rotate(-e.number(50));
      painter.setPen(texts);
      const bool japanese = isJapanese(text);
      painter.setFont(fontOfHeight(japanese ? QStringLiteral("IPAGothic") : QStringLiteral("DejaVu Sans"),
                                   e.number(40), japanese));
      painter.drawText(QPointF(0, 0), text);
      painter.restore();
    }
  }
}

int draw(const QString& scanPath, const QString& dxfPath, const QString& outPath) {
  const QImage scan(scanPath);
  const std::vector<DxfEntity> entities = readEntities(dxfPath);
  if (scan.isNull() || entities.empty()) {
    std::fprintf(stderr, "cannot read %s or %s\n", qPrintable(scanPath), qPrintable(dxfPath));
    return 1;
  }
  const int gap = 20;
  QImage picture(2 * scan.width() + gap, scan.height(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawImage(0, 0, scan);
  painter.fillRect(scan.width(), 0, gap, scan.height(), QColor(220, 220, 220));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(scan.width() + gap, 0);
  drawEntities(painter, entities, scan.height());
  painter.end();
  // Half size keeps the file small and the text still legible.
  const QImage half = picture.scaledToWidth(picture.width() / 2, Qt::SmoothTransformation);
  if (!half.convertToFormat(QImage::Format_Indexed8).save(outPath)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(outPath));
    return 1;
  }
  std::printf("%zu entities\n", entities.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("scan")) {
    if (titleBlock().save(args[1])) return 0;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  if (args.size() == 4 && args[0] == QLatin1String("draw")) return draw(args[1], args[2], args[3]);
  std::fprintf(stderr, "usage: title_picture scan SCAN.png | draw SCAN.png DRAWING.dxf OUT.png\n");
  return 2;
}
