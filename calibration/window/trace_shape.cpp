#include "calibration/window/trace_shape.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace rl {
namespace {

constexpr double kSampleError = 0.1;  // pixels between a sampled arc and the true one
constexpr int kMaxArcSegments = 4096;

// Appends the points of the arc after its start point.
void appendArc(std::vector<QPointF>& out, Vec2 centre, double radius, double start, double sweep) {
  // A chord over the angle step departs from the arc by radius · (1 − cos(step / 2)); solving for
  // kSampleError gives this step. Radius 10 gives 0.283, so a full circle takes 23 segments. For
  // radii up to kSampleError, where acos could leave its range, a fixed eighth of a turn is used.
  const double step =
      radius > kSampleError ? 2.0 * std::acos(1.0 - kSampleError / radius) : std::numbers::pi / 4;
  // At least two segments keep a short arc from becoming its chord, and the upper limit bounds the
  // vertices of huge arcs.
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / step)), 2, kMaxArcSegments);
  for (int i = 1; i <= n; ++i) {
    // Computed from i rather than summed up, so rounding does not build up. A negative sweep runs
    // the other way.
    const double t = start + sweep * i / n;
    out.emplace_back(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
  }
}

// The stretch from a to b with the given bulge, after a.
void appendStretch(std::vector<QPointF>& out, Vec2 a, Vec2 b, double bulge) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  // Also guards the divisions below, by the chord and by the tangent of a zero sweep.
  if (bulge == 0.0 || chord == 0.0) {
    out.emplace_back(b.x, b.y);
    return;
  }
  // A bulge is the tangent of a quarter of the sweep. From (0, 0) to (2, 0) a bulge of 1 gives
  // half a turn around (1, 0) with radius 1, passing through (1, −1).
  const double sweep = 4.0 * std::atan(bulge);
  // The centre lies to the left of a→b (turning from +x towards +y) for a
  // positive sweep, at (chord / 2) / tan(sweep / 2) from the middle.
  const double along = chord / 2.0 / std::tan(sweep / 2.0);
  const Vec2 centre{(a.x + b.x) / 2.0 - dy / chord * along, (a.y + b.y) / 2.0 + dx / chord * along};
  const double radius = std::hypot(a.x - centre.x, a.y - centre.y);
  appendArc(out, centre, radius, std::atan2(a.y - centre.y, a.x - centre.x), sweep);
}

// Visitor for std::visit: each overload replaces what out held, and every alternative of Entity
// needs one for the call to compile.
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
    // A closed polyline has one more stretch, from the last vertex back to the first: four
    // vertices give four stretches closed and three open. The check for an empty list above keeps
    // the subtraction from wrapping.
    const std::size_t stretches = e.closed ? e.vertices.size() : e.vertices.size() - 1;
    for (std::size_t i = 0; i < stretches; ++i) {
      const PolylineVertex& from = e.vertices[i];
      appendStretch(out, from.at, e.vertices[(i + 1) % e.vertices.size()].at, from.bulge);
    }
  }
  void operator()(const PointEntity& e) const { out = {{e.at.x, e.at.y}}; }
};

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  // t is the foot of the perpendicular, held within the segment. For p = (5, 3) and a segment from
  // (0, 0) to (4, 0), 20 / 16 is cut to 1, so the distance is measured to the end point. A segment
  // without length counts as the point a.
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  const QPointF d = p - (a + t * ab);
  return std::hypot(d.x(), d.y());
}

double outlineLength(const TracedShape& shape, const std::optional<Correction>& correction) {
  double length = 0.0;
  // Each vertex is mapped before measuring, because a correction need not scale evenly over the
  // image.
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

template <typename Points>
QRectF boundsOf(const Points& points) {
  double left = points.front().x(), right = left, top = points.front().y(), bottom = top;
  for (const QPointF& p : points) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

double radiusOf(Vec2 centre, double radius, const std::optional<Correction>& correction) {
  if (!correction) return radius;
  // The determinant is the area scale at the centre, and its root the mean length scale: 0.0025
  // gives 0.05, turning 60 pixels into 3.00. Its sign, negative for a mirrored map, does not
  // matter here.
  return radius * std::sqrt(std::abs(correction->jacobian(centre).determinant()));
}

}  // namespace

TracedShape shapeOf(const Entity& entity) {
  TracedShape shape{entity, {}, {}, {}, 0, {}};
  std::visit(Outliner{shape.outline}, entity);
  if (!shape.outline.empty()) shape.bounds = boundsOf(shape.outline);
  return shape;
}

double distanceToShape(const TracedShape& shape, QPointF p) {
  // One vertex gives the loop below nothing to do. An empty outline ends at infinity, which no
  // finite tolerance in pick() accepts.
  if (shape.outline.size() == 1) return distanceToSegment(p, shape.outline.front(), shape.outline.front());
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < shape.outline.size(); ++i)
    best = std::min(best, distanceToSegment(p, shape.outline[i - 1], shape.outline[i]));
  return best;
}

