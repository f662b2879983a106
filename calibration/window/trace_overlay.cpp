#include "calibration/window/trace_overlay.h"

#include <QLineF>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fault/fault.h"
#include "geometry/drawing_sink.h"

namespace rl {
namespace {

constexpr double kSampleError = 0.1;  // pixels between a sampled arc and the true one
constexpr int kMaxArcSegments = 4096;

// Appends the points of the arc after its start point.
void appendArc(std::vector<QPointF>& out, Vec2 centre, double radius, double start, double sweep) {
  const double step =
      radius > kSampleError ? 2.0 * std::acos(1.0 - kSampleError / radius) : std::numbers::pi / 4;
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 2, kMaxArcSegments);
  for (int i = 1; i <= n; ++i) {
    const double t = start + sweep * i / n;
    out.emplace_back(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
  }
}

// The stretch from a to b with the given bulge, after a.
void appendStretch(std::vector<QPointF>& out, Vec2 a, Vec2 b, double bulge) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (bulge == 0.0 || chord == 0.0) {
    out.emplace_back(b.x, b.y);
    return;
  }
  const double sweep = 4.0 * std::atan(bulge);
  // The centre lies to the left of a→b (turning from +x towards +y) for a
  // positive sweep, at (chord / 2) / tan(sweep / 2) from the middle.
  const double along = chord / 2.0 / std::tan(sweep / 2.0);
  const Vec2 centre{(a.x + b.x) / 2.0 - dy / chord * along, (a.y + b.y) / 2.0 + dx / chord * along};
  const double radius = std::hypot(a.x - centre.x, a.y - centre.y);
  appendArc(out, centre, radius, std::atan2(a.y - centre.y, a.x - centre.x), sweep);
}

struct Outliner {
  std::vector<QPointF>& out;
  void operator()(const LineEntity& e) const { out = {{e.start.x, e.start.y}, {e.end.x, e.end.y}}; }
  void operator()(const ArcEntity& e) const {
    out = {{e.centre.x + e.radius * std::cos(e.startAngle), e.centre.y + e.radius * std::sin(e.startAngle)}};
    appendArc(out, e.centre, e.radius, e.startAngle, e.sweep);
  }
  void operator()(const CircleEntity& e) const {
    out = {{e.centre.x + e.radius, e.centre.y}};
    appendArc(out, e.centre, e.radius, 0.0, 2.0 * std::numbers::pi);
  }
  void operator()(const PolylineEntity& e) const {
    out.clear();
    if (e.vertices.empty()) return;
    out.emplace_back(e.vertices.front().at.x, e.vertices.front().at.y);
    const std::size_t stretches = e.closed ? e.vertices.size() : e.vertices.size() - 1;
    for (std::size_t i = 0; i < stretches; ++i) {
      const PolylineVertex& from = e.vertices[i];
      appendStretch(out, from.at, e.vertices[(i + 1) % e.vertices.size()].at, from.bulge);
    }
  }
  void operator()(const PointEntity& e) const { out = {{e.at.x, e.at.y}}; }
};

// Hands each traced entity on as a shape; the trace stops once a newer
// request has been made.
class OverlayTrace final : public DrawingSink, public TraceProgress {
 public:
  OverlayTrace(std::shared_ptr<std::atomic<std::uint64_t>> generation, std::uint64_t mine)
      : generation_(std::move(generation)), mine_(mine) {}
  void add(const Entity& entity) override { shapes->push_back(shapeOf(entity)); }
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return current(); }
  bool current() const { return generation_->load() == mine_; }

  std::shared_ptr<std::vector<TracedShape>> shapes = std::make_shared<std::vector<TracedShape>>();

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> generation_;
  std::uint64_t mine_;
};

}  // namespace

TracedShape shapeOf(const Entity& entity) {
  TracedShape shape{entity, {}, {}};
  std::visit(Outliner{shape.outline}, entity);
  if (!shape.outline.empty()) {
    double left = shape.outline.front().x(), right = left;
    double top = shape.outline.front().y(), bottom = top;
    for (const QPointF& p : shape.outline) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      top = std::min(top, p.y());
      bottom = std::max(bottom, p.y());
    }
    shape.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
  }
  return shape;
}

