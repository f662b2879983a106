// Draws the user's guide's picture of the centre-line trace: a small plan of
// real symbols (librecad_plan.py writes it) read as a gray scan would be
// (left) and the entities the tracer makes of it (right), each kind in its
// own colour. Usage: trace_picture PLAN OUT.png
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

#include "bench/trace/curve_samples.h"
#include "bench/trace/real_sheets.h"
#include "bench/trace/sheet_readings.h"
#include "trace/centerline_trace.h"

namespace {

using namespace rl;

constexpr double kPi = std::numbers::pi;

QColor colourOf(const Entity& e) {
  switch (e.index()) {
    case 0:
      return QColor(0, 90, 200);  // LINE
    case 1:
      return QColor(200, 40, 40);  // ARC
    case 2:
      return QColor(0, 150, 60);  // CIRCLE
    case 3:
      return QColor(150, 60, 170);  // POLYLINE
    default:
      return QColor(230, 120, 0);  // POINT
  }
}

void drawArc(QPainter& painter, const ArcEntity& e) {
  QPainterPath path;
  const double degrees = 180 / kPi;
  const QRectF box(e.centre.x - e.radius, e.centre.y - e.radius, 2 * e.radius, 2 * e.radius);
  // Qt turns counter-clockwise on the screen; our angles turn from +x towards +y.
  path.arcMoveTo(box, -e.startAngle * degrees);
  path.arcTo(box, -e.startAngle * degrees, -e.sweep * degrees);
  painter.drawPath(path);
}

// A polyline's bulge pieces in the arcs' colour, so that its arcs read as arcs.
void drawPolyline(QPainter& painter, const PolylineEntity& e) {
  const QColor straight = colourOf(Entity{e});
  const QColor curved = colourOf(Entity{ArcEntity{}});
  const std::size_t pieces = e.closed ? e.vertices.size() : e.vertices.size() - 1;
  for (std::size_t i = 0; i < pieces; ++i) {
    const PolylineVertex& a = e.vertices[i];
    const Vec2 b = e.vertices[(i + 1) % e.vertices.size()].at;
    if (const auto arc = bench::bulgeArc(a.at, b, a.bulge)) {
      painter.setPen(QPen(curved, 1.5));
      drawArc(painter, *arc);
    } else {
      painter.setPen(QPen(straight, 1.5));
      painter.drawLine(QPointF(a.at.x, a.at.y), QPointF(b.x, b.y));
    }
  }
}

void drawEntity(QPainter& painter, const Entity& entity) {
  painter.setPen(QPen(colourOf(entity), 1.5));
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          painter.drawLine(QPointF(e.start.x, e.start.y), QPointF(e.end.x, e.end.y));
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          drawArc(painter, e);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          painter.drawEllipse(QPointF(e.centre.x, e.centre.y), e.radius, e.radius);
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          drawPolyline(painter, e);
        } else {
          painter.setBrush(colourOf(entity));
          painter.drawEllipse(QPointF(e.at.x, e.at.y), 2.5, 2.5);
          painter.setBrush(Qt::NoBrush);
        }
      },
      entity);
}

class NoStop final : public TraceProgress {
 public:
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: trace_picture PLAN OUT.png\n");
    return 2;
  }
  std::vector<bench::FolderSheet> sheets;
  try {
    sheets = bench::readFolderSheets(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (sheets.empty()) {
    std::fprintf(stderr, "%s: no sheet\n", argv[1]);
    return 1;
  }
  const bench::TestSheet& sheet = sheets.front().sheet;
  const testing::BitSheet clean = testing::renderSheet(sheet.width, sheet.height, sheet.primitives());
  const bench::SheetInk scan = bench::readSheet(sheet, clean, bench::Reading::Scan, 7);

  CollectingSink sink;
  NoStop progress;
  const std::unique_ptr<InkRows> rows = testing::sheetRows(scan.ink);
  traceCenterlines(*rows, sink, progress);

  QImage picture(2 * sheet.width + 20, sheet.height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x)
      if (scan.ink.get(x, y)) picture.setPixel(x, y, qRgb(40, 40, 40));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(sheet.width, 0, 20, sheet.height, QColor(220, 220, 220));
  painter.translate(sheet.width + 20, 0);
  for (const Entity& e : sink.entities) drawEntity(painter, e);
  painter.end();
  if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu entities\n", sink.entities.size());
  return 0;
}
