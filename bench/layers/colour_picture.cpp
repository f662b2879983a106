// Draws the user's guide's picture of a colour plan split by layer: the
// scan (top left), then each layer's entities alone in its ACI colour, as
// --layers colour writes them. Usage: colour_picture SCAN OUT.png
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cstdio>
#include <exception>
#include <numbers>

#include "convert/conversion_pipeline.h"
#include "geometry/flatten.h"
#include "layers/colour_entities.h"
#include "layers/colour_layers.h"
#include "layers/colour_names.h"
#include "layers/dashed_lines.h"
#include "layers/held_sheet.h"

namespace {

using namespace rl;

class NoStop final : public TraceProgress {
 public:
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

QPolygonF outline(const Entity& entity) {
  std::vector<Vec2> points;
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          points = {e.start, e.end};
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          points = arcPoints(e.centre, e.radius, e.startAngle, e.sweep, 0.5);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          points = arcPoints(e.centre, e.radius, 0.0, 1.999 * std::numbers::pi, 0.5);
          points.push_back(points.front());
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          const std::size_t n = e.vertices.size();
          for (std::size_t i = 0; i < (e.closed ? n : n - 1); ++i) {
            const PolylineVertex& v = e.vertices[i];
            if (v.bulge == 0.0) {
              points.push_back(v.at);
            } else {
              appendBulgeArc(v.at, e.vertices[(i + 1) % n].at, v.bulge, 0.5, points);
            }
          }
          points.push_back(e.closed ? e.vertices.front().at : e.vertices.back().at);
        } else {
          points = {e.at, e.at};
        }
      },
      entity);
  QPolygonF polygon;
  for (const Vec2& p : points) polygon << QPointF(p.x, p.y);
  return polygon;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: colour_picture SCAN OUT.png\n");
    return 2;
  }
  const std::string scanPath = argv[1];
  layers::InkColours colours;
  layers::HeldSheet sheet;
  try {
    ReadingOptions reading;
    reading.white = {WhiteRuleKind::Local};
    InkPipeline ink = openInkRows([&] { return openRowSource(scanPath); }, reading, nullptr, {}, &colours);
    NoStop progress;
    traceCenterlines(*ink.rows, sheet, progress);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const layers::JoinedDashes joined = layers::joinDashes(sheet.entities);
  const layers::SheetColours inks = layers::sheetColours(colours.tally());
  const layers::ColouredEntities coloured = layers::colourEntities(joined.entities, colours, inks);
  const layers::SheetLayers plan = layers::colourLayers(coloured.ofEntity, inks, false);

  const QImage scan(QString::fromStdString(scanPath));
  constexpr double kScale = 0.3;
  const int w = static_cast<int>(scan.width() * kScale), h = static_cast<int>(scan.height() * kScale);
  const int panels = 1 + static_cast<int>(plan.table.size());
  const int columns = 2, rows = (panels + 1) / 2, gap = 12;
  QImage picture(columns * w + gap, rows * h + (rows - 1) * gap, QImage::Format_RGB32);
  picture.fill(QColor(200, 200, 200));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(QRectF(0, 0, w, h), scan.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  QFont font = painter.font();
  font.setPixelSize(18);
  font.setBold(true);
  painter.setFont(font);
  for (std::size_t layer = 0; layer < plan.table.size(); ++layer) {
    const int panel = static_cast<int>(layer) + 1;
    const QPointF corner((panel % columns) * (w + gap), (panel / columns) * (h + gap));
    painter.fillRect(QRectF(corner, QSizeF(w, h)), Qt::white);
    const int aci = plan.table[layer].colour;
    const layers::AciRgb rgb = aci == 7 ? layers::AciRgb{0, 0, 0} : layers::aciRgb(aci);
    const QColor colour(rgb.r, rgb.g, rgb.b);
    painter.save();
    painter.translate(corner);
    painter.scale(kScale, kScale);
    painter.setPen(QPen(colour, 3.0));
    for (std::size_t i = 0; i < coloured.entities.size(); ++i)
      if (plan.ofEntity[i] == static_cast<int>(layer)) painter.drawPolyline(outline(coloured.entities[i]));
    painter.restore();
    painter.setPen(colour);
    painter.drawText(corner + QPointF(12, 30), QString::fromStdString(plan.table[layer].name));
  }
  painter.end();
  if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu entities on %zu layers\n", coloured.entities.size(), plan.table.size());
  return 0;
}