void drawTracedShapes(QPainter& painter, const std::vector<TracedShape>& shapes,
                      const ImagePlacement& placement, const IKRect& rect) {
  const double scale = static_cast<double>(placement.scale);
  const double dx = static_cast<double>(placement.offsetX) + 0.5;
  const double dy = static_cast<double>(placement.offsetY) + 0.5;
  const auto toView = [&](QPointF p) {
    return QPointF((p.x() + dx) / scale + rect.left, (p.y() + dy) / scale + rect.top);
  };
  const QRectF clip =
      painter.hasClipping() ? painter.clipBoundingRect() : QRectF(painter.viewport()).adjusted(-1, -1, 1, 1);
  std::vector<QLineF> lines;
  // Zoomed out, thousands of shapes fall on one view pixel: those smaller
  // than a pixel are set straight into a transparent layer drawn once, and
  // vertices nearer than half a pixel to the last one drawn are passed over,
  // so a repaint costs what the view shows, not the sheet.
  const QRect pixels = clip.toAlignedRect();
  QImage dots(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  dots.fill(Qt::transparent);
  const QRgb dotColour = painter.pen().color().rgba();
  bool anyDot = false;
  for (const TracedShape& shape : shapes) {
    const QRectF bounds(toView(shape.bounds.topLeft()), toView(shape.bounds.bottomRight()));
    if (!bounds.adjusted(-1, -1, 1, 1).intersects(clip)) continue;
    if (shape.outline.size() < 2 || (bounds.width() < 1.0 && bounds.height() < 1.0)) {
      const QPointF centre = bounds.center();
      const int x = static_cast<int>(std::floor(centre.x())) - pixels.left();
      const int y = static_cast<int>(std::floor(centre.y())) - pixels.top();
      if (x >= 0 && y >= 0 && x < pixels.width() && y < pixels.height()) {
        reinterpret_cast<QRgb*>(dots.scanLine(y))[x] = dotColour;
        anyDot = true;
      }
      continue;
    }
    QPointF from = toView(shape.outline.front());
    for (std::size_t i = 1; i < shape.outline.size(); ++i) {
      const QPointF to = toView(shape.outline[i]);
      const bool last = i + 1 == shape.outline.size();
      if (!last && std::fabs(to.x() - from.x()) < 0.5 && std::fabs(to.y() - from.y()) < 0.5) continue;
      lines.emplace_back(from, to);
      from = to;
    }
  }
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  if (anyDot) painter.drawImage(pixels.topLeft(), dots);
}

namespace {

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  const QPointF d = p - (a + t * ab);
  return std::hypot(d.x(), d.y());
}

double distanceToShape(const TracedShape& shape, QPointF p) {
  if (shape.outline.size() == 1) return distanceToSegment(p, shape.outline.front(), shape.outline.front());
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < shape.outline.size(); ++i)
    best = std::min(best, distanceToSegment(p, shape.outline[i - 1], shape.outline[i]));
  return best;
}

double outlineLength(const TracedShape& shape, const std::optional<Correction>& correction) {
  double length = 0.0;
  const auto place = [&](QPointF p) {
    if (!correction) return p;
    const Vec2 w = correction->map(Vec2{p.x(), p.y()});
    return QPointF(w.x, w.y);
  };
  for (std::size_t i = 1; i < shape.outline.size(); ++i) {
    const QPointF d = place(shape.outline[i]) - place(shape.outline[i - 1]);
    length += std::hypot(d.x(), d.y());
  }
  return length;
}

double radiusOf(Vec2 centre, double radius, const std::optional<Correction>& correction) {
  if (!correction) return radius;
  return radius * std::sqrt(std::abs(correction->jacobian(centre).determinant()));
}

}  // namespace

