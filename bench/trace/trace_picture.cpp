// Draws the user's guide's picture of the centre-line trace: a small plan
// read as a gray scan would be (left) and the entities the tracer makes of
// it (right), each kind in its own colour. Usage: trace_picture OUT.png
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/trace/sheet_readings.h"
#include "trace/centerline_trace.h"

namespace {

using namespace rl;
using testing::Arc;
using testing::Chain;
using testing::Circle;
using testing::Dot;
using testing::FilledPolygon;
using testing::Primitive;
using testing::Segment;

constexpr double kPi = std::numbers::pi;

// A room with walls, a door swing, a window, a column, a dashed axis,
// hatching and a few dimension dots.
std::vector<Primitive> plan() {
  std::vector<Primitive> p;
  const auto wall = [&](Vec2 a, Vec2 b) { p.push_back({Segment{a, b}, 6}); };
  wall({40, 40}, {560, 40});
  wall({560, 40}, {560, 360});
  wall({560, 360}, {40, 360});
  wall({40, 360}, {40, 220});
  wall({40, 160}, {40, 40});
  p.push_back({Segment{{40, 160}, {100, 160}}, 2});   // the door leaf
  p.push_back({Arc{{40, 160}, 60, 0, kPi / 2}, 2});   // its swing
  p.push_back({Segment{{300, 40}, {300, 250}}, 3});   // an inner wall, T on the outer one
  p.push_back({Segment{{300, 250}, {460, 250}}, 3});  // and its corner
  p.push_back({Circle{{430, 130}, 40}, 3});           // a column
  p.push_back({Circle{{430, 130}, 4}, 2});            // its centre mark
  for (int i = 0; i < 8; ++i)                         // a dashed axis
    p.push_back({Segment{{70.0 + i * 28, 300}, {88.0 + i * 28, 300}}, 2});
  p.push_back({FilledPolygon{{{320, 290}, {380, 290}, {380, 340}, {320, 340}}}, 0});  // a solid pier
  for (int i = 0; i < 6; ++i)                                                         // hatching
    p.push_back({Segment{{400.0 + i * 15, 340}, {440.0 + i * 15, 290}}, 2});
  p.push_back({Chain{{{80, 80}, {140, 120}, {200, 90}, {260, 130}}, false}, 2});  // a free curve
  for (int i = 0; i < 3; ++i) p.push_back({Dot{{140.0 + i * 20, 200}}, 5});
  return p;
}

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

void drawEntity(QPainter& painter, const Entity& entity) {
  painter.setPen(QPen(colourOf(entity), 1.5));
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          painter.drawLine(QPointF(e.start.x, e.start.y), QPointF(e.end.x, e.end.y));
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          QPainterPath path;
          const double degrees = 180 / kPi;
          const QRectF box(e.centre.x - e.radius, e.centre.y - e.radius, 2 * e.radius, 2 * e.radius);
          // Qt turns counter-clockwise on the screen; our angles turn from +x towards +y.
          path.arcMoveTo(box, -e.startAngle * degrees);
          path.arcTo(box, -e.startAngle * degrees, -e.sweep * degrees);
          painter.drawPath(path);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          painter.drawEllipse(QPointF(e.centre.x, e.centre.y), e.radius, e.radius);
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          QPolygonF points;
          for (const PolylineVertex& v : e.vertices) points << QPointF(v.at.x, v.at.y);
          if (e.closed) {
            painter.drawPolygon(points);
          } else {
            painter.drawPolyline(points);
          }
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: trace_picture OUT.png\n");
    return 2;
  }
  bench::TestSheet sheet{"plan", 600, 400, 400, {}};
  for (const Primitive& p : plan()) sheet.drawn.push_back({p, bench::Kind::Stroke});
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
  if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%zu entities\n", sink.entities.size());
  return 0;
}