namespace {

QString unitSuffix(const std::optional<Correction>& correction, DrawingUnit unit) {
  if (!correction) return QCoreApplication::translate("rl::TracedShape", " 画素");
  return unit == DrawingUnit::None ? QString() : QStringLiteral(" ") + drawingUnitText(unit);
}

// The kind and size alone.
QString describeShapeSize(const TracedShape& shape, const std::optional<Correction>& correction,
                          DrawingUnit unit) {
  const QString suffix = unitSuffix(correction, unit);
  const auto size = [&](const QString& what, double value) {
    return QStringLiteral("%1 %2%3").arg(what, QString::number(value, 'f', 2), suffix);
  };
  if (const auto* circle = std::get_if<CircleEntity>(&shape.entity))
    return QCoreApplication::translate("rl::TracedShape", "円 ") +
           size(QCoreApplication::translate("rl::TracedShape", "半径"),
                radiusOf(circle->centre, circle->radius, correction));
  if (const auto* arc = std::get_if<ArcEntity>(&shape.entity))
    return QCoreApplication::translate("rl::TracedShape", "円弧 ") +
           size(QCoreApplication::translate("rl::TracedShape", "半径"),
                radiusOf(arc->centre, arc->radius, correction));
  if (std::holds_alternative<PointEntity>(shape.entity))
    return QCoreApplication::translate("rl::TracedShape", "点");
  const QString kind = std::holds_alternative<LineEntity>(shape.entity)
                           ? QCoreApplication::translate("rl::TracedShape", "直線")
                           : QCoreApplication::translate("rl::TracedShape", "ポリライン");
  return kind + QStringLiteral(" ") +
         size(QCoreApplication::translate("rl::TracedShape", "長さ"), outlineLength(shape, correction));
}

}  // namespace

QColor layerColour(int aci, const QColor& fallback) {
  switch (aci) {
    case 1:
      return QColor(255, 0, 0);
    case 2:
      return QColor(200, 160, 0);
    case 3:
      return QColor(0, 170, 0);
    case 4:
      return QColor(0, 160, 160);
    case 5:
      return QColor(0, 0, 255);
    case 6:
      return QColor(255, 0, 255);
    case 8:
      return QColor(128, 128, 128);
    default:
      return fallback;
  }
}

QString describeTracedShape(const TracedShape& shape, const std::optional<Correction>& correction,
                            DrawingUnit unit) {
  QString layer;
  if (!shape.layer.isEmpty()) layer = QCoreApplication::translate("rl::TracedShape", "　画層 ") + shape.layer;
  if (!shape.lineType.isEmpty())
    layer += QCoreApplication::translate("rl::TracedShape", "　線種 ") + shape.lineType;
  return describeShapeSize(shape, correction, unit) + layer;
}

TracedText textShapeOf(const TextEntity& text, double length) {
  // Along the baseline and up across it, in the pixel frame (rows downwards).
  const QPointF along(std::cos(text.angle), std::sin(text.angle));
  const QPointF up(along.y(), -along.x());
  const QPointF at(text.at.x, text.at.y);
  TracedText shape{
      text, {at, at + length * along, at + length * along + text.height * up, at + text.height * up}, {}};
  shape.bounds = boundsOf(shape.box);
  return shape;
}

double distanceToText(const TracedText& text, QPointF p) {
  // Inside: on the same side of every edge (the box turns one way throughout).
  double turn = 0.0;
  bool inside = true;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < text.box.size(); ++i) {
    const QPointF a = text.box[i], b = text.box[(i + 1) % text.box.size()];
    const QPointF ab = b - a, ap = p - a;
    const double cross = ab.x() * ap.y() - ab.y() * ap.x();
    if (turn == 0.0) turn = cross;
    if (cross * turn < 0.0) inside = false;
    best = std::min(best, distanceToSegment(p, a, b));
  }
  return inside ? 0.0 : best;
}

QString describeTracedText(const TracedText& text, const std::optional<Correction>& correction,
                           DrawingUnit unit) {
  const Vec2 at = text.text.at;
  const double height = correction ? radiusOf(at, text.text.height, correction) : text.text.height;
  return QCoreApplication::translate("rl::TracedShape", "文字 「%1」 高さ %2%3")
      .arg(QString::fromStdString(text.text.text), QString::number(height, 'f', 1),
           unitSuffix(correction, unit));
}

}  // namespace rl