int pickTracedShape(const std::vector<TracedShape>& shapes, QPointF p, double tolerance) {
  int best = -1;
  double bestDistance = tolerance;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (!shapes[i].bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p)) continue;
    const double d = distanceToShape(shapes[i], p);
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

QString describeTracedShape(const TracedShape& shape, const std::optional<Correction>& correction,
                            DrawingUnit unit) {
  QString suffix = QStringLiteral(" 画素");
  if (correction)
    suffix = unit == DrawingUnit::None ? QString() : QStringLiteral(" ") + drawingUnitText(unit);
  const auto size = [&](const QString& what, double value) {
    return QStringLiteral("%1 %2%3").arg(what, QString::number(value, 'f', 2), suffix);
  };
  if (const auto* circle = std::get_if<CircleEntity>(&shape.entity))
    return QStringLiteral("円 ") +
           size(QStringLiteral("半径"), radiusOf(circle->centre, circle->radius, correction));
  if (const auto* arc = std::get_if<ArcEntity>(&shape.entity))
    return QStringLiteral("円弧 ") +
           size(QStringLiteral("半径"), radiusOf(arc->centre, arc->radius, correction));
  if (std::holds_alternative<PointEntity>(shape.entity)) return QStringLiteral("点");
  const QString kind = std::holds_alternative<LineEntity>(shape.entity) ? QStringLiteral("直線")
                                                                        : QStringLiteral("ポリライン");
  return kind + QStringLiteral(" ") + size(QStringLiteral("長さ"), outlineLength(shape, correction));
}

TraceOverlay::TraceOverlay(QObject* parent)
    : QObject(parent), generation_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

TraceOverlay::~TraceOverlay() {
  ++*generation_;
  for (Worker& w : workers_) w.thread.join();
}

void TraceOverlay::request(std::vector<std::unique_ptr<RowSource>> sources, const ReadingOptions& reading) {
  const std::uint64_t mine = ++*generation_;
  reapFinished();
  shapes_.clear();
  failure_.clear();
  computing_ = true;
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto trace = std::make_shared<OverlayTrace>(generation_, mine);
  auto taken = std::make_shared<std::vector<std::unique_ptr<RowSource>>>(std::move(sources));
  std::thread thread([this, mine, done, trace, taken, reading] {
    QString failure;
    try {
      std::size_t next = 0;
      InkPipeline pipeline = openInkRows(
          [taken, &next]() -> std::unique_ptr<RowSource> {
            if (next >= taken->size()) throw ImageError(ImageFault::CannotOpen);
            return std::move((*taken)[next++]);
          },
          reading);
      traceCenterlines(*pipeline.rows, *trace, *trace);
    } catch (const Fault& e) {
      failure = QString::fromStdString(e.userText());
    } catch (const std::bad_alloc&) {
      failure = QStringLiteral("メモリが足りないため、トレースを表示できません。");
    } catch (const std::exception&) {
      // Nothing may leave the thread: it would end the program.
      failure = QStringLiteral("トレースを表示できません。");
    }
    // Only the newest trace is handed over; this object outlives the thread.
    if (trace->current())
      QMetaObject::invokeMethod(
          this, [this, mine, shapes = trace->shapes, failure] { deliver(mine, shapes, failure); },
          Qt::QueuedConnection);
    done->store(true);
  });
  workers_.push_back(Worker{std::move(thread), std::move(done)});
  emit changed();
}

void TraceOverlay::clear() {
  ++*generation_;
  reapFinished();
  computing_ = false;
  shapes_.clear();
  failure_.clear();
}

void TraceOverlay::deliver(std::uint64_t generation, std::shared_ptr<std::vector<TracedShape>> shapes,
                           QString failure) {
  if (generation != generation_->load()) return;
  computing_ = false;
  failure_ = std::move(failure);
  if (failure_.isEmpty()) shapes_ = std::move(*shapes);
  reapFinished();
  emit changed();
}

void TraceOverlay::reapFinished() {
  std::erase_if(workers_, [](Worker& w) {
    if (!w.done->load()) return false;
    w.thread.join();
    return true;
  });
}

}  // namespace rl
